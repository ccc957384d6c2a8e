#include "nesting/collision/probs/spp/entities/Strip.h"

#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"

#include <bit>
#include <cstdint>

namespace quorrin::probs::spp::entities {

quorrin::util::Result<Strip>
Strip::make(float fixedHeight, const collision_detection::cd_engine::CDEConfig &cdeConfig,
            const geometry::shape_modification::ShapeModifyConfig &modify, float width)
{
    if (!(fixedHeight > 0.0f))
        return quorrin::util::Error("strip height must be positive");
    if (!(width > 0.0f))
        return quorrin::util::Error("strip width must be positive");
    return Strip { fixedHeight, cdeConfig, modify, width };
}

void Strip::set_width(float newWidth)
{
    if (!(newWidth > 0.0f))
        quorrin::util::fatal("strip width must be positive");
    width = newWidth;
}

quorrin::entities::Container Strip::to_container() const
{
    using geometry::primitives::Rect;
    using geometry::primitives::SPolygon;
    auto rect = Rect::try_new(0.0f, 0.0f, width, fixed_height);
    if (!rect)
        quorrin::util::fatal(rect.error().text());
    auto polygon = SPolygon::make(
        { { 0.0f, 0.0f }, { width, 0.0f }, { width, fixed_height }, { 0.0f, fixed_height } });
    if (!polygon)
        quorrin::util::fatal(polygon.error().text());
    geometry::original_shape::OriginalShape outer {
        polygon.take(), geometry::d_transformation::DTransformation::empty(),
        geometry::shape_modification::ShapeModifyMode::Deflate, shape_modify_config
    };
    auto container = quorrin::entities::Container::make(std::bit_cast<std::uint32_t>(width),
                                                        std::move(outer), {}, cde_config);
    if (!container)
        quorrin::util::fatal(container.error().text());
    return container.take();
}

std::string Strip::debug() const
{
    return "Strip { fixed_height: " + quorrin::util::float_text(fixed_height) + ", cde_config: "
        + cde_config.text() + ", shape_modify_config: " + shape_modify_config.debug()
        + ", width: " + quorrin::util::float_text(width) + " }";
}

} // namespace quorrin::probs::spp::entities
