// Containment predicates of a path: is a point or another path inside it, do
// two outlines cross, which side of a primitive the inside lies on. The full
// tests work in world coordinates with Béziers flattened; the "_simple" ones
// on stored positions with every primitive taken as its chord.

#include "PathShape.h"

#include "core/GeometryTolerances.h"
#include "shapes/PathCrossingCounter.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace {

struct ContainSegment {
    Point2 a;
    Point2 b;
};

// The world outline as segments: lines as they are, Béziers flattened. No
// segment joins one primitive to the next or closes the path.
QList<ContainSegment> containWorldSegments(const PathShape &path, const Matrix2 &world)
{
    QList<ContainSegment> segments;
    segments.reserve(path.prims.size());
    QList<Point2> flat;
    for (const PRIM &prim : std::as_const(path.prims)) {
        const VERT &s = path.verts[prim.p0];
        const VERT &e = path.verts[prim.p1];
        const Point2 a = world.Map(s.Pos());
        const Point2 b = world.Map(e.Pos());
        if (prim.T != PRIM_BEZIER) {
            segments.append({ a, b });
            continue;
        }
        flat.clear();
        SubdivideBezier(a, world.Map(s.Out()), world.Map(e.In()), b, ContainsFlattenToleranceMm,
                        flat);
        for (qsizetype i = 1; i < flat.size(); ++i)
            segments.append({ flat[i - 1], flat[i] });
    }
    return segments;
}

// The straight closing segment of every open subpath, from its last end
// back to its first start. A path whose subpaths all close (a ring with its
// hole) gets none: one segment from the first primitive's start to the last
// one's end would cut a diagonal through it.
void containAddClosingSegments(const PathShape &path, const Matrix2 &world,
                               QList<ContainSegment> &segments)
{
    const qsizetype n = path.prims.size();
    qsizetype first = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        if (i < n && path.prims[i].p0 == path.prims[i - 1].p1)
            continue;
        const int start = path.prims[first].p0;
        const int end = path.prims[i - 1].p1;
        if (start != end)
            segments.append(
                { world.Map(path.verts[end].Pos()), world.Map(path.verts[start].Pos()) });
        first = i;
    }
}

PathCrossingCounter containCount(const Point2 &p, const QList<ContainSegment> &segments)
{
    PathCrossingCounter counter(p);
    for (const ContainSegment &segment : segments)
        counter.AddSegment(segment.a, segment.b);
    return counter;
}

// A primitive mapped to world coordinates with the box of its end points (and
// control points for a Bézier).
struct ContainWorldPrim {
    Point2 pts[4];
    Rect2 box;
    bool bezier = false;
};

QList<ContainWorldPrim> containWorldPrims(const PathShape &path, const Matrix2 &world)
{
    QList<ContainWorldPrim> out;
    out.reserve(path.prims.size());
    for (const PRIM &prim : std::as_const(path.prims)) {
        ContainWorldPrim w;
        const VERT &s = path.verts[prim.p0];
        const VERT &e = path.verts[prim.p1];
        w.bezier = prim.T == PRIM_BEZIER;
        w.pts[0] = world.Map(s.Pos());
        w.pts[3] = world.Map(e.Pos());
        w.box = Rect2(w.pts[0], w.pts[3]);
        if (w.bezier) {
            w.pts[1] = world.Map(s.Out());
            w.pts[2] = world.Map(e.In());
            w.box.Include(w.pts[1]);
            w.box.Include(w.pts[2]);
        } else {
            w.pts[1] = w.pts[0];
            w.pts[2] = w.pts[3];
        }
        out.append(w);
    }
    return out;
}

bool containFarFromEnds(const Point2 &p, const Point2 &a, const Point2 &b)
{
    return (p - a).LengthSquared() > CrossingEndpointDistanceSquaredMm2
        && (p - b).LengthSquared() > CrossingEndpointDistanceSquaredMm2;
}

// Whether segment c→d lies wholly beyond one side of the box of a→b (strict).
bool containBeyondBox(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
{
    const float minX = std::min(a.x, b.x);
    const float maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y);
    const float maxY = std::max(a.y, b.y);
    return (c.x < minX && d.x < minX) || (c.x > maxX && d.x > maxX) || (c.y < minY && d.y < minY)
        || (c.y > maxY && d.y > maxY);
}

// The chords of a path on its stored positions, with the closing chords.
QList<ContainSegment> containStoredChords(const PathShape &path, bool withClosing)
{
    QList<ContainSegment> segments;
    segments.reserve(path.prims.size() + 1);
    for (const PRIM &prim : std::as_const(path.prims))
        segments.append({ path.verts[prim.p0].Pos(), path.verts[prim.p1].Pos() });
    if (withClosing)
        containAddClosingSegments(path, Matrix2(), segments);
    return segments;
}

} // namespace

bool PathShape::Contains(const Point2 &p, bool *onEdge)
{
    if (onEdge)
        *onEdge = false;
    if (!GetBounds()->Contains(p))
        return false;
    const Matrix2 world = WorldTransform();
    PathCrossingCounter counter(p);
    QList<Point2> flat;
    for (const PRIM &prim : std::as_const(prims)) {
        const VERT &s = verts[prim.p0];
        const VERT &e = verts[prim.p1];
        const Point2 a = world.Map(s.Pos());
        const Point2 b = world.Map(e.Pos());
        if (prim.T != PRIM_BEZIER) {
            counter.AddSegment(a, b);
            continue;
        }
        const Point2 c0 = world.Map(s.Out());
        const Point2 c1 = world.Map(e.In());
        // A curve whose control polygon lies wholly above or below the ray
        // cannot reach it.
        if ((a.y < p.y && c0.y < p.y && c1.y < p.y && b.y < p.y)
            || (a.y > p.y && c0.y > p.y && c1.y > p.y && b.y > p.y))
            continue;
        flat.clear();
        SubdivideBezier(a, c0, c1, b, ContainsFlattenToleranceMm, flat);
        for (qsizetype i = 1; i < flat.size(); ++i)
            counter.AddSegment(flat[i - 1], flat[i]);
    }
    if (onEdge)
        *onEdge = counter.IsOnEdge();
    return counter.IsCovered();
}

bool PathShape::Contains(PathShape *other)
{
    if (!other || prims.isEmpty())
        return false;
    if (!GetBounds()->Contains(*other->GetBounds()))
        return false;
    const Matrix2 world = WorldTransform();
    const Matrix2 otherWorld = other->WorldTransform();

    // A quick test of other's bounding-box corners could only ever accept,
    // and a concave container (a U holding a bar's corners in its arms) makes
    // that wrong; the vertex and crossing tests below decide alone.

    // Every vertex of other inside or on this outline.
    QList<ContainSegment> outline = containWorldSegments(*this, world);
    containAddClosingSegments(*this, world, outline);
    for (const VERT &v : std::as_const(other->verts)) {
        if (!containCount(otherWorld.Map(v.Pos()), outline).IsCovered())
            return false;
    }

    // No crossing of the two outlines, except at this path's line ends.
    const QList<ContainWorldPrim> mine = containWorldPrims(*this, world);
    const QList<ContainWorldPrim> theirs = containWorldPrims(*other, otherWorld);
    QList<Point2> points;
    QList<float> ts;
    for (const ContainWorldPrim &m : mine) {
        if (!m.box.Intersects(*other->GetBounds()))
            continue;
        for (const ContainWorldPrim &o : theirs) {
            if (!m.box.Intersects(o.box))
                continue;
            points.clear();
            ts.clear();
            bool crosses = false;
            if (!m.bezier && !o.bezier) {
                Point2 meet;
                crosses = SegmentsIntersect(m.pts[0], m.pts[3], o.pts[0], o.pts[3], meet)
                    && containFarFromEnds(meet, m.pts[0], m.pts[3]);
            } else if (!m.bezier) {
                crosses = SegmentIntersectsBezier(m.pts[0], m.pts[3], o.pts, points, ts);
            } else if (!o.bezier) {
                crosses = SegmentIntersectsBezier(o.pts[0], o.pts[3], m.pts, points, ts);
            } else {
                crosses = BezierCurvesIntersect(o.pts, m.pts, ContainsBezierPairToleranceMm, points,
                                                ts, 0.0f, 1.0f);
            }
            if (crosses)
                return false;
        }
    }

    // With no crossing, a part of this outline strictly inside other means
    // other covers a hole of this path (or reaches around it): not contained.
    QList<ContainSegment> otherOutline = containWorldSegments(*other, otherWorld);
    containAddClosingSegments(*other, otherWorld, otherOutline);
    const Rect2 otherBounds = *other->GetBounds();
    for (const PRIM &prim : std::as_const(prims)) {
        const Point2 p = world.Map(verts[prim.p0].Pos());
        if (!otherBounds.Contains(p))
            continue;
        if (containCount(p, otherOutline).Location() == PathPointLocation::Inside)
            return false;
    }
    return true;
}

bool PathShape::ConvexContains(PathShape *other, bool checkBounds)
{
    if (!other)
        return false;
    if (checkBounds && !GetBounds()->Contains(*other->GetBounds()))
        return false;
    const Matrix2 otherWorld = other->WorldTransform();
    QList<Point2> tested;
    tested.reserve(other->prims.size() * 2);
    for (const PRIM &prim : std::as_const(other->prims)) {
        const VERT &s = other->verts[prim.p0];
        const VERT &e = other->verts[prim.p1];
        tested.append(otherWorld.Map(s.Pos()));
        if (prim.T == PRIM_BEZIER) {
            tested.append(otherWorld.Map(s.Out()));
            tested.append(otherWorld.Map(e.In()));
        }
        tested.append(otherWorld.Map(e.Pos()));
    }

    const Matrix2 world = WorldTransform();
    QList<ContainSegment> edges;
    for (const PRIM &prim : std::as_const(prims)) {
        const VERT &s = verts[prim.p0];
        const VERT &e = verts[prim.p1];
        if (prim.T == PRIM_BEZIER) {
            const Point2 a = world.Map(s.Pos());
            const Point2 c0 = world.Map(s.Out());
            const Point2 c1 = world.Map(e.In());
            const Point2 b = world.Map(e.Pos());
            edges.append({ a, c0 });
            edges.append({ c0, c1 });
            edges.append({ c1, b });
        } else {
            edges.append({ world.Map(s.Pos()), world.Map(e.Pos()) });
        }
    }

    float sign = 0.0f;
    for (const Point2 &p : std::as_const(tested)) {
        for (const ContainSegment &edge : std::as_const(edges)) {
            const float side = (edge.b.x - edge.a.x) * (p.y - edge.a.y)
                - (edge.b.y - edge.a.y) * (p.x - edge.a.x);
            if (side == 0.0f)
                continue;
            if (sign == 0.0f)
                sign = side;
            else if ((side > 0.0f) != (sign > 0.0f))
                return false;
        }
    }
    return true;
}

bool PathShape::ConvexContains(const Point2 &p, bool checkBounds)
{
    if (checkBounds && !GetBounds()->Contains(p))
        return false;
    const Matrix2 world = WorldTransform();
    float sign = 0.0f;
    auto sideOf = [&](const Point2 &a, const Point2 &b) {
        const float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (side == 0.0f)
            return true;
        if (sign == 0.0f) {
            sign = side;
            return true;
        }
        return (side > 0.0f) == (sign > 0.0f);
    };
    for (const PRIM &prim : std::as_const(prims)) {
        const VERT &s = verts[prim.p0];
        const VERT &e = verts[prim.p1];
        const Point2 a = world.Map(s.Pos());
        const Point2 b = world.Map(e.Pos());
        if (prim.T == PRIM_BEZIER) {
            const Point2 c0 = world.Map(s.Out());
            const Point2 c1 = world.Map(e.In());
            if (!sideOf(a, c0) || !sideOf(c0, c1) || !sideOf(c1, b))
                return false;
        } else if (!sideOf(a, b)) {
            return false;
        }
    }
    return true;
}

bool PathShape::PrimFacesLeft(int prim)
{
    if (!IsClosed())
        return true;
    const Point2 a = verts[prims[prim].p0].Pos();
    const Point2 b = verts[prims[prim].p1].Pos();
    if (a.y == b.y)
        return false;
    return Contains(Point2((a.x + b.x) / 2.0f + FacingProbeNudgeMm, (a.y + b.y) / 2.0f), nullptr);
}

bool PathShape::PrimFacesRight(int prim)
{
    if (!IsClosed())
        return true;
    const Point2 a = verts[prims[prim].p0].Pos();
    const Point2 b = verts[prims[prim].p1].Pos();
    if (a.y == b.y)
        return false;
    return Contains(Point2((a.x + b.x) / 2.0f - FacingProbeNudgeMm, (a.y + b.y) / 2.0f), nullptr);
}

bool PathShape::PrimFacesDown(int prim)
{
    if (!IsClosed())
        return true;
    const Point2 a = verts[prims[prim].p0].Pos();
    const Point2 b = verts[prims[prim].p1].Pos();
    if (a.x == b.x)
        return false;
    return Contains(Point2((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f + FacingProbeNudgeMm), nullptr);
}

bool PathShape::PrimFacesUp(int prim)
{
    if (!IsClosed())
        return true;
    const Point2 a = verts[prims[prim].p0].Pos();
    const Point2 b = verts[prims[prim].p1].Pos();
    if (a.x == b.x)
        return false;
    return Contains(Point2((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f - FacingProbeNudgeMm), nullptr);
}

bool PathShape::Contains_simple(const Point2 &p)
{
    if (!GetBounds()->Contains(p))
        return false;
    return containCount(p, containStoredChords(*this, true)).IsCovered();
}

bool PathShape::Contains_simple(PathShape *other, bool verticesOnly)
{
    if (!other || prims.isEmpty())
        return false;
    const Rect2 otherBounds = *other->GetBounds();
    if (!GetBounds()->Contains(otherBounds))
        return false;

    const QList<ContainSegment> chords = containStoredChords(*this, true);
    const qsizetype probes = std::min<qsizetype>(4, other->verts.size());
    for (qsizetype i = 0; i < probes; ++i) {
        if (!containCount(other->verts[i].Pos(), chords).IsCovered())
            return false;
    }
    if (verticesOnly)
        return true;

    const QList<ContainSegment> theirs = containStoredChords(*other, false);
    for (const PRIM &prim : std::as_const(prims)) {
        const Point2 a = verts[prim.p0].Pos();
        const Point2 b = verts[prim.p1].Pos();
        const float top = otherBounds.y + otherBounds.h;
        const float right = otherBounds.x + otherBounds.w;
        if ((a.y > top && b.y > top) || (a.y < otherBounds.y && b.y < otherBounds.y)
            || (a.x > right && b.x > right) || (a.x < otherBounds.x && b.x < otherBounds.x))
            continue;
        for (const ContainSegment &o : theirs) {
            if (containBeyondBox(a, b, o.a, o.b))
                continue;
            Point2 meet;
            if (SegmentsIntersect(a, b, o.a, o.b, meet) && containFarFromEnds(meet, a, b)
                && containFarFromEnds(meet, o.a, o.b))
                return false;
        }
    }
    return true;
}

bool PathShape::Intersects_simple(PathShape *other)
{
    if (!other || !GetBounds()->Intersects(*other->GetBounds()))
        return false;
    const QList<ContainSegment> theirs = containStoredChords(*other, false);
    for (const PRIM &prim : std::as_const(prims)) {
        const Point2 a = verts[prim.p0].Pos();
        const Point2 b = verts[prim.p1].Pos();
        for (const ContainSegment &o : theirs) {
            if (containBeyondBox(a, b, o.a, o.b))
                continue;
            Point2 meet;
            if (SegmentsIntersect(a, b, o.a, o.b, meet) && containFarFromEnds(meet, a, b)
                && containFarFromEnds(meet, o.a, o.b))
                return true;
        }
    }
    return false;
}
