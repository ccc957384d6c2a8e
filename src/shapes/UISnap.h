#pragma once

#include "core/Point2.h"

class Shape;

// Kind of a snap candidate. The numbers are shared by every shape kind.
enum UISnapType : int {
    SNAP_NONE = 0,
    SNAP_CENTER = 1, // centre of the shape's bounds
    SNAP_NODE = 2, // a vertex
    SNAP_CTRL_OUT = 4, // outgoing control point of a Bézier's start vertex
    SNAP_CTRL_IN = 5, // incoming control point of a Bézier's end vertex
    SNAP_ON_PATH = 6, // nearest point on a primitive
    SNAP_MIDPOINT = 7, // middle of a primitive
    // Kinds the editing tools' snapping adds.
    SNAP_INTERSECTION = 8,
    SNAP_GRID = 9,
    SNAP_GUIDE_Y = 10, // horizontal guide line
    SNAP_GUIDE_X = 11, // vertical guide line
    SNAP_GUIDE_XY = 12,
};

// The mask that switches kinds of candidate off is SnapMask (shapes/ShapeTypes.h).

// The distance the shapes give every candidate; the snapping code measures
// distances itself.
inline constexpr float UISnapUnmeasuredDistance = 1e26f;

// One snap candidate that a shape offers near the cursor, in world coordinates.
struct UISnap {
    Point2 pos;
    int type = SNAP_NODE; // a UISnapType
    // Vertex index for nodes and control points, primitive index for
    // midpoints and points on the path; -1 when none.
    int index = -1;
    Shape *shape = nullptr; // null for a centre snap
    float distance = UISnapUnmeasuredDistance;
};
