// Removing and restoring one vertex (node deletion and its undo), comparing
// two outlines for the duplicate finder, and the room a path has to move
// before it touches another (facing edges only).

#include "PathShape.h"

#include "core/Check.h"

#include "core/GeometryTolerances.h"

#include "core/LineGeometry.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A primitive in world coordinates: its end vertices' positions and the
// incoming and outgoing control points of both.
struct RemovalWorldPrim {
    PRIMTYPE type = PRIM_LINE;
    Point2 startPos, startOut, startIn;
    Point2 endPos, endOut, endIn;
};

RemovalWorldPrim removalWorldPrim(const PathShape &path, int index, const Matrix2 &world)
{
    const PRIM &prim = path.prims[index];
    const VERT &s = path.verts[prim.p0];
    const VERT &e = path.verts[prim.p1];
    RemovalWorldPrim w;
    w.type = prim.T;
    w.startPos = world.Map(s.Pos());
    w.startOut = world.Map(s.Out());
    w.startIn = world.Map(s.In());
    w.endPos = world.Map(e.Pos());
    w.endOut = world.Map(e.Out());
    w.endIn = world.Map(e.In());
    return w;
}

bool removalClose(const Point2 &a, const Point2 &b, float tolerance)
{
    return (a - b).Length() <= tolerance;
}

bool removalEndsMatch(const RemovalWorldPrim &mine, const RemovalWorldPrim &theirs, bool reversed,
                      float tolerance)
{
    if (reversed)
        return removalClose(mine.startPos, theirs.endPos, tolerance)
            && removalClose(mine.endPos, theirs.startPos, tolerance);
    return removalClose(mine.startPos, theirs.startPos, tolerance)
        && removalClose(mine.endPos, theirs.endPos, tolerance);
}

// The control points of both end vertices, paired for the direction.
bool removalControlsMatch(const RemovalWorldPrim &mine, const RemovalWorldPrim &theirs,
                          bool reversed, float tolerance)
{
    if (reversed)
        return removalClose(mine.startOut, theirs.endIn, tolerance)
            && removalClose(mine.startIn, theirs.endOut, tolerance)
            && removalClose(mine.endOut, theirs.startIn, tolerance)
            && removalClose(mine.endIn, theirs.startOut, tolerance);
    return removalClose(mine.startOut, theirs.startOut, tolerance)
        && removalClose(mine.startIn, theirs.startIn, tolerance)
        && removalClose(mine.endOut, theirs.endOut, tolerance)
        && removalClose(mine.endIn, theirs.endIn, tolerance);
}

bool removalPairMatches(const RemovalWorldPrim &mine, const RemovalWorldPrim &theirs, bool reversed,
                        float tolerance)
{
    if (mine.type != theirs.type || !removalEndsMatch(mine, theirs, reversed, tolerance))
        return false;
    return mine.type != PRIM_BEZIER || removalControlsMatch(mine, theirs, reversed, tolerance);
}

enum class RemovalGapAxis { Vertical, Horizontal };

// The primitives of path that face the named way, as straight segments of
// stored positions. probeAhead: the side on which the inside must lie, as a
// signed nudge along the axis.
QList<std::pair<Point2, Point2>> removalFacingEdges(PathShape &path, RemovalGapAxis axis,
                                                    float probeNudge)
{
    QList<std::pair<Point2, Point2>> edges;
    const bool closed = path.IsClosed();
    for (const PRIM &prim : std::as_const(path.prims)) {
        const Point2 a = path.verts[prim.p0].Pos();
        const Point2 b = path.verts[prim.p1].Pos();
        if (closed) {
            // Edges along the axis of motion face nowhere.
            if (axis == RemovalGapAxis::Vertical ? a.x == b.x : a.y == b.y)
                continue;
            Point2 probe = (a + b) * 0.5f;
            if (axis == RemovalGapAxis::Vertical)
                probe.y += probeNudge;
            else
                probe.x += probeNudge;
            if (!path.Contains(probe, nullptr))
                continue;
        }
        edges.append({ a, b });
    }
    return edges;
}

bool removalSmallestGap(PathShape &self, PathShape &other, float &distance, bool negativeDirection,
                        RemovalGapAxis axis)
{
    const float nudge = negativeDirection ? FacingProbeNudgeMm : -FacingProbeNudgeMm;
    const auto mine = removalFacingEdges(self, axis, nudge);
    const auto theirs = removalFacingEdges(other, axis, -nudge);
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (const auto &[c, d] : theirs) {
        for (const auto &[a, b] : mine) {
            float gap = 0.0f;
            const bool overlaps = axis == RemovalGapAxis::Vertical
                ? SegmentSignedVerticalDistance(c, d, a, b, gap)
                : SegmentSignedHorizontalDistance(c, d, a, b, gap);
            if (!overlaps)
                continue;
            if (negativeDirection)
                gap = -gap;
            if (gap >= 0.0f && gap < best) {
                best = gap;
                found = true;
            }
        }
    }
    distance = best;
    return found;
}

} // namespace

bool PathShape::RemoveVertex(int vertex, int &inPrim, int &outPrim, VERT &savedVertex,
                             QList<PRIM> &savedPrims)
{
    inPrim = -1;
    outPrim = -1;
    CORE_CHECK(!(vertex < 0 || vertex >= verts.size()),
               qWarning("PathShape::RemoveVertex: no vertex %d", vertex);
               return false);
    const int n = int(prims.size());
    for (int i = 0; i < n && (inPrim < 0 || outPrim < 0); ++i) {
        if (inPrim < 0 && prims[i].p1 == vertex)
            inPrim = i;
        if (outPrim < 0 && prims[i].p0 == vertex)
            outPrim = i;
    }
    if (inPrim >= 0 && inPrim == outPrim)
        outPrim = -1;

    savedVertex = verts[vertex];
    if (inPrim >= 0 && outPrim >= 0) {
        savedPrims.append(prims[inPrim]);
        savedPrims.append(prims[outPrim]);
        PRIM &joined = prims[inPrim];
        const PRIM &next = prims[outPrim];
        joined.p1 = next.p1;
        if (joined.T != next.T)
            joined.T = PRIM_LINE;
        prims.removeAt(outPrim);
    } else {
        // The removals go from the higher index down, so both stay valid.
        if (inPrim >= 0)
            savedPrims.append(prims[inPrim]);
        if (outPrim >= 0)
            savedPrims.append(prims[outPrim]);
        for (const int index : { std::max(inPrim, outPrim), std::min(inPrim, outPrim) }) {
            if (index >= 0)
                prims.removeAt(index);
        }
    }

    verts.removeAt(vertex);
    if (vertex < StartV)
        --StartV;
    else if (vertex == StartV)
        StartV = -1;
    for (PRIM &prim : prims) {
        if (prim.p0 >= vertex)
            --prim.p0;
        if (prim.p1 >= vertex)
            --prim.p1;
    }
    MarkTransformChanged();
    return true;
}

void PathShape::RestoreVertex(int vertex, int inPrim, int outPrim, const VERT &savedVertex,
                              const QList<PRIM> &savedPrims, int startV)
{
    CORE_CHECK(!(vertex < 0 || vertex > verts.size()),
               qWarning("PathShape::RestoreVertex: no place %d for a vertex", vertex);
               return);
    for (PRIM &prim : prims) {
        if (prim.p0 >= vertex)
            ++prim.p0;
        if (prim.p1 >= vertex)
            ++prim.p1;
    }
    verts.insert(vertex, savedVertex);
    if (savedPrims.size() == 2) {
        prims.insert(outPrim, savedPrims[1]);
        prims[inPrim] = savedPrims[0];
    } else if (savedPrims.size() == 1) {
        const int at = inPrim >= 0 ? inPrim : outPrim;
        if (at >= 0)
            prims.insert(at, savedPrims[0]);
    }
    StartV = startV;
    MarkTransformChanged();
}

bool PathShape::WithinTolerance(PathShape *other, float tolerance)
{
    if (!other || prims.isEmpty() || verts.isEmpty() || other->prims.size() != prims.size())
        return false;
    const int n = int(prims.size());
    const Matrix2 world = WorldTransform();
    const Matrix2 otherWorld = other->WorldTransform();
    QList<RemovalWorldPrim> mine;
    QList<RemovalWorldPrim> theirs;
    mine.reserve(n);
    theirs.reserve(n);
    for (int i = 0; i < n; ++i) {
        mine.append(removalWorldPrim(*this, i, world));
        theirs.append(removalWorldPrim(*other, i, otherWorld));
    }

    // A partner for the first primitive: same type, ends matching in one
    // direction, and for a curve the control points too. A walk from a
    // partner that fails does not end the search: a path may pass the same
    // place twice.
    for (int partner = 0; partner < n; ++partner) {
        for (const bool reversed : { false, true }) {
            if (!removalPairMatches(mine[0], theirs[partner], reversed, tolerance))
                continue;
            const int step = reversed ? -1 : 1;
            bool all = true;
            for (int k = 1; k < n && all; ++k) {
                const int j = ((partner + step * k) % n + n) % n;
                all = removalPairMatches(mine[k], theirs[j], reversed, tolerance);
            }
            if (all)
                return true;
        }
    }
    return false;
}

bool PathShape::SmallestVerticalDistanceTo(PathShape *other, float &distance,
                                           bool negativeDirection)
{
    distance = std::numeric_limits<float>::max();
    if (!other)
        return false;
    return removalSmallestGap(*this, *other, distance, negativeDirection, RemovalGapAxis::Vertical);
}

bool PathShape::SmallestHorizontalDistanceTo(PathShape *other, float &distance,
                                             bool negativeDirection)
{
    distance = std::numeric_limits<float>::max();
    if (!other)
        return false;
    return removalSmallestGap(*this, *other, distance, negativeDirection,
                              RemovalGapAxis::Horizontal);
}
