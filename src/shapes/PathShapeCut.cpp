// Cutting a path with a closed cutter into the part inside and the part
// outside it (the shape cutter and the eraser).

#include "PathShape.h"

#include "core/GeometryTolerances.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A cutter primitive in world coordinates with its box.
struct CutWorldPrim {
    Point2 pts[4];
    Rect2 box;
    bool bezier = false;
};

QList<CutWorldPrim> cutWorldPrims(const PathShape &path, const Matrix2 &world)
{
    QList<CutWorldPrim> out;
    out.reserve(path.prims.size());
    for (const PRIM &prim : std::as_const(path.prims)) {
        CutWorldPrim w;
        const VERT &s = path.verts[prim.p0];
        const VERT &e = path.verts[prim.p1];
        w.bezier = prim.T == PRIM_BEZIER;
        w.pts[0] = world.Map(s.Pos());
        w.pts[1] = world.Map(s.Out());
        w.pts[2] = world.Map(e.In());
        w.pts[3] = world.Map(e.Pos());
        w.box = Rect2(w.pts[0], w.pts[3]);
        if (w.bezier) {
            w.box.Include(w.pts[1]);
            w.box.Include(w.pts[2]);
        }
        out.append(w);
    }
    return out;
}

// Index of the piece's start vertex in target: its last vertex when that lies
// at the same position, else a copy of start appended.
int cutStartAt(PathShape &target, const VERT &start)
{
    if (!target.verts.isEmpty() && target.verts.last().Pos() == start.Pos())
        return int(target.verts.size()) - 1;
    target.verts.append(start);
    return int(target.verts.size()) - 1;
}

// A vertex made at a split: plain corner with zero control points.
VERT cutSplitVertex(const Point2 &p)
{
    VERT v(p, Point2(0.0f, 0.0f), Point2(0.0f, 0.0f));
    return v;
}

} // namespace

bool PathShape::CutWith(PathShape *cutter, PathShape *&inside, PathShape *&outside)
{
    inside = nullptr;
    outside = nullptr;
    if (verts.isEmpty() || prims.isEmpty())
        return false;
    if (!cutter || cutter->prims.isEmpty()) {
        outside = this;
        return false;
    }
    const Rect2 cutterBounds = *cutter->GetBounds();
    if (!cutterBounds.Intersects(*GetBounds())) {
        outside = this;
        return false;
    }

    const Matrix2 world = WorldTransform();
    const QList<CutWorldPrim> blades = cutWorldPrims(*cutter, cutter->WorldTransform());
    auto in = std::make_unique<PathShape>();
    auto out = std::make_unique<PathShape>();
    in->BaseCopy(this);
    out->BaseCopy(this);

    auto appendWhole = [this](PathShape &target, const PRIM &prim) {
        const VERT &start = verts[prim.p0];
        int s;
        if (!target.verts.isEmpty() && target.verts.last() == start) {
            s = int(target.verts.size()) - 1;
        } else {
            target.verts.append(start);
            s = int(target.verts.size()) - 1;
        }
        target.verts.append(verts[prim.p1]);
        target.prims.append(PRIM(prim.T, s, int(target.verts.size()) - 1));
    };

    int previousEnd = -1;
    bool carryInside = false;
    bool carryOnEdge = false;
    QList<float> params;
    QList<Point2> hitPoints;
    QList<float> hitParams;
    for (const PRIM &prim : std::as_const(prims)) {
        const bool bezier = prim.T == PRIM_BEZIER;
        Point2 pts[4];
        MappedPrim(prim, world, pts);
        Rect2 box(pts[0], pts[3]);
        if (bezier) {
            box.Include(pts[1]);
            box.Include(pts[2]);
        }

        if (!box.Intersects(cutterBounds)) {
            appendWhole(*out, prim);
            carryInside = false;
            carryOnEdge = false;
            previousEnd = prim.p1;
            continue;
        }

        bool startInside = carryInside;
        bool startOnEdge = carryOnEdge;
        if (prim.p0 != previousEnd)
            startInside = cutter->Contains(pts[0], &startOnEdge);
        bool endOnEdge = false;
        const bool endInside = cutter->Contains(pts[3], &endOnEdge);
        previousEnd = prim.p1;
        carryInside = endInside;
        carryOnEdge = endOnEdge;

        // Crossings with every cutter primitive, as parameters along this one.
        params.clear();
        for (const CutWorldPrim &blade : blades) {
            if (!blade.box.Intersects(box))
                continue;
            hitPoints.clear();
            hitParams.clear();
            if (!blade.bezier && !bezier) {
                Point2 meet;
                float along = 0.0f;
                float ours = 0.0f;
                if (SegmentsIntersect(blade.pts[0], blade.pts[3], pts[0], pts[3], meet, along,
                                      ours))
                    params.append(ours);
            } else if (!blade.bezier) {
                LineIntersectsBezier(blade.pts[0], blade.pts[3], pts, hitPoints, hitParams);
                params.append(hitParams);
            } else if (bezier) {
                BezierCurvesIntersect(pts, blade.pts, CutBezierPairToleranceMm, hitPoints,
                                      hitParams, 0.0f, 1.0f);
                params.append(hitParams);
            } else {
                LineIntersectsBezier(pts[0], pts[3], blade.pts, hitPoints, hitParams);
                for (const Point2 &hit : std::as_const(hitPoints)) {
                    float t = 0.0f;
                    DistanceFromLine(hit, pts[0], pts[3], t);
                    params.append(t);
                }
            }
        }

        // Clean: sorted, near-duplicates merged, crossings at the ends dropped.
        bool touchesAtEndsOnly = false;
        params.removeIf([](float t) { return !std::isfinite(t); });
        std::stable_sort(params.begin(), params.end());
        if (params.size() == 2 && bezier && params[0] <= CutEndTouchLowT
            && params[1] >= CutEndTouchHighT) {
            touchesAtEndsOnly = true;
            params.clear();
        } else {
            for (qsizetype i = params.size() - 1; i >= 1; --i) {
                if (params[i] - params[i - 1] <= CutParameterMergeT)
                    params.removeAt(i);
            }
            params.removeIf(
                [](float t) { return t <= CutParameterLowT || t >= CutParameterHighT; });
        }

        // The side of a stretch: read from an end that lies clear of the
        // outline, otherwise probed at its middle (a point on the outline
        // counts as inside, as the cutter's Contains says).
        auto probe = [&](float t) {
            const Point2 p = bezier ? GetPointOnBezier(pts[0], pts[1], pts[2], pts[3], t)
                                    : GetPointOnLine(pts[0], pts[3], t);
            return cutter->Contains(p, nullptr);
        };

        if (params.isEmpty()) {
            bool side;
            if (!touchesAtEndsOnly && !startOnEdge && !endOnEdge && startInside == endInside)
                side = startInside;
            else
                side = probe(0.5f);
            appendWhole(side ? *in : *out, prim);
            continue;
        }

        // Each stretch between crossings is classified on its own, so a
        // crossing that only touches the cutter (a vertex on the path, a
        // tangent) does not flip the sides of what follows.
        const qsizetype k = params.size();
        QList<bool> sides;
        sides.reserve(k + 1);
        for (qsizetype j = 0; j <= k; ++j) {
            const float from = j == 0 ? 0.0f : params[j - 1];
            const float to = j == k ? 1.0f : params[j];
            if (j == 0 && !startOnEdge)
                sides.append(startInside);
            else if (j == k && !endOnEdge)
                sides.append(endInside);
            else
                sides.append(probe(0.5f * (from + to)));
        }
        QList<float> cuts;
        QList<bool> pieceSides { sides[0] };
        for (qsizetype j = 0; j < k; ++j) {
            if (sides[j + 1] != pieceSides.last()) {
                cuts.append(params[j]);
                pieceSides.append(sides[j + 1]);
            }
        }
        if (cuts.isEmpty()) {
            appendWhole(pieceSides[0] ? *in : *out, prim);
            continue;
        }

        // Split in this path's own coordinates: the parameters of an affine
        // image are those of the original.
        VERT runStart = verts[prim.p0];
        VERT runEnd = verts[prim.p1];
        const Point2 lineStart = verts[prim.p0].Pos();
        const Point2 lineEnd = verts[prim.p1].Pos();
        float previous = 0.0f;
        for (qsizetype j = 0; j < cuts.size(); ++j) {
            PathShape &target = pieceSides[j] ? *in : *out;
            const float t = cuts[j];
            if (!bezier) {
                const int s = cutStartAt(target, runStart);
                const VERT split = cutSplitVertex(GetPointOnLine(lineStart, lineEnd, t));
                target.verts.append(split);
                target.prims.append(PRIM(PRIM_LINE, s, int(target.verts.size()) - 1));
                runStart = split;
            } else {
                const float u = (t - previous) / (1.0f - previous);
                const Point2 curve[4]
                    = { runStart.Pos(), runStart.Out(), runEnd.In(), runEnd.Pos() };
                Point2 halves[7];
                SplitBezierCurve(curve, u, halves);
                int s;
                if (!target.verts.isEmpty() && target.verts.last().Pos() == halves[0]) {
                    s = int(target.verts.size()) - 1;
                    target.verts.last().SetOut(halves[1]);
                } else {
                    VERT start = runStart;
                    start.SetOut(halves[1]);
                    target.verts.append(start);
                    s = int(target.verts.size()) - 1;
                }
                VERT split = cutSplitVertex(halves[3]);
                split.SetIn(halves[2]);
                target.verts.append(split);
                target.prims.append(PRIM(PRIM_BEZIER, s, int(target.verts.size()) - 1));
                runStart = split;
                runStart.SetOut(halves[4]);
                runEnd.SetIn(halves[5]);
                runEnd.SetPos(halves[6]);
            }
            previous = t;
        }
        PathShape &last = pieceSides.last() ? *in : *out;
        if (!bezier) {
            const int s = cutStartAt(last, runStart);
            last.verts.append(verts[prim.p1]);
            last.prims.append(PRIM(PRIM_LINE, s, int(last.verts.size()) - 1));
        } else {
            int s;
            if (!last.verts.isEmpty() && last.verts.last().Pos() == runStart.Pos()) {
                s = int(last.verts.size()) - 1;
                last.verts.last().SetOut(runStart.Out());
            } else {
                last.verts.append(runStart);
                s = int(last.verts.size()) - 1;
            }
            VERT end = cutSplitVertex(runEnd.Pos());
            end.SetIn(runEnd.In());
            last.verts.append(end);
            last.prims.append(PRIM(PRIM_BEZIER, s, int(last.verts.size()) - 1));
        }
    }

    if (in->prims.isEmpty()) {
        outside = this;
        return false;
    }
    if (out->prims.isEmpty()) {
        inside = this;
        return false;
    }
    // BaseCopy carried the uncut path's bounds over; the pieces are smaller.
    constexpr uint32_t stale = ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty
        | ShapeFlag::closedDirty | ShapeFlag::sealedDirty;
    in->SetFlags(stale);
    out->SetFlags(stale);
    inside = in.release();
    outside = out.release();
    return true;
}
