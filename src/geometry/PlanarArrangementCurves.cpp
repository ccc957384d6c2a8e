// The numeric primitives on single cubic curves that the arrangement cuts its
// input with: evaluation, splitting, nearest parameter, crossings and the
// test whether one curve lies along another.

#include "PlanarArrangement.h"

#include "core/BezierGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

DPoint2 arrangementLerp(const DPoint2 &p, const DPoint2 &q, double s) { return p + (q - p) * s; }

DPoint2 arrangementDerivative(const PlanarArrangement::Cubic &c, double t)
{
    const double mt = 1.0 - t;
    return ((c[1] - c[0]) * (mt * mt) + (c[2] - c[1]) * (2.0 * mt * t) + (c[3] - c[2]) * (t * t))
        * 3.0;
}

DPoint2 arrangementSecondDerivative(const PlanarArrangement::Cubic &c, double t)
{
    return ((c[2] - c[1] * 2.0 + c[0]) * (1.0 - t) + (c[3] - c[2] * 2.0 + c[1]) * t) * 6.0;
}

// Both control points within ArrangementFlatDistance of the chord's line (of
// its start, for a chord too short to have a direction).
bool arrangementIsFlat(const PlanarArrangement::Cubic &c)
{
    const double limit = ArrangementFlatDistance * ArrangementFlatDistance;
    const DPoint2 d = c[3] - c[0];
    const double dd = d.LengthSquared();
    const DPoint2 u = c[1] - c[0];
    const DPoint2 v = c[2] - c[0];
    if (dd < limit)
        return u.LengthSquared() <= limit && v.LengthSquared() <= limit;
    const double cu = u.Cross(d);
    const double cv = v.Cross(d);
    return cu * cu <= limit * dd && cv * cv <= limit * dd;
}

} // namespace

DPoint2 PlanarArrangement::Evaluate(const Cubic &curve, double t)
{
    return GetPointOnBezier(curve[0], curve[1], curve[2], curve[3], t);
}

void PlanarArrangement::Split(const Cubic &c, double s, Cubic &first, Cubic &second)
{
    const DPoint2 a1 = arrangementLerp(c[0], c[1], s);
    const DPoint2 a2 = arrangementLerp(c[1], c[2], s);
    const DPoint2 a3 = arrangementLerp(c[2], c[3], s);
    const DPoint2 b1 = arrangementLerp(a1, a2, s);
    const DPoint2 b2 = arrangementLerp(a2, a3, s);
    const DPoint2 m = arrangementLerp(b1, b2, s);
    first = { c[0], a1, b1, m };
    second = { m, b2, a3, c[3] };
}

PlanarArrangement::Cubic PlanarArrangement::SubCurve(const Cubic &curve, double a, double b)
{
    if (!(b > 0.0))
        return { curve[0], curve[0], curve[0], curve[0] };
    Cubic head, tail;
    Split(curve, b, head, tail);
    Cubic part;
    Split(head, a / b, tail, part);
    return part;
}

PlanarArrangement::Box PlanarArrangement::ControlBox(const Cubic &c)
{
    Box box { c[0].x, c[0].y, c[0].x, c[0].y };
    for (int k = 1; k < 4; ++k) {
        box.minX = std::min(box.minX, c[k].x);
        box.minY = std::min(box.minY, c[k].y);
        box.maxX = std::max(box.maxX, c[k].x);
        box.maxY = std::max(box.maxY, c[k].y);
    }
    return box;
}

double PlanarArrangement::ShoelaceSum(const QPolygonF &polygon)
{
    double sum = 0.0;
    const qsizetype m = polygon.size();
    for (qsizetype k = 0; k < m; ++k) {
        const QPointF &p = polygon[k == 0 ? m - 1 : k - 1];
        const QPointF &q = polygon[k];
        sum += p.x() * q.y() - q.x() * p.y();
    }
    return sum;
}

bool PlanarArrangement::SamePoint(const DPoint2 &p, const DPoint2 &q)
{
    return (p - q).LengthSquared() <= ArrangementWeldDistanceSquared;
}

double PlanarArrangement::ClosestParameter(const Cubic &curve, const DPoint2 &p)
{
    double best = 0.0;
    double bestDistance = (curve[0] - p).LengthSquared();
    for (int k = 1; k <= ArrangementClosestSamples; ++k) {
        const double t = double(k) / ArrangementClosestSamples;
        const double d = (Evaluate(curve, t) - p).LengthSquared();
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    double t = best;
    for (int step = 0; step < ArrangementClosestNewtonSteps; ++step) {
        const DPoint2 d = Evaluate(curve, t) - p;
        const DPoint2 first = arrangementDerivative(curve, t);
        const double k = first.LengthSquared() + d.Dot(arrangementSecondDerivative(curve, t));
        if (k <= 0.0)
            break;
        t = std::clamp(t - d.Dot(first) / k, 0.0, 1.0);
    }
    return t;
}

void PlanarArrangement::IntersectBeziers(const Cubic &a, const Cubic &b, int depth,
                                         ParameterPairs &out, double a0, double a1, double b0,
                                         double b1)
{
    const Box boxA = ControlBox(a);
    const Box boxB = ControlBox(b);
    if (boxA.minX > boxB.maxX + ArrangementBoxGap || boxB.minX > boxA.maxX + ArrangementBoxGap
        || boxA.minY > boxB.maxY + ArrangementBoxGap || boxB.minY > boxA.maxY + ArrangementBoxGap)
        return;

    const bool flatA = arrangementIsFlat(a);
    const bool flatB = arrangementIsFlat(b);
    if (depth > ArrangementIntersectMaxDepth || (flatA && flatB)) {
        const DPoint2 dA = a[3] - a[0];
        const DPoint2 dB = b[3] - b[0];
        const double l = dA.Cross(dB);
        if (dA.LengthSquared() * ArrangementParallelSineSquared * dB.LengthSquared() >= l * l)
            return;
        const DPoint2 w = b[0] - a[0];
        const double s = w.Cross(dB) / l;
        const double u = w.Cross(dA) / l;
        if (s > ArrangementChordHighLimitT || s < -ArrangementChordLowMarginT
            || u > ArrangementChordHighLimitT || u < -ArrangementChordLowMarginT)
            return;
        const double sc = std::clamp(s, 0.0, 1.0);
        const double uc = std::clamp(u, 0.0, 1.0);
        out.append({ a0 + sc * (a1 - a0), b0 + uc * (b1 - b0) });
        return;
    }

    bool halveA;
    if (flatA != flatB)
        halveA = !flatA;
    else
        halveA = (boxA.maxX - boxA.minX) + (boxA.maxY - boxA.minY)
            >= (boxB.maxX - boxB.minX) + (boxB.maxY - boxB.minY);
    Cubic first, second;
    if (halveA) {
        Split(a, 0.5, first, second);
        const double mid = 0.5 * (a0 + a1);
        IntersectBeziers(first, b, depth + 1, out, a0, mid, b0, b1);
        IntersectBeziers(second, b, depth + 1, out, mid, a1, b0, b1);
    } else {
        Split(b, 0.5, first, second);
        const double mid = 0.5 * (b0 + b1);
        IntersectBeziers(a, first, depth + 1, out, a0, a1, b0, mid);
        IntersectBeziers(a, second, depth + 1, out, a0, a1, mid, b1);
    }
}

bool PlanarArrangement::IsSubCurve(const Cubic &a, const Cubic &b)
{
    const double t0 = ClosestParameter(a, b[0]);
    const double t1 = ClosestParameter(a, b[3]);
    if (!SamePoint(Evaluate(a, t0), b[0]) || !SamePoint(Evaluate(a, t1), b[3])
        || std::fabs(t1 - t0) < ArrangementSameParameterT)
        return false;
    const Cubic s = SubCurve(a, std::min(t0, t1), std::max(t0, t1));
    for (int k = 0; k < 4; ++k) {
        const DPoint2 &mine = t0 < t1 ? s[k] : s[3 - k];
        if (!SamePoint(mine, b[k]))
            return false;
    }
    return true;
}
