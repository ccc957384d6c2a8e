#include "geometry/MedialWalker.h"

#include "core/LineGeometry.h"
#include "core/GeometryTolerances.h"

#include <algorithm>
#include <cmath>

namespace {

// Parabola halving deeper than this only follows degenerate input.
constexpr int WalkMaxParabolaDepth = 30;
constexpr int WalkMaxNonLinearDepth = 7;
// Single-precision pi, as the arc sweeps are normalised with it.
constexpr double WalkPiF = 3.1415927410125732;
constexpr double WalkTwoPiF = 6.2831854820251465;

double walkTolerance(double tol)
{
    return std::isfinite(tol) && tol > MedialMinChordToleranceMm ? tol : MedialMinChordToleranceMm;
}

double walkTheta(double R, double tol)
{
    if (!(R > 0.0))
        return 0.0;
    return 2.0 * std::acos(std::clamp((R - tol) / R, -1.0, 1.0));
}

bool walkContactsCoincide(const DPoint2 &a, const DPoint2 &b)
{
    return float((a - b).LengthSquared()) < MedialSameContactSquaredMm2;
}

} // namespace

// --- ISLAND -------------------------------------------------------------------

void MedialWalker::ISLAND::AppendOffsetPt(const DPoint2 &p)
{
    if (!points.isEmpty()
        && float((p - points.last()).LengthSquared()) < MedialSameOffsetPointSquaredMm2)
        return;
    points.append(p);
}

void MedialWalker::ISLAND::CalcBounds()
{
    bounds = DRect2(points.isEmpty() ? DPoint2() : points.first());
    for (const DPoint2 &p : std::as_const(points))
        bounds.Include(p);
}

namespace {

// The anchor search shared by both reductions: `fails(j, k, m)` tells
// whether intermediate point j leaves the chord k..m.
template<typename Fails> QList<int> walkReduce(const QList<DPoint2> &p, double tol, Fails fails)
{
    Q_UNUSED(tol);
    const qsizetype n = p.size();
    QList<bool> retain(n, false);
    retain[0] = true;
    retain[n - 1] = true;
    for (qsizetype i = 1; i + 1 < n; ++i)
        if ((p[i + 1] - p[i]).Dot(p[i] - p[i - 1]) < 0.0)
            retain[i] = true;
    qsizetype k = 0;
    while (k < n - 1) {
        qsizetype l = k + 1;
        while (l < n - 1 && !retain[l])
            ++l;
        if (l == k + 1) {
            k = l;
            continue;
        }
        bool moved = false;
        for (qsizetype m = k + 2; m <= l && !moved; ++m) {
            if (p[k] == p[m])
                continue;
            for (qsizetype j = k + 1; j < m; ++j) {
                if (fails(j, k, m)) {
                    retain[m - 1] = true;
                    k = m - 1;
                    moved = true;
                    break;
                }
            }
        }
        if (!moved)
            k = l;
    }
    QList<int> kept;
    for (qsizetype i = 0; i < n; ++i)
        if (retain[i])
            kept.append(int(i));
    return kept;
}

} // namespace

void MedialWalker::ISLAND::OptimizePath(double tol)
{
    if (points.size() <= 2)
        return;
    const QList<DPoint2> &p = points;
    const QList<int> kept = walkReduce(p, tol, [&](qsizetype j, qsizetype k, qsizetype m) {
        return DistanceFromSegment(p[j], p[k], p[m]) >= tol;
    });
    QList<DPoint2> reduced;
    reduced.reserve(kept.size());
    for (int i : kept)
        reduced.append(points[i]);
    points = reduced;
}

void MedialWalker::ISLAND::OptimizeVCarve(double tol)
{
    if (points.size() <= 2)
        return;
    const QList<DPoint2> &p = points;
    const bool haveValues = values.size() >= points.size();
    const QList<int> kept = walkReduce(p, tol, [&](qsizetype j, qsizetype k, qsizetype m) {
        if (DistanceFromSegment(p[j], p[k], p[m]) >= tol)
            return true;
        if (!haveValues)
            return false;
        const double u = NearestTFromSegment(p[j], p[k], p[m]);
        const double span = double(float(values[m] - values[k]));
        return std::fabs(double(values[j]) - (double(values[k]) + u * span)) >= tol;
    });
    QList<DPoint2> reducedPoints;
    QList<float> reducedValues;
    for (int i : kept) {
        reducedPoints.append(points[i]);
        if (haveValues)
            reducedValues.append(values[i]);
    }
    points = reducedPoints;
    if (haveValues)
        values = reducedValues;
}

// --- Life cycle -----------------------------------------------------------------

void MedialWalker::Init(MedialAxis &medialAxis)
{
    axis = &medialAxis;
    current = -1;
    walkStart = -1;
    startStack.clear();
    for (Step &s : axis->steps)
        s.visitStamp = 0;
    passStamp = 1;
    scanPos = 0;
    doneEdges.clear();
}

void MedialWalker::ResetVisits()
{
    if (!axis)
        return;
    for (Step &s : axis->steps)
        s.visitStamp = 0;
    passStamp = 1;
}

void MedialWalker::Start()
{
    startStack.clear();
    ++passStamp;
    scanPos = 0;
}

bool MedialWalker::IsVisited(int s) const { return axis->steps[s].visitStamp >= passStamp; }

void MedialWalker::MarkVisited(int s) { axis->steps[s].visitStamp = passStamp; }

double MedialWalker::Radius(int v) const
{
    return v >= 0 && v < axis->vertices.size() ? axis->vertices[v].radius : 0.0;
}

DPoint2 MedialWalker::Pos(int v) const
{
    return v >= 0 && v < axis->vertices.size() ? axis->vertices[v].pos : DPoint2();
}

bool MedialWalker::IsBoundaryLeaf(int v) const
{
    return v >= 0 && v < axis->vertices.size() && axis->vertices[v].edges.size() == 1
        && axis->vertices[v].radius < MedialZeroMm;
}

// --- Queries on one step -----------------------------------------------------------

bool MedialWalker::StepStartWithinOffset(int s, double R) const
{
    return s >= 0 && R < Radius(axis->steps[s].startVertex);
}

bool MedialWalker::StepEndWithinOffset(int s, double R) const
{
    return s >= 0 && R < Radius(axis->steps[s].endVertex);
}

bool MedialWalker::StepOutsideOffset(int s, double R) const
{
    if (StepStartWithinOffset(s, R) || StepEndWithinOffset(s, R))
        return false;
    const Step &step = axis->steps[s];
    if (step.edge >= 0 && axis->edges[step.edge].kind == 3) {
        PARA_PTS pts;
        return !FindParabolaCrossingPoints(s, R, pts);
    }
    return true;
}

bool MedialWalker::FindParabolaCrossingPoints(int s, double R, PARA_PTS &pts) const
{
    const Step &step = axis->steps[s];
    const double t = step.FindCrossingT(*axis, R);
    if (t == -1.0)
        return false;
    pts.crossPoints.append(step.Midpoint(*axis, t));
    pts.crossParams.append(t);
    return true;
}

DPoint2 MedialWalker::StepMidpoint(int s, double t) const
{
    const Step &step = axis->steps[s];
    if (step.edge >= 0 && axis->edges[step.edge].kind == 3)
        return ParabolaPoint(s, t);
    const DPoint2 a = Pos(step.startVertex);
    return a + (Pos(step.endVertex) - a) * t;
}

DPoint2 MedialWalker::ParabolaPoint(int s, double t) const
{
    const Step &step = axis->steps[s];
    const Segment2D &e = axis->edges[step.edge];
    return evalParabolicArc(e, step.startVertex == e.vertex0 ? t : 1.0 - t);
}

double MedialWalker::StepMidRadius(int s, double t) const
{
    const Step &step = axis->steps[s];
    const double rA = Radius(step.startVertex);
    return rA + t * (Radius(step.endVertex) - rA);
}

DPoint2 MedialWalker::RightSideContact(int s, Step::JUNCT j) const
{
    return axis->steps[s].CachedContact(*axis, j);
}

DPoint2 MedialWalker::RightSideContact(int s, const DPoint2 &P) const
{
    return axis->steps[s].RightSideContact(*axis, P);
}

double MedialWalker::FindCrossingT(int s, double R) const
{
    const Step &step = axis->steps[s];
    const double rA = Radius(step.startVertex);
    const double rB = Radius(step.endVertex);
    if (std::fabs(rB - rA) < MedialZeroMm)
        return 0.5;
    return std::clamp((R - rA) / (rB - rA), 0.0, 1.0);
}

bool MedialWalker::FindCrossingPoint(int s, double R, DPoint2 &out) const
{
    out = StepMidpoint(s, FindCrossingT(s, R));
    return true;
}

int MedialWalker::FindNextUnvisitedIsland(double R)
{
    if (!axis)
        return -1;
    const int count = int(axis->steps.size());
    for (int s = scanPos; s < count; ++s) {
        const Step &step = axis->steps[s];
        if (!IsVisited(s) && step.next >= 0 && R < Radius(step.endVertex)) {
            scanPos = s + 1;
            return s;
        }
    }
    scanPos = count;
    return -1;
}

int MedialWalker::FindAllCrossings(int s, double R, CrossingInfo *info) const
{
    const Step &step = axis->steps[s];
    if (step.edge < 0)
        return 0;
    const Segment2D &e = axis->edges[step.edge];
    int count = 0;
    if (e.kind == 1) {
        const double rA = Radius(step.startVertex);
        const double rB = Radius(step.endVertex);
        if ((R < rA) == (R < rB) || std::fabs(rB - rA) < MedialZeroMm)
            return 0;
        const double t = std::clamp((R - rA) / (rB - rA), 0.0, 1.0);
        info[0].t = t;
        info[0].point = StepMidpoint(s, t);
        info[0].rising = R < rB;
        return 1;
    }
    if (e.kind == 2) {
        if (step.startVertex < 0 || step.endVertex < 0)
            return 0;
        const DPoint2 A = Pos(step.startVertex);
        const DPoint2 B = Pos(step.endVertex);
        const DPoint2 C = step.RightSideContact(*axis, A);
        const DPoint2 d = B - A;
        const double a = d.LengthSquared();
        if (a < MedialZeroMm)
            return 0;
        const double b = 2.0 * d.Dot(A - C);
        const double c = (A - C).LengthSquared() - R * R;
        const double disc = b * b - 4.0 * a * c;
        if (disc < 0.0)
            return 0;
        const double root = std::sqrt(disc);
        for (double t : { (-b - root) / (2.0 * a), (-b + root) / (2.0 * a) }) {
            if (t < MedialRootLowT || t > MedialRootHighT || count >= MaxCrossings)
                continue;
            t = std::clamp(t, 0.0, 1.0);
            info[count].t = t;
            info[count].point = A + d * t;
            info[count].rising = step.MidRadius(*axis, std::min(t + 0.001, 1.0)) > R;
            ++count;
        }
    } else if (e.kind == 3) {
        PARA_PTS pts;
        if (FindParabolaCrossingPoints(s, R, pts)) {
            const double t = pts.crossParams.first();
            info[0].t = t;
            info[0].point = pts.crossPoints.first();
            info[0].rising = step.MidRadius(*axis, std::min(t + 0.005, 1.0)) > R;
            count = 1;
        }
    }
    if (count == 2 && info[1].t < info[0].t)
        std::swap(info[0], info[1]);
    return count;
}

DPoint2 MedialWalker::ComputeOffsetPoint(int s, const DPoint2 &P, double r, double D) const
{
    if (r < MedialZeroMm)
        return P;
    const DPoint2 C = RightSideContact(s, P);
    return C + (P - C) * (D / r);
}

DPoint2 MedialWalker::ComputeOffsetPoint(int s, double t, double D) const
{
    const Step &step = axis->steps[s];
    const DPoint2 P = StepMidpoint(s, t);
    double r = 0.0;
    const Segment2D &e = axis->edges[step.edge];
    if (e.kind == 1) {
        r = StepMidRadius(s, t);
    } else if (e.site0 >= 0 && e.site0 < axis->sites.size()) {
        r = DistanceFromSegment(P, axis->sites[e.site0].a, axis->sites[e.site0].b);
    }
    return ComputeOffsetPoint(s, P, r, D);
}

// --- Sampling ----------------------------------------------------------------------

namespace {

void walkSubdivideParabola(const Segment2D &edge, const DPoint2 &siteA, const DPoint2 &siteB,
                           const DPoint2 &P0, const DPoint2 &P1, bool forward, double t0, double t1,
                           MedialWalker::PARA_PTS &pts, double tol, int depth)
{
    const double tm = 0.5 * (t0 + t1);
    const DPoint2 Pm = evalParabolicArc(edge, forward ? tm : 1.0 - tm);
    const double rm = DistanceFromSegment(Pm, siteA, siteB);
    const bool split = depth < WalkMaxParabolaDepth && DistanceFromLine(Pm, P0, P1) > tol;
    if (split)
        walkSubdivideParabola(edge, siteA, siteB, P0, Pm, forward, t0, tm, pts, tol, depth + 1);
    pts.points.append(Pm);
    pts.radii.append(rm);
    pts.params.append(tm);
    if (split)
        walkSubdivideParabola(edge, siteA, siteB, Pm, P1, forward, tm, t1, pts, tol, depth + 1);
}

} // namespace

void MedialWalker::SubdivideParabola(const Segment2D &edge, const DPoint2 &siteA,
                                     const DPoint2 &siteB, const DPoint2 &P0, const DPoint2 &P1,
                                     bool forward, double t0, double t1, PARA_PTS &pts,
                                     double tol) const
{
    walkSubdivideParabola(edge, siteA, siteB, P0, P1, forward, t0, t1, pts, walkTolerance(tol), 0);
}

void MedialWalker::SubdivideParabola(int s, PARA_PTS &pts) const
{
    const Step &step = axis->steps[s];
    const Segment2D &e = axis->edges[step.edge];
    if (e.site0 < 0 || e.site0 >= axis->sites.size())
        return;
    const SiteSegment &site = axis->sites[e.site0];
    const DPoint2 P0 = ParabolaPoint(s, 0.0);
    const DPoint2 P1 = ParabolaPoint(s, 1.0);
    pts.points.append(P0);
    pts.radii.append(DistanceFromSegment(P0, site.a, site.b));
    pts.params.append(0.0);
    SubdivideParabola(e, site.a, site.b, P0, P1, step.startVertex == e.vertex0, 0.0, 1.0, pts,
                      MedialWholeStepParabolaToleranceMm);
    pts.points.append(P1);
    pts.radii.append(DistanceFromSegment(P1, site.a, site.b));
    pts.params.append(1.0);
}

void MedialWalker::SubdivideNonLinear(const DPoint2 &siteA, const DPoint2 &siteB, const DPoint2 &A,
                                      const DPoint2 &B, double r0, double r1, double t0, double t1,
                                      double tol, PARA_PTS &pts, int depth) const
{
    if (depth >= WalkMaxNonLinearDepth)
        return;
    const double tm = 0.5 * (t0 + t1);
    const DPoint2 Pm = A + (B - A) * tm;
    const double rm = DistanceFromSegment(Pm, siteA, siteB);
    if (std::fabs(rm - 0.5 * (r0 + r1)) > tol) {
        SubdivideNonLinear(siteA, siteB, A, B, r0, rm, t0, tm, tol, pts, depth + 1);
        pts.points.append(Pm);
        pts.radii.append(rm);
        pts.params.append(tm);
        SubdivideNonLinear(siteA, siteB, A, B, rm, r1, tm, t1, tol, pts, depth + 1);
    } else {
        pts.points.append(Pm);
        pts.radii.append(rm);
        pts.params.append(tm);
    }
}

void MedialWalker::SubdivideNonLinear(int s, double tol, PARA_PTS &pts) const
{
    const Step &step = axis->steps[s];
    const Segment2D &e = axis->edges[step.edge];
    if (e.site0 < 0 || e.site0 >= axis->sites.size())
        return;
    const SiteSegment &site = axis->sites[e.site0];
    const DPoint2 A = Pos(step.startVertex);
    const DPoint2 B = Pos(step.endVertex);
    pts.points.append(A);
    pts.radii.append(DistanceFromSegment(A, site.a, site.b));
    pts.params.append(0.0);
    SubdivideNonLinear(site.a, site.b, A, B, Radius(step.startVertex), Radius(step.endVertex), 0.0,
                       1.0, walkTolerance(tol), pts, 0);
    pts.points.append(B);
    pts.radii.append(DistanceFromSegment(B, site.a, site.b));
    pts.params.append(1.0);
}

void MedialWalker::RawSamples(int s, double t0, double t1, double tol, bool withRadii,
                              PARA_PTS &pts) const
{
    const Step &step = axis->steps[s];
    if (step.edge < 0)
        return;
    const Segment2D &e = axis->edges[step.edge];
    if (e.site0 < 0 || e.site0 >= axis->sites.size())
        return;
    const SiteSegment &site = axis->sites[e.site0];
    if (e.kind == 3) {
        SubdivideParabola(e, site.a, site.b, ParabolaPoint(s, t0), ParabolaPoint(s, t1),
                          step.startVertex == e.vertex0, t0, t1, pts, MedialParabolaToleranceMm);
    } else if (e.kind == 2 && withRadii) {
        const DPoint2 A = Pos(step.startVertex);
        const DPoint2 B = Pos(step.endVertex);
        const DPoint2 P0 = A + (B - A) * t0;
        const DPoint2 P1 = A + (B - A) * t1;
        SubdivideNonLinear(site.a, site.b, A, B, DistanceFromSegment(P0, site.a, site.b),
                           DistanceFromSegment(P1, site.a, site.b), t0, t1, walkTolerance(tol), pts,
                           0);
    }
}

void MedialWalker::EmitRawArc(int s, double t0, double t1, double tol, ISLAND &island,
                              bool withRadii) const
{
    PARA_PTS pts;
    RawSamples(s, t0, t1, tol, withRadii, pts);
    for (qsizetype i = 0; i < pts.points.size(); ++i) {
        island.points.append(pts.points[i]);
        if (withRadii)
            island.values.append(float(pts.radii[i]));
    }
}

void MedialWalker::EmitClampedArc(int s, double t0, double t1, double D, double tol,
                                  ISLAND &island) const
{
    PARA_PTS pts;
    RawSamples(s, t0, t1, tol, true, pts);
    for (qsizetype i = 0; i < pts.points.size(); ++i) {
        const DPoint2 P = pts.points[i];
        const double r = pts.radii[i];
        island.points.append(r >= MedialZeroMm ? ComputeOffsetPoint(s, P, r, D) : P);
        island.values.append(float(D));
    }
}

// --- Offset passes ---------------------------------------------------------------------

int MW_GetArcStartEndStep(double a0, double &a1, double R, double tol, double &step, int &count)
{
    double sweep = a1 - a0;
    if (sweep > WalkPiF)
        sweep -= WalkTwoPiF;
    else if (sweep < -WalkPiF)
        sweep += WalkTwoPiF;
    tol = walkTolerance(tol);
    if (R <= tol) {
        count = 1;
    } else {
        const double theta = walkTheta(R, tol);
        const double n = theta > 0.0 ? std::ceil(std::fabs(sweep) / theta) : 1.0;
        count = int(std::min(n, 1e6));
    }
    step = count > 0 ? sweep / count : 0.0;
    a1 = a0 + sweep;
    return count;
}

void MedialWalker::EmitArc(const DPoint2 &P, const DPoint2 &Q, const DPoint2 &C, double R,
                           double tol, double theta, ISLAND &island) const
{
    const double a0 = std::atan2(P.y - C.y, P.x - C.x);
    const double a1 = std::atan2(Q.y - C.y, Q.x - C.x);
    double sweep = a1 - a0;
    if (sweep > WalkPiF)
        sweep -= WalkTwoPiF;
    else if (sweep < -WalkPiF)
        sweep += WalkTwoPiF;
    if (R <= tol) {
        const double a = a0 + sweep;
        island.AppendOffsetPt(C + DPoint2(std::cos(a), std::sin(a)) * R);
        return;
    }
    const double n = theta > 0.0 ? std::ceil(std::fabs(sweep) / theta) : 1.0;
    if (n < 1.0)
        return;
    const int count = int(std::min(n, 1e6));
    const double step = sweep / count;
    double a = a0;
    for (int i = 0; i < count; ++i) {
        a += step;
        island.AppendOffsetPt(C + DPoint2(std::cos(a), std::sin(a)) * R);
    }
}

void MedialWalker::CloseIsland(ISLAND &island, QList<ISLAND> &out)
{
    const qsizetype n = island.points.size();
    if (n < 2)
        return;
    if (n == 2
        && float((island.points[0] - island.points[1]).LengthSquared())
            < MedialTinyIslandSquaredMm2)
        return;
    if (island.points.first() != island.points.last())
        island.AppendOffsetPt(island.points.first());
    out.append(island);
}

void MedialWalker::WalkStarts(double scanRadius, const std::function<void()> &walk)
{
    Start();
    if (!axis)
        return;
    for (int loopStart : std::as_const(axis->loopStarts)) {
        walkStart = current = loopStart;
        walk();
    }
    if (scanRadius < 0.0)
        return;
    for (int s = FindNextUnvisitedIsland(scanRadius); s >= 0;
         s = FindNextUnvisitedIsland(scanRadius)) {
        walkStart = current = s;
        walk();
    }
}

void MedialWalker::BuildOffset(double R, double tol, QList<ISLAND> &out)
{
    WalkStarts(R, [&] { BuildOffset_internal(R, tol, out, -1.0, 0.0); });
    for (ISLAND &island : out)
        island.OptimizePath(0.5 * tol);
}

void MedialWalker::BuildOffset_internal(double R, double tol, QList<ISLAND> &out, double R2,
                                        double rt)
{
    if (current < 0 || !axis || current >= axis->steps.size() || IsVisited(current))
        return;
    tol = walkTolerance(tol);
    const double theta = walkTheta(R, tol);
    const int limit = StepLimit();

    int s = current;
    if (StepOutsideOffset(s, R)) {
        int followed = 0;
        do {
            MarkVisited(s);
            s = axis->steps[s].next;
            ++followed;
            if (s < 0 || s == walkStart || IsVisited(s) || followed > axis->steps.size())
                return;
        } while (StepOutsideOffset(s, R));
    }
    DPoint2 entry;
    const bool haveEntry = axis->steps[s].FindCrossingPoint(*axis, R, entry);

    startStack.append(s);
    bool entryUsed = false;
    while (!startStack.isEmpty()) {
        const int first = startStack.takeLast();
        if (IsVisited(first))
            continue;
        ISLAND island;
        if (haveEntry && !entryUsed)
            island.AppendOffsetPt(entry);
        entryUsed = true;
        s = first;
        for (int processed = 0;;) {
            const Step &step = axis->steps[s];
            const Segment2D &e = axis->edges[step.edge];
            const int A = step.startVertex;
            const int B = step.endVertex;
            const double rA = Radius(A);
            const double rB = Radius(B);
            const DPoint2 pA = Pos(A);
            const DPoint2 pB = Pos(B);
            const DPoint2 CA = RightSideContact(s, Step::JUNCT_START);
            const DPoint2 CB = RightSideContact(s, Step::JUNCT_END);
            const auto offsetOf = [&](const DPoint2 &P, const DPoint2 &C, double r) {
                return r < MedialZeroMm ? P : C + (P - C) * (R / r);
            };
            const bool coincide = walkContactsCoincide(CA, CB);
            int nextStep;
            if (rB > R) {
                if (e.kind == 1) {
                    if (IsBoundaryLeaf(A)) {
                        if (rA == 0.0)
                            island.AppendOffsetPt(CA + (pB - CA) * (R / rB));
                    } else if (rA > MedialZeroMm) {
                        DPoint2 X;
                        if (rA >= R)
                            X = offsetOf(pA, CA, rA);
                        else
                            FindCrossingPoint(s, R, X);
                        island.AppendOffsetPt(X);
                    }
                    if (rB > MedialZeroMm)
                        island.AppendOffsetPt(offsetOf(pB, CB, rB));
                } else {
                    DPoint2 X;
                    if (step.FindCrossingPoint(*axis, R, X)) {
                        island.AppendOffsetPt(X);
                        if (coincide)
                            EmitArc(X, pB, CA, R, tol, theta, island);
                    } else if (rA > R) {
                        island.AppendOffsetPt(offsetOf(pA, CA, rA));
                        if (coincide)
                            EmitArc(pA, pB, CA, R, tol, theta, island);
                    }
                    island.AppendOffsetPt(offsetOf(pB, CB, rB));
                }
                MarkVisited(s);
                nextStep = step.next;
            } else {
                if (e.kind == 1) {
                    DPoint2 X;
                    FindCrossingPoint(s, R, X);
                    island.AppendOffsetPt(X);
                } else {
                    const double t = step.FindCrossingT(*axis, R);
                    const DPoint2 X = t >= 0.0 ? StepMidpoint(s, t) : pB;
                    island.AppendOffsetPt(offsetOf(pA, CA, rA));
                    if (!coincide) {
                        if (t >= 0.0)
                            island.AppendOffsetPt(X);
                    } else {
                        EmitArc(pA, X, CA, R, tol, theta, island);
                        if (t >= 0.0)
                            island.AppendOffsetPt(X);
                    }
                }
                if (R2 > 0.0)
                    SecondaryWalk(s, tol, R, R2, rt, island);
                MarkVisited(s);
                nextStep = step.twin;
                if (nextStep < 0 || IsVisited(nextStep))
                    break;
            }
            ++processed;
            if (processed >= limit || nextStep == first || nextStep < 0)
                break;
            s = nextStep;
        }
        CloseIsland(island, out);
    }
}

// --- Largest radius and output order -----------------------------------------------------

double MedialWalker::GetMaxRadius(DPoint2 *where)
{
    Start();
    if (!axis)
        return 0.0;
    double best = 0.0;
    const int limit = StepLimit();
    for (int loopStart : std::as_const(axis->loopStarts)) {
        if (loopStart < 0 || loopStart >= axis->steps.size() || IsVisited(loopStart))
            continue;
        double cycleBest = 0.0;
        DPoint2 cycleWhere;
        const auto consider = [&](int v) {
            const double r = Radius(v);
            if (r > cycleBest) {
                cycleBest = r;
                cycleWhere = Pos(v);
            }
        };
        consider(axis->steps[loopStart].startVertex);
        int s = loopStart;
        for (int processed = 0; processed < limit; ++processed) {
            consider(axis->steps[s].endVertex);
            MarkVisited(s);
            s = axis->steps[s].next;
            if (s < 0 || s == loopStart || IsVisited(s))
                break;
        }
        if (cycleBest > best) {
            best = cycleBest;
            if (where)
                *where = cycleWhere;
        }
    }
    return best;
}

void MedialWalker::SortIslands(DPoint2 &cursor, QList<ISLAND> &islands)
{
    const qsizetype count = islands.size();
    if (count < 2)
        return;
    for (qsizetype i = 0; i + 1 < count; ++i) {
        float best = 1e29f;
        qsizetype k = -1;
        qsizetype n = -1;
        for (qsizetype c = i; c < count; ++c) {
            const QList<DPoint2> &points = islands[c].points;
            for (qsizetype p = 0; p < points.size(); ++p) {
                const double dx = points[p].x - cursor.x;
                const double dy = points[p].y - cursor.y;
                const float d = float(dx * dx + 1.25 * dy * dy);
                if (d < best) {
                    best = d;
                    k = c;
                    n = p;
                }
            }
        }
        if (k < 0)
            continue;
        ISLAND &island = islands[k];
        if (n > 0) {
            // Offset islands carry no values: their points rotate alone.
            const bool withValues = island.values.size() >= island.points.size();
            if (island.points.last() == island.points.first()
                && (!withValues || island.values.last() == island.values.first())) {
                island.points.removeLast();
                if (withValues)
                    island.values.removeLast();
            }
            if (n < island.points.size()) {
                std::rotate(island.points.begin(), island.points.begin() + n, island.points.end());
                if (withValues)
                    std::rotate(island.values.begin(), island.values.begin() + n,
                                island.values.end());
            }
            island.points.append(island.points.first());
            if (withValues)
                island.values.append(island.values.first());
        }
        if (k != i)
            islands.swapItemsAt(i, k);
        cursor = islands[i].points.first();
    }
}
