#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QList>

#include <memory>

class PathShape;

// An R-tree of the primitives of a path (or any set of segments) by their
// bounding boxes: "which primitives come near this box" without scanning the
// whole path. Nodes split by position (first half stays) once they hold more
// than maxEntries; there is no deletion. One thread at a time.
class PathRTree {
public:
    struct Entry {
        Rect2 box;
        int id = 0; // the caller's value in a leaf; 0 in an inner node
    };
    struct Node {
        bool isLeaf = true;
        QList<Entry> entries;
        QList<std::shared_ptr<Node>> children; // parallel to entries in an inner node
    };

    explicit PathRTree(int maxEntries);
    // A tree over the path's primitives: primitive ordinal k counts lines
    // and Béziers in list order; a line files the box of its ends, a Bézier
    // the three boxes of its control polygon.
    PathRTree(const PathShape *path, int maxEntries);

    void insert(const Point2 &a, const Point2 &b, int id);
    // Appends the id of every leaf entry whose box intersects box (touching
    // counts), in tree order; ids may repeat.
    void query(const Rect2 &box, QList<int> &ids) const;
    // Writes a consistency report to the debug log.
    void checkRTree() const;

    int maxEntries;
    std::shared_ptr<Node> root;

private:
    void queryRecursive(const std::shared_ptr<Node> &node, const Rect2 &box, QList<int> &ids) const;
    void insert(const std::shared_ptr<Node> &node, const Rect2 &box, int id);
    std::shared_ptr<Node> splitNode(const std::shared_ptr<Node> &node);
    static Rect2 computeNodeBox(const std::shared_ptr<Node> &node);
};
