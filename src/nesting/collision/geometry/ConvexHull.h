#pragma once

#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/util/Error.h"

#include <cstddef>
#include <vector>

namespace quorrin::geometry::primitives {
class SPolygon;
}

namespace quorrin::geometry::convex_hull {

// Monotone chain over points sorted by x only (stable, NaN last): a
// counter-clockwise ring whose last point repeats the first, without
// collinear or repeated points. One point gives itself, none gives none.
std::vector<primitives::Point> convex_hull_from_points(std::vector<primitives::Point> points);

// The hull as indices of the first vertex equal to each hull point.
std::vector<std::size_t> convex_hull_indices(const primitives::SPolygon &shape);

// The vertices at the surrogate's hull indices; "no surrogate present" without one.
util::Result<std::vector<primitives::Point>>
convex_hull_from_surrogate(const primitives::SPolygon &shape);

} // namespace quorrin::geometry::convex_hull
