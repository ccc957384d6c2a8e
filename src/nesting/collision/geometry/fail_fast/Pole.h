#pragma once

#include "nesting/collision/geometry/primitives/Circle.h"
#include "nesting/collision/util/Error.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quorrin::geometry::primitives {
class SPolygon;
}

namespace quorrin::geometry::fail_fast::pole {

// Depth of the pole search: the finest cells are 1/1024 of the square's side.
constexpr int PoleSearchLevels = 10;
constexpr std::size_t MaxPoles = 1000;

// The largest circle the breadth-first cell search finds inside the shape
// and outside every given pole; with no poles, the pole of inaccessibility.
util::Result<primitives::Circle> compute_pole(const primitives::SPolygon &shape,
                                              std::span<const primitives::Circle> poles);

// The pole of inaccessibility followed by computed poles until a limit is met.
util::Result<std::vector<primitives::Circle>>
generate_surrogate_poles(const primitives::SPolygon &shape,
                         const std::array<std::pair<std::uint64_t, float>, 3> &limits);

} // namespace quorrin::geometry::fail_fast::pole
