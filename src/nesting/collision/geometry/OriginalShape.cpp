#include "nesting/collision/geometry/OriginalShape.h"

namespace quorrin::geometry::original_shape {

using primitives::Point;
using primitives::SPolygon;
namespace sm = shape_modification;

util::Result<SPolygon> OriginalShape::convert_to_internal() const
{
    SPolygon polygon = shape;
    polygon.transform(pre_transform.compose());
    if (modify_config.offset && *modify_config.offset != 0.0f) {
        auto offset = sm::offset_shape(polygon, modify_mode, *modify_config.offset);
        if (!offset)
            return offset.take_error();
        polygon = offset.take();
    }
    if (modify_config.simplify_tolerance) {
        const float tolerance = *modify_config.simplify_tolerance;
        polygon = sm::simplify_shape(polygon, modify_mode, tolerance);
        if (modify_config.narrow_concavity_cutoff) {
            const auto [distanceFraction, areaFraction] = *modify_config.narrow_concavity_cutoff;
            polygon = sm::close_narrow_concavities(polygon, modify_mode, distanceFraction,
                                                   areaFraction);
            polygon = sm::simplify_shape(polygon, modify_mode, tolerance / 10.0f);
        }
    }
    return polygon;
}

Point OriginalShape::centroid() const
{
    const auto &p = shape.points();
    const std::size_t n = p.size();
    float cx = 0.0f, cy = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const Point a = p[k];
        const Point b = p[(k + 1) % n];
        const float cross = a.x * b.y - b.x * a.y;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    const float sixA = 6.0f * shape.area();
    return { cx / sixA, cy / sixA };
}

} // namespace quorrin::geometry::original_shape
