#pragma once

#include "shapes/PathElements.h"
#include "shapes/QSVector.h"

#include "core/MinList.h"
#include "core/MinNode.h"

class PathShape;

// One vertex of a VertList with the kind of the primitive that starts at it.
class VertNode : public MinNode {
public:
    VertNode() = default;
    VertNode(const VERT &vertex, PRIMTYPE primType)
        : v(vertex)
        , type(primType)
    {
    }

    VERT v;
    PRIMTYPE type = PRIM_LINE;
};

// A path that is one chain of primitives, held as a linked list of vertices
// so that corners can be inserted and removed in the middle (dog-bone and
// T-bone corners). Built from a path, edited node by node, and written back
// as fresh vertex and primitive lists. Owns its nodes.
class VertList : public MinList {
public:
    VertList() = default;
    ~VertList() override = default;

    // Appends the path's chain; false, with nothing appended, when its
    // primitives do not form one chain.
    bool BuildFrom(const PathShape *path);

    // Removes and deletes up to count nodes from position index on.
    void Delete(int index, int count);
    void Append(const VERT &vertex, PRIMTYPE type);
    void Prepend(const VERT &vertex, PRIMTYPE type);
    // Inserts after node (at the head for null) and returns the new node.
    VertNode *InsertAfter(VertNode *node, const VERT &vertex, PRIMTYPE type);

    VertNode *First() const { return static_cast<VertNode *>(head); }
    VertNode *Last() const { return static_cast<VertNode *>(tail); }
    static VertNode *Next(const VertNode *node) { return static_cast<VertNode *>(node->next); }

    // Writes the list as the path's vertices and primitives; the caller
    // marks the path changed.
    void AssignTo(PathShape *path) const;
    void AssignTo(QSVector<PRIM> &prims, QSVector<VERT> &verts) const;

    bool closed = false; // the chain returns to its first vertex
};
