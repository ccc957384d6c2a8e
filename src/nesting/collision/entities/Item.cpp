#include "nesting/collision/entities/Item.h"

namespace quorrin::entities {

util::Result<Item> Item::make(std::uint64_t id,
                              geometry::original_shape::OriginalShape originalShape,
                              AllowedRotations allowedRotations,
                              std::optional<std::uint64_t> minQuality,
                              const geometry::fail_fast::SPSurrogateConfig &surrogateConfig)
{
    auto original
        = std::make_shared<const geometry::original_shape::OriginalShape>(std::move(originalShape));
    auto polygon = original->convert_to_internal();
    if (!polygon)
        return polygon.take_error();
    geometry::primitives::SPolygon shape = polygon.take();
    if (auto error = shape.generate_surrogate(surrogateConfig))
        return std::move(*error);
    Item item;
    item.id = id;
    item.original_shape = std::move(original);
    item.shape = std::make_shared<const geometry::primitives::SPolygon>(std::move(shape));
    item.allowed_rotations = std::move(allowedRotations);
    item.min_quality = minQuality;
    item.surrogate_config = surrogateConfig;
    return item;
}

} // namespace quorrin::entities
