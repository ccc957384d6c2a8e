// V-carve and centre-line walks of MedialWalker: each runs once round a
// cycle of next links, recording the inscribed radius per point.
#include "geometry/MedialWalker.h"

#include "core/GeometryTolerances.h"

#include <algorithm>

void MedialWalker::BuildVCarve(double maxRadius, double tol, QList<ISLAND> &out, bool &clamped)
{
    clamped = false;
    WalkStarts(-1.0, [&] {
        ISLAND island;
        BuildVCarve_internal(maxRadius, tol, island, clamped);
        if (!island.points.isEmpty()) {
            island.OptimizeVCarve(0.5 * tol);
            out.append(island);
        }
    });
}

void MedialWalker::BuildVCarve_internal(double maxRadius, double tol, ISLAND &island, bool &clamped)
{
    if (current < 0 || !axis || current >= axis->steps.size() || IsVisited(current))
        return;
    const int limit = StepLimit();
    const double M = maxRadius;
    const auto append = [&](const DPoint2 &p, double value) {
        island.points.append(p);
        island.values.append(float(value));
    };

    int s = current;
    {
        const Step &step = axis->steps[s];
        const double rA = Radius(step.startVertex);
        if (M > 0.0 && rA > M) {
            append(ComputeOffsetPoint(s, 0.0, M), M);
            clamped = true;
        } else {
            append(Pos(step.startVertex), rA);
        }
    }
    for (int processed = 0;;) {
        const Step &step = axis->steps[s];
        const Segment2D &e = axis->edges[step.edge];
        const double rA = Radius(step.startVertex);
        const double rB = Radius(step.endVertex);
        if (M <= 0.0) {
            PARA_PTS pts;
            if (e.kind == 2) {
                SubdivideNonLinear(s, tol, pts);
            } else if (e.kind == 3 && e.site0 >= 0 && e.site0 < axis->sites.size()) {
                const SiteSegment &site = axis->sites[e.site0];
                SubdivideParabola(e, site.a, site.b, ParabolaPoint(s, 0.0), ParabolaPoint(s, 1.0),
                                  step.startVertex == e.vertex0, 0.0, 1.0, pts, tol);
            }
            for (qsizetype i = 0; i < pts.points.size(); ++i)
                append(pts.points[i], pts.radii[i]);
            append(Pos(step.endVertex), rB);
        } else {
            CrossingInfo crossings[MaxCrossings];
            const int c = FindAllCrossings(s, M, crossings);
            if (c > 0) {
                bool above = rA > M;
                double p = 0.0;
                const auto emitPart = [&](double from, double to) {
                    if (to - from <= MedialZeroT)
                        return;
                    if (above) {
                        EmitClampedArc(s, from, to, M, tol, island);
                        clamped = true;
                    } else {
                        EmitRawArc(s, from, to, tol, island, true);
                    }
                };
                for (int i = 0; i < c; ++i) {
                    emitPart(p, crossings[i].t);
                    append(crossings[i].point, M);
                    above = crossings[i].rising;
                    p = crossings[i].t;
                }
                emitPart(p, 1.0);
                if (rB > M)
                    append(ComputeOffsetPoint(s, 1.0, M), M);
                else
                    append(Pos(step.endVertex), rB);
            } else if (M < rA && M < rB) {
                EmitClampedArc(s, 0.0, 1.0, M, tol, island);
                append(ComputeOffsetPoint(s, 1.0, M), M);
                clamped = true;
            } else {
                EmitRawArc(s, 0.0, 1.0, tol, island, true);
                append(Pos(step.endVertex), rB);
            }
        }
        MarkVisited(s);
        ++processed;
        s = step.next;
        if (processed >= limit || s == current || s < 0 || IsVisited(s))
            break;
    }
}

void MedialWalker::BuildCenterline(double tol, QList<ISLAND> &out)
{
    WalkStarts(-1.0, [&] {
        ISLAND island;
        BuildCenterline_internal(tol, island);
        if (!island.points.isEmpty())
            out.append(island);
    });
}

void MedialWalker::BuildCenterline(double tol, QList<ISLAND> &out, QList<QList<int>> &edgeLists)
{
    WalkStarts(-1.0, [&] {
        ISLAND island;
        QList<int> edges;
        BuildCenterline_internal(tol, island, edges);
        if (!island.points.isEmpty()) {
            out.append(island);
            edgeLists.append(edges);
        }
    });
}

namespace {

// The centre-line cycle shared by both forms; `edges` may be null.
void vcarveCentreline(MedialWalker &walker, double parabolaTol, MedialWalker::ISLAND &island,
                      QList<int> *edges)
{
    const MedialAxis &axis = *walker.axis;
    const int start = walker.current;
    const int limit = 2 * int(axis.steps.size()) + 1;
    const auto append = [&](const DPoint2 &p, double value, int edge) {
        island.points.append(p);
        island.values.append(float(value));
        if (edges)
            edges->append(edge);
    };
    {
        const Step &first = axis.steps[start];
        append(axis.vertices[first.startVertex].pos, axis.vertices[first.startVertex].radius,
               first.edge);
    }
    int s = start;
    for (int processed = 0;;) {
        const Step &step = axis.steps[s];
        const Segment2D &e = axis.edges[step.edge];
        if (e.kind == 3 && e.site0 >= 0 && e.site0 < axis.sites.size()) {
            const SiteSegment &site = axis.sites[e.site0];
            const bool forward = step.startVertex == e.vertex0;
            MedialWalker::PARA_PTS pts;
            walker.SubdivideParabola(e, site.a, site.b, evalParabolicArc(e, forward ? 0.0 : 1.0),
                                     evalParabolicArc(e, forward ? 1.0 : 0.0), forward, 0.0, 1.0,
                                     pts, parabolaTol);
            for (qsizetype i = 0; i < pts.points.size(); ++i)
                append(pts.points[i], pts.radii[i], step.edge);
        }
        append(axis.vertices[step.endVertex].pos, axis.vertices[step.endVertex].radius, step.edge);
        walker.axis->steps[s].visitStamp = walker.passStamp;
        ++processed;
        s = step.next;
        if (processed >= limit || s == start || s < 0
            || axis.steps[s].visitStamp >= walker.passStamp)
            break;
    }
}

} // namespace

void MedialWalker::BuildCenterline_internal(double tol, ISLAND &island)
{
    if (current < 0 || !axis || current >= axis->steps.size() || IsVisited(current))
        return;
    vcarveCentreline(*this, tol, island, nullptr);
}

void MedialWalker::BuildCenterline_internal(double, ISLAND &island, QList<int> &edges)
{
    if (current < 0 || !axis || current >= axis->steps.size() || IsVisited(current))
        return;
    vcarveCentreline(*this, MedialParabolaToleranceMm, island, &edges);
}
