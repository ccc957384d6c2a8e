#pragma once

#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/Error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace quorrin::geometry::shape_modification {

// The one direction a modification may change a shape in.
enum class ShapeModifyMode {
    Inflate = 0, // only adds area: the result covers the input
    Deflate = 1, // only removes area: the result lies inside the input
};

struct ShapeModifyConfig {
    // Largest relative change of area a simplification may cause (0.001 is 0.1 %).
    std::optional<float> simplify_tolerance;
    // Offset distance in the shape's units; absent or 0: none.
    std::optional<float> offset;
    // Longest string as a fraction of the diameter, largest area it may cut
    // off as a fraction of the area; needs simplify_tolerance.
    std::optional<std::pair<float, float>> narrow_concavity_cutoff;

    friend bool operator==(const ShapeModifyConfig &, const ShapeModifyConfig &) = default;
    std::string debug() const;
};

// Three vertex indices: previous, current, next.
struct Corner {
    std::size_t previous;
    std::size_t current;
    std::size_t next;
    std::string text() const;
};

// Moves the outline by `offset` (outward for Inflate, inward for Deflate)
// with rounded corners. Of several resulting pieces the largest is kept.
util::Result<primitives::SPolygon> offset_shape(const primitives::SPolygon &shape,
                                                ShapeModifyMode mode, float offset);

// Removes vertices while the total area change against the input stays within
// max_area_delta. Never fails: a step the polygon constructor would refuse is
// not taken.
primitives::SPolygon simplify_shape(const primitives::SPolygon &shape, ShapeModifyMode mode,
                                    float max_area_delta);

// Cuts narrow pockets off with short strings. Never fails.
primitives::SPolygon close_narrow_concavities(const primitives::SPolygon &shape,
                                              ShapeModifyMode mode, float max_distance_fraction,
                                              float max_area_fraction);

// Whether every original vertex lies on the permitted side of the modified outline.
bool shape_modification_valid(const primitives::SPolygon &original,
                              const primitives::SPolygon &modified, ShapeModifyMode mode);

} // namespace quorrin::geometry::shape_modification
