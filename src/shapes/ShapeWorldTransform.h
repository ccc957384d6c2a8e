#pragma once

#include "shapes/GroupShape.h"

#include "core/Matrix2.h"

// The shape's transform followed by those of all its enclosing groups: maps
// shape coordinates to design (page) coordinates. Row vectors, so the shape's
// own XForm applies first.
inline Matrix2 GetShapeWorldTransform(const Shape *shape)
{
    Matrix2 world = shape->XForm;
    for (const GroupShape *group = shape->parent; group; group = group->parent)
        world = world * group->XForm;
    return world;
}
