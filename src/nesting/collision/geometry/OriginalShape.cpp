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

Point OriginalShape::centroid() const { return primitives::area_centroid(shape); }

} // namespace quorrin::geometry::original_shape
