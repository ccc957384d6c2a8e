#pragma once

#include "core/Point2.h"

class Shape;

// One picked node or control point of a path, as the node-editing tools keep
// it in the main selection. A plain value.
struct NODESEL {
    enum Part : int {
        OutgoingControl = 2,
        IncomingControl = 4,
        Node = 7,
    };

    int index = -1; // vertex index in the shape's path
    int part = Node; // which point of the vertex was picked
    Shape *shape = nullptr; // the shape the vertex belongs to
    // The vertex as it was when picked, in path coordinates: position,
    // outgoing and incoming control point.
    Point2 vert[3];
};
