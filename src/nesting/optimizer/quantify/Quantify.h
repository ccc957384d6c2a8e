#pragma once

#include "nesting/collision/geometry/fail_fast/SPSurrogate.h"
#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"

namespace pellwick::quantify {

// How badly two shapes, or a shape and the container, overlap: positive
// while the collision exists, falling off smoothly as the shapes separate and
// scaled by the shapes' hull areas. Unweighted; pure and allocation-free.

// The fourth root of the product of the two hull areas.
float calc_shape_penalty(const quorrin::geometry::primitives::SPolygon &first,
                         const quorrin::geometry::primitives::SPolygon &second);

// Pi times the sum over every pair of poles of min(r1, r2) times the
// penetration depth, decayed below epsilon so it never reaches 0.
float pole_overlap_proxy(const quorrin::geometry::fail_fast::SPSurrogate &first,
                         const quorrin::geometry::fail_fast::SPSurrogate &second, float epsilon);

float calc_pair_collision_loss(const quorrin::geometry::primitives::SPolygon &first,
                               const quorrin::geometry::primitives::SPolygon &second);

// From the part of the shape's box outside the container's box.
float calc_container_collision_loss(const quorrin::geometry::primitives::SPolygon &shape,
                                    const quorrin::geometry::primitives::Rect &containerBox);

} // namespace pellwick::quantify
