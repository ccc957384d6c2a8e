// What the design view asks of a path: does a click or a rubber band touch
// it, which primitive is nearest, and which snap points lie near the cursor.

#include "PathShape.h"

#include "shapes/OutputTolerance.h"
#include "core/GeometryTolerances.h"
#include "shapes/UISnap.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

namespace {

bool hitTestWithin(const Point2 &p, const Point2 &candidate, float toleranceSquared)
{
    return (candidate - p).LengthSquared() < toleranceSquared;
}

// The box spanned by the given points.
Rect2 hitTestBox(const Point2 *points, int count)
{
    Rect2 box(points[0]);
    for (int i = 1; i < count; ++i)
        box.Include(points[i]);
    return box;
}

void hitTestAddSnap(QList<UISnap> &snaps, const Point2 &pos, int type, int index, Shape *shape)
{
    UISnap snap;
    snap.pos = pos;
    snap.type = type;
    snap.index = index;
    snap.shape = shape;
    snap.distance = UISnapUnmeasuredDistance;
    snaps.append(snap);
}

} // namespace

bool PathShape::PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                            bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    if (!GetBounds()->Contains(point, tolerance))
        return false;
    const Matrix2 world = WorldTransform();
    Point2 pts[4];
    for (const PRIM &prim : std::as_const(prims)) {
        bool isHit = false;
        if (prim.T == PRIM_BEZIER) {
            MappedPrim(prim, world, pts);
            isHit = PointIntersectsCurve(point, pts, tolerance, 0);
        } else if (prim.T == PRIM_LINE) {
            isHit = DistanceFromSegment(point, world.Map(verts[prim.p0].Pos()),
                                        world.Map(verts[prim.p1].Pos()))
                < tolerance;
        }
        if (isHit) {
            if (hit)
                *hit = this;
            return true;
        }
    }
    return false;
}

bool PathShape::PathCrosses(const Rect2 &rect, bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    const Matrix2 world = WorldTransform();
    for (const VERT &v : std::as_const(verts)) {
        if (rect.Contains(world.Map(v.Pos())))
            return true;
    }
    const float tolerance = OutputToleranceMm();
    QList<Point2> flat;
    Point2 pts[4];
    for (const PRIM &prim : std::as_const(prims)) {
        if (prim.T == PRIM_LINE) {
            if (SegmentIntersectsRect(world.Map(verts[prim.p0].Pos()),
                                      world.Map(verts[prim.p1].Pos()), rect))
                return true;
        } else if (prim.T == PRIM_BEZIER) {
            MappedPrim(prim, world, pts);
            // The curve stays inside its control polygon's box: flatten only
            // when that box reaches the rectangle.
            if (!hitTestBox(pts, 4).Intersects(rect))
                continue;
            flat.clear();
            SubdivideBezier(pts[0], pts[1], pts[2], pts[3], tolerance, flat);
            for (qsizetype i = 1; i < flat.size(); ++i) {
                if (SegmentIntersectsRect(flat[i - 1], flat[i], rect))
                    return true;
            }
        }
    }
    return false;
}

void PathShape::GetSnapsNear(const Point2 &point, float tolerance, QList<UISnap> &snaps, int mask)
{
    if ((mask & SnapMask::SkipLocked) && HasFlag(ShapeFlag::locked))
        return;
    UpdateBounds();
    if (!controlBounds.Contains(point, tolerance))
        return;
    const float toleranceSquared = tolerance * tolerance;

    if (!(mask & SnapMask::NoCenter)) {
        const Point2 centre = bounds.GetCenter();
        if (hitTestWithin(point, centre, toleranceSquared))
            hitTestAddSnap(snaps, centre, SNAP_CENTER, -1, nullptr);
    }

    const Matrix2 world = WorldTransform();
    if (!(mask & SnapMask::NoNodes)) {
        for (int i = 0; i < verts.size(); ++i) {
            const Point2 p = world.Map(verts[i].Pos());
            if (hitTestWithin(point, p, toleranceSquared))
                hitTestAddSnap(snaps, p, SNAP_NODE, i, this);
        }
    }

    Point2 pts[4];
    for (int i = 0; i < prims.size(); ++i) {
        const PRIM &prim = prims[i];
        if (prim.T == PRIM_BEZIER) {
            MappedPrim(prim, world, pts);
            if (!hitTestBox(pts, 4).Contains(point, tolerance))
                continue;
            if (!(mask & SnapMask::NoMidpoints)) {
                const Point2 middle = GetPointOnBezier(pts[0], pts[1], pts[2], pts[3], 0.5f);
                if (hitTestWithin(point, middle, toleranceSquared))
                    hitTestAddSnap(snaps, middle, SNAP_MIDPOINT, i, this);
            }
            if (!(mask & SnapMask::NoPointsOnPath)) {
                float t = 0.0f;
                const float distance
                    = BestDistanceFromBezier(point, pts[0], pts[1], pts[2], pts[3], t);
                if (t >= 0.0f && t <= 1.0f && distance < tolerance) {
                    hitTestAddSnap(snaps, GetPointOnBezier(pts[0], pts[1], pts[2], pts[3], t),
                                   SNAP_ON_PATH, i, this);
                }
            }
            if (!(mask & SnapMask::NoControlPoints)) {
                if (hitTestWithin(point, pts[1], toleranceSquared))
                    hitTestAddSnap(snaps, pts[1], SNAP_CTRL_OUT, prim.p0, this);
                if (hitTestWithin(point, pts[2], toleranceSquared))
                    hitTestAddSnap(snaps, pts[2], SNAP_CTRL_IN, prim.p1, this);
            }
        } else if (prim.T == PRIM_LINE) {
            if (mask & (SnapMask::NoPointsOnPath | SnapMask::NoMidpoints))
                continue;
            const Point2 a = world.Map(verts[prim.p0].Pos());
            const Point2 b = world.Map(verts[prim.p1].Pos());
            if (!Rect2(a, b).Contains(point, tolerance))
                continue;
            const Point2 middle = (a + b) * 0.5f;
            if (hitTestWithin(point, middle, toleranceSquared))
                hitTestAddSnap(snaps, middle, SNAP_MIDPOINT, i, this);
            float t = 0.0f;
            const float distance = DistanceFromLine(point, a, b, t);
            if (t >= 0.0f && t <= 1.0f && distance < tolerance)
                hitTestAddSnap(snaps, GetPointOnLine(a, b, t), SNAP_ON_PATH, i, this);
        }
    }
}

int PathShape::GetClosestPrimIndex(const Point2 &point)
{
    const Matrix2 world = WorldTransform();
    float best = NearestSearchStartDistanceMm;
    int bestIndex = 0;
    for (int i = 0; i < prims.size(); ++i) {
        const float distance = (world.Map(verts[prims[i].p0].Pos()) - point).Length();
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    return bestIndex;
}
