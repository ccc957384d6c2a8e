#pragma once

#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/ShapeModification.h"
#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/Error.h"

namespace quorrin::geometry::original_shape {

// A shape as the caller supplied it, with what turns it into the engine's
// internal polygon. Immutable; shared read-only.
struct OriginalShape {
    primitives::SPolygon shape;
    d_transformation::DTransformation pre_transform;
    shape_modification::ShapeModifyMode modify_mode = shape_modification::ShapeModifyMode::Inflate;
    shape_modification::ShapeModifyConfig modify_config;

    // Pre-transform, offset, simplify, close concavities, simplify at a tenth
    // of the tolerance, in that order; fails only where the offset fails.
    util::Result<primitives::SPolygon> convert_to_internal() const;
    // The area centroid of the untransformed shape.
    primitives::Point centroid() const;
};

} // namespace quorrin::geometry::original_shape
