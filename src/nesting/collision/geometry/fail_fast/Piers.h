#pragma once

#include "nesting/collision/geometry/primitives/Circle.h"
#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/util/Error.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quorrin::geometry::primitives {
class SPolygon;
}

namespace quorrin::geometry::fail_fast::piers {

// Chords of a centred shape that cover what the given poles leave out,
// chosen greedily from a fan of rays; "no ray found" when no ray crosses it.
util::Result<std::vector<primitives::Edge>>
generate_piers(const primitives::SPolygon &shape, std::uint64_t n,
               std::span<const primitives::Circle> poles);

// The chords of one ray through the shape, each trimmed to 0.999 of its length.
// Both ends of the ray must lie outside the shape.
std::vector<primitives::Edge> clip(const primitives::SPolygon &shape, const primitives::Edge &ray);

} // namespace quorrin::geometry::fail_fast::piers
