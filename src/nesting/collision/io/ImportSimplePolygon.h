#pragma once

#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/Error.h"

#include <vector>

namespace quorrin::io::import {

// Builds a polygon from an outside ring: drops a closing duplicate of the
// first vertex and stuttering neighbours, and refuses a vertex that repeats
// at a non-neighbouring position.
util::Result<geometry::primitives::SPolygon>
import_simple_polygon(std::vector<geometry::primitives::Point> ring);

// Removes every vertex FPA-equal (both coordinates) to its cyclic successor,
// all decided on the unchanged list first.
void eliminate_degenerate_vertices(std::vector<geometry::primitives::Point> &points);

} // namespace quorrin::io::import
