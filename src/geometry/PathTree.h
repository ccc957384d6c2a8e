#pragma once

#include <QHash>
#include <QList>

class PathShape;
class ProgressReporter;
class Shape;

// Which closed path lies directly inside which, for a list of shapes: every
// element gets an entry with its parent (the smallest path that contains
// it), its children and its depth (0 for outermost paths, odd for holes,
// even again for islands inside holes). The tree owns its entries; the
// shapes and paths stay with their owner.
class PathTree {
public:
    // One element of the input list.
    struct INFO {
        Shape *shape = nullptr; // null for an element without a path
        PathShape *path = nullptr; // the element's outline
        INFO *parent = nullptr; // smallest containing entry; null at the top
        float area = 0.0f; // signed area of path, untransformed
        int index = 0; // position in the input list
        int depth = 0; // 0 at the top, parent's depth + 1 below
        bool closed = false;
        // Lines only, not an image, and an identity world transform: the
        // stored vertices can be compared directly.
        bool simple = false;
        QList<INFO *> children; // directly contained entries, in attach order
    };

    PathTree() = default;
    ~PathTree();
    // Deep copy sharing the shapes and paths.
    PathTree(const PathTree &other);
    PathTree &operator=(const PathTree &) = delete;

    // Builds the tree over the paths (and images) of shapes, one entry per
    // element in list order. skipFlaggedContainers keeps paths whose
    // treeFlags bit 0 is set from containing others. The reporter, when
    // given, shows progress between progressMin and progressMax; a cancel
    // stops the build with the depths unset. The first and third flags have
    // no effect.
    void BuildFrom(const QList<Shape *> &shapes, bool, bool skipFlaggedContainers, bool,
                   ProgressReporter *progress, int progressMin, int progressMax);
    // Sets the depths (and hole marks) below entry from its own depth.
    void SetDepths(INFO *entry);
    // Moves the entry of oldShape to newShape; false when oldShape has none.
    bool ReplaceEntry(Shape *oldShape, Shape *newShape);
    // Takes one entry out; its children move to its parent. Depths and hole
    // marks are not recomputed. False when not found.
    bool RemoveEntry(Shape *shape);
    bool RemoveEntry(INFO *entry);
    // As RemoveEntry, but the entry stays listed (and owned) and is no longer
    // found: without the walk of the list, for a consumer that takes entries
    // out one by one.
    void DetachEntry(INFO *entry);
    // Deletes every entry; the settings stay.
    void Release();

    // The entry of a path-bearing input shape; null for none.
    INFO *Find(const Shape *shape) const { return lookup.value(shape, nullptr); }

    // Settings, set before BuildFrom.
    bool flatOnly = false; // entries only, no containment
    bool logTiming = false; // log the build time
    bool markHoles = false; // write hole marks into the paths' treeFlags
    bool openContainers = false; // open paths may contain others
    // Between two simple paths, containment tests the bounds and up to four
    // vertices only.
    bool quickContains = false;

    QList<INFO *> entries; // one per input element, in input order; owned
    QHash<const Shape *, INFO *> lookup;
};

// Bits of PathShape::treeFlags that the tree writes and reads.
struct PathTreeFlag {
    enum : unsigned {
        NoContainer = 1u << 0, // the path contains nothing (skipFlaggedContainers)
        Hole = 1u << 3, // the path's depth is odd
        HoleAmongClosed = 1u << 4, // odd count of closed ancestors
    };
};
