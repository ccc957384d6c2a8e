#include "nesting/collision/io/Importer.h"

#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/io/ImportSimplePolygon.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/Log.h"

#include <array>

namespace quorrin::io::import {

using entities::AllowedRotations;
using entities::InferiorQualityZone;
using entities::N_QUALITIES;
using geometry::d_transformation::DTransformation;
using geometry::original_shape::OriginalShape;
using geometry::primitives::Point;
using geometry::primitives::Rect;
using geometry::primitives::SPolygon;
using geometry::shape_modification::ShapeModifyMode;

namespace {

constexpr const char *ImportTarget = "quorrin::io::import";

std::vector<Point> extRingPoints(const ext_repr::ExtSPolygon &ring)
{
    std::vector<Point> points;
    points.reserve(ring.points.size());
    for (const auto &[x, y] : ring.points)
        points.push_back({ x, y });
    return points;
}

util::Result<SPolygon> rectanglePolygon(const ext_repr::ExtRectangle &r)
{
    auto rect = Rect::try_new(r.x_min, r.y_min, r.x_min + r.width, r.y_min + r.height);
    if (!rect)
        return rect.take_error();
    return SPolygon::from_rect(rect.value());
}

util::Result<SPolygon> ringPolygon(const ext_repr::ExtSPolygon &ring)
{
    return import_simple_polygon(extRingPoints(ring));
}

enum class ShapeOwner { Item, Container };

// The outline of an item or container; a container's holes go to `holes`.
util::Result<SPolygon> outlinePolygon(const ext_repr::ExtShape &shape, ShapeOwner owner,
                                      std::vector<SPolygon> *holes)
{
    if (const auto *rect = std::get_if<ext_repr::ExtRectangle>(&shape))
        return rectanglePolygon(*rect);
    if (const auto *ring = std::get_if<ext_repr::ExtSPolygon>(&shape))
        return ringPolygon(*ring);
    if (const auto *polygon = std::get_if<ext_repr::ExtPolygon>(&shape)) {
        if (owner == ShapeOwner::Item) {
            util::log::warning(ImportTarget,
                               "No native support for polygons yet, ignoring the holes");
            return ringPolygon(polygon->outer);
        }
        auto outer = ringPolygon(polygon->outer);
        if (!outer)
            return outer;
        for (const auto &hole : polygon->inner) {
            auto inner = ringPolygon(hole);
            if (!inner)
                return inner.take_error();
            holes->push_back(inner.take());
        }
        return outer;
    }
    return util::Error(owner == ShapeOwner::Item ? "No support for multipolygons yet"
                                                 : "No support for multipolygon shapes yet");
}

AllowedRotations allowedRotations(const std::optional<std::vector<float>> &orientations)
{
    if (!orientations)
        return AllowedRotations::continuous();
    if (orientations->empty() || (orientations->size() == 1 && (*orientations)[0] == 0.0f))
        return AllowedRotations::none();
    std::vector<float> radians;
    radians.reserve(orientations->size());
    for (float degrees : *orientations)
        radians.push_back(degrees * geometry::d_transformation::DegreesToRadians);
    return AllowedRotations::discrete(std::move(radians));
}

} // namespace

DTransformation centering_transformation(const SPolygon &polygon)
{
    const Point centroid = geometry::primitives::area_centroid(polygon);
    return DTransformation::make(0.0f, { -centroid.x, -centroid.y });
}

util::Result<entities::Item> Importer::import_item(const ext_repr::ExtItem &extItem) const
{
    // An item asking for a quality no zone can have could never be placed.
    if (extItem.min_quality && *extItem.min_quality >= N_QUALITIES)
        return util::Error("item " + std::to_string(extItem.id) + ": min_quality "
                           + std::to_string(*extItem.min_quality) + " must be below "
                           + std::to_string(N_QUALITIES));
    auto polygon = outlinePolygon(extItem.shape, ShapeOwner::Item, nullptr);
    if (!polygon)
        return polygon.take_error();
    const DTransformation centring = centering_transformation(polygon.value());
    OriginalShape original { polygon.take(), centring, ShapeModifyMode::Inflate,
                             shape_modify_config };
    return entities::Item::make(extItem.id, std::move(original),
                                allowedRotations(extItem.allowed_orientations), extItem.min_quality,
                                cde_config.item_surrogate_config);
}

util::Result<entities::Container>
Importer::import_container(const ext_repr::ExtContainer &extContainer) const
{
    for (const auto &zone : extContainer.zones) {
        if (zone.quality >= N_QUALITIES)
            util::fatal("All quality zones must have lower quality than N_QUALITIES, set "
                        "N_QUALITIES to a higher value if required");
    }
    std::vector<SPolygon> holes;
    auto outer = outlinePolygon(extContainer.shape, ShapeOwner::Container, &holes);
    if (!outer)
        return outer.take_error();
    OriginalShape originalOuter { outer.take(), DTransformation::empty(), ShapeModifyMode::Deflate,
                                  shape_modify_config };

    std::array<std::vector<SPolygon>, N_QUALITIES> zoneShapes;
    for (std::size_t q = 0; q < N_QUALITIES; ++q) {
        for (const auto &zone : extContainer.zones) {
            if (zone.quality != q)
                continue;
            if (const auto *rect = std::get_if<ext_repr::ExtRectangle>(&zone.shape)) {
                auto polygon = rectanglePolygon(*rect);
                if (!polygon)
                    return polygon.take_error();
                zoneShapes[q].push_back(polygon.take());
            } else if (const auto *ring = std::get_if<ext_repr::ExtSPolygon>(&zone.shape)) {
                auto polygon = ringPolygon(*ring);
                if (!polygon)
                    return polygon.take_error();
                zoneShapes[q].push_back(polygon.take());
            } else if (std::holds_alternative<ext_repr::ExtPolygon>(zone.shape)) {
                util::fatal("not implemented: No support for polygon to simplepolygon "
                            "conversion yet");
            } else {
                util::fatal("not implemented: No support for multipolygon shapes yet");
            }
        }
    }
    // A hole is a region of quality 0: unusable.
    for (SPolygon &hole : holes)
        zoneShapes[0].push_back(std::move(hole));

    std::vector<InferiorQualityZone> zones;
    for (std::size_t q = 0; q < N_QUALITIES; ++q) {
        std::vector<OriginalShape> shapes;
        for (SPolygon &shape : zoneShapes[q])
            shapes.push_back(OriginalShape { std::move(shape), DTransformation::empty(),
                                             ShapeModifyMode::Inflate, shape_modify_config });
        auto zone = InferiorQualityZone::make(q, std::move(shapes));
        if (!zone)
            return zone.take_error();
        zones.push_back(zone.take());
    }
    return entities::Container::make(extContainer.id, std::move(originalOuter), std::move(zones),
                                     cde_config);
}

DTransformation ext_to_int_transformation(const DTransformation &external,
                                          const DTransformation &preTransform)
{
    // Undo the centring first, then apply the external placement.
    return DTransformation::decompose(
        preTransform.compose().inverse().transform(external.compose()));
}

} // namespace quorrin::io::import

namespace quorrin::io::export_ {

geometry::d_transformation::DTransformation
int_to_ext_transformation(const geometry::d_transformation::DTransformation &internal,
                          const geometry::d_transformation::DTransformation &preTransform)
{
    return geometry::d_transformation::DTransformation::decompose(
        preTransform.compose().transform(internal.compose()));
}

} // namespace quorrin::io::export_
