#pragma once

#include "core/Point2.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class PathRTree;
class PathShape;
class Shape;

// One record of a tab assignment. Records come in pairs: the hit on the
// offset path {offset primitive, fraction along it, point}, then the tab
// itself {source path index, distance from the tab to its hit, tab point}.
struct TabHit {
    int32_t index = 0;
    float param = 0.0f;
    Point2 point;
};
// Offset path index to its hit pairs.
using TabAssignment = QMap<int, QList<TabHit>>;
// One R-tree per path, shared between calls that search the same paths.
using PathRTreeMap = QMap<PathShape *, std::shared_ptr<PathRTree>>;

// What a corner probe of an offset primitive found on a source path.
struct CornerHit {
    int32_t shape = 0; // the source path the probe ran for
    int32_t prim = 0; // the source primitive found
    float t = 0.0f; // the fraction along it
    bool inbound = false; // probed along the incoming edge
};

// Moves the tabs of source paths onto the offset paths made from them. Each
// tab first snaps to the nearest offset path. A tab that landed at the
// offset distance (straight across from its source) stays; any other (at
// corners, where offsets merged or split) is checked against the stretch of
// its source path that each nearby offset primitive stands for, worked out
// from the offset's vertex ids (source index << 16 | source primitive), and
// is kept, moved to the offset path it belongs to, or dropped.
//
// A path position is a primitive index plus the fraction along it; every
// primitive counts as its chord. Distances in millimetres.
class TabRelocator {
public:
    struct Outcome {
        int notFound = 0; // tabs with no offset path within reach
        int removed = 0; // tabs that belonged to no offset path
    };

    // The whole relocation: sources are the paths the offset was made from
    // (in the order of the ids' source indices, tabs on them), offsets the
    // offset paths, tags their ids (one per primitive; rewritten on the way).
    // offset is the signed offset distance, tolerance how far a tab may lie
    // from its source path. Offset paths that receive tabs get them as
    // custom tabs; the tree maps are used and filled when given. With
    // allowed, the tabs of source s land only on the offset paths listed in
    // its entry s (none for a missing entry); a tab that finds none of them
    // counts as not found.
    static Outcome Relocate(QStringList &warnings, const QList<Shape *> &sources,
                            QList<Shape *> &offsets, QList<QList<int>> &tags,
                            TabAssignment *assignmentOut, std::optional<PathRTreeMap> &sourceTrees,
                            float offset, float tolerance, std::optional<PathRTreeMap> &offsetTrees,
                            const QList<QList<int>> *allowed = nullptr);

    // For each source that carries tabs, the offset paths (ascending) that
    // come within reach of it: a vertex of one lies within reach of the
    // other's chords. Where no vertex ids lead back from the offsets, this
    // tells a source's own outline from a neighbour's: an outline made from
    // a source touches it (up to the net offset), a neighbour's does not.
    static QList<QList<int>> OffsetsTouchingSources(const QList<Shape *> &sources,
                                                    const QList<Shape *> &offsets, float reach);

    // The position on the closed path of the point nearest to it on prim or
    // one of its two neighbours; the point moves there. squaredLengths is
    // used when it has one entry per primitive.
    static float ProjectPointNearPrim(int prim, const PathShape &path, Point2 &point,
                                      const QList<float> *squaredLengths = nullptr);

    // For source path s, over every offset path (in parallel on the global
    // pool): the source position of the start of each offset primitive that
    // came from s, with its id's low bits rewritten to that primitive. False
    // when s is out of range, the lists disagree, or a primitive's start
    // does not lie d (within 0.01) from the source.
    // Only the offset paths listed in candidates are looked at when it is
    // given (those without primitives from s change nothing anyway).
    static bool correctIndex(int s, float d, const QList<PathShape *> &sources,
                             const QList<Shape *> &offsets, QList<QList<int>> &inputIds,
                             QList<QList<float>> &sourcePositions,
                             const QList<int> *candidates = nullptr);

    // Whether the tab at position tabPosition on source s lies in the stretch
    // of s that primitive c of offset path k covers: 0 no (or no stretch;
    // then rangeEnd is -1), 1 yes, 2 yes but another offset path has
    // primitives from inside the stretch too (tabDistance above 1.5 d).
    // point holds the start vertex of c on entry. Reads this relocation's
    // state and fills its corner cache.
    int TestTabInPrimRange(int c, int s, int k, Point2 &point, int &sourceOut, float tabPosition,
                           float tabDistance, int &primOut, float &rangeStart, float &rangeEnd);

    // What TestTabInPrimRange told of one prim of an offset path.
    struct PrimReport {
        int prim = -1;
        int verdict = 0;
        int source = -1;
        int sourcePrim = -1;
        float start = 0.0f;
        float end = -1.0f;
    };
    // Where a tab that did not land straight across belongs.
    struct TabOwner {
        int verdict = 0; // 0 nowhere, 1 on path/prim, 2 ambiguous
        int path = -1;
        int prim = -1;
        bool nearHit = false; // one of the prims round the tab's hit
        bool alongPrim = false; // across the prim's length, not its start corner
    };

    // The offset path and prim a tab of source s at position tabPosition
    // belongs to, given its hit on offset path k at tabDistance. The prims
    // round the hit go first, then every prim of the offset paths that hold
    // prims of s. A prim holds the tab through the stretch its start corner
    // stands across from, or along its length: from where its start stops
    // standing across from a single stretch to where its following prim
    // starts, every source vertex on the way within 1.5 d of the prim.
    TabOwner FindTabOwner(int k, const TabHit &hit, int s, float tabPosition, float tabDistance);

    // Sets the hit points (entries 0, 2, 4, ...) as custom tabs of every
    // offset path that has an entry.
    static void ApplyTabHits(const QList<Shape *> &offsets, const TabAssignment &hits);

    // The relocation's state, read by TestTabInPrimRange.
    QList<QList<int>> inputIds;
    QList<Shape *> offsetShapes;
    QList<QList<float>> sourcePositions;
    QList<PathShape *> sourcePaths;
    float d = 0.0f;
    PathRTreeMap *sourceTreeMap = nullptr; // not owned; trees built on demand
    QList<QMap<int, CornerHit>> cornerCache;
    float reach = 0.0f; // 1.5 d

    // The offset paths (ascending) with a primitive whose id names source s.
    // Built from inputIds on first use; relocation rewrites only the ids'
    // primitive bits, so it stays true.
    const QList<int> &PathsOfSource(int s);

private:
    PathRTree *SourceTree(int s);
    QList<QList<int>> pathsOfSource;
    bool pathsOfSourceBuilt = false;
    PrimReport TestPrim(int k, int c, int s, float tabPosition, float tabDistance);
    bool AlongStretchHolds(int k, const PrimReport &prim, const PrimReport &following, int s,
                           float tabPosition);
};
