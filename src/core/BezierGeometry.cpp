#include "BezierGeometry.h"

#include "GeometryTolerances.h"
#include "LineGeometry.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// de Casteljau at t = 0.5, where every step is a midpoint.
template<typename P> inline void bezierHalve(const P in[4], P left[4], P right[4])
{
    const P q0 = (in[0] + in[1]) * 0.5f;
    const P m = (in[1] + in[2]) * 0.5f;
    const P q2 = (in[2] + in[3]) * 0.5f;
    const P r0 = (q0 + m) * 0.5f;
    const P r1 = (m + q2) * 0.5f;
    const P mid = (r0 + r1) * 0.5f;
    left[0] = in[0];
    left[1] = q0;
    left[2] = r0;
    left[3] = mid;
    right[0] = mid;
    right[1] = r1;
    right[2] = q2;
    right[3] = in[3];
}

inline float bezierRootF(float squared)
{
    return double(squared) < ZeroLengthSquaredFloatMm2 ? 0.0f : std::sqrt(squared);
}

inline double bezierRootD(double squared)
{
    return squared < ZeroLengthSquaredDoubleMm2 ? 0.0 : std::sqrt(squared);
}

template<typename P, typename Real>
void bezierFlattenPiece(const P piece[4], bool first, Real tolSquared, int depth, QList<P> &points)
{
    if (depth >= FlattenMaxDepth) {
        qDebug("subDiv depth >= 10 - this is probably bad");
        return;
    }
    P left[4], right[4];
    bezierHalve(piece, left, right);
    const P mid = left[3];
    const P chordMid = (piece[0] + piece[3]) * Real(0.5);
    bool split = (mid - chordMid).LengthSquared() > tolSquared;
    // An S-curve can have its midpoint on the chord; at the top the control
    // points tell whether the curve really is straight.
    if (!split && first) {
        const P chord = piece[3] - piece[0];
        const Real chordSquared = chord.LengthSquared();
        if (chordSquared > tolSquared) {
            const Real c1 = chord.Cross(piece[1] - piece[0]);
            const Real c2 = chord.Cross(piece[2] - piece[0]);
            split = c1 * c1 / chordSquared > tolSquared || c2 * c2 / chordSquared > tolSquared;
        }
    }
    if (split) {
        bezierFlattenPiece(left, false, tolSquared, depth + 1, points);
        points.append(mid);
        bezierFlattenPiece(right, false, tolSquared, depth + 1, points);
    } else {
        points.append(mid);
    }
}

struct BezierBox {
    float minX, minY, maxX, maxY;
};

// The box of the halved control polygon: tighter than the four control
// points and still holding the whole curve.
inline BezierBox bezierHalvesBox(const Point2 in[4])
{
    Point2 left[4], right[4];
    bezierHalve(in, left, right);
    BezierBox box { in[0].x, in[0].y, in[0].x, in[0].y };
    const Point2 *points[6] = { &left[1], &left[2], &left[3], &right[1], &right[2], &right[3] };
    for (const Point2 *p : points) {
        box.minX = std::min(box.minX, p->x);
        box.maxX = std::max(box.maxX, p->x);
        box.minY = std::min(box.minY, p->y);
        box.maxY = std::max(box.maxY, p->y);
    }
    return box;
}

inline bool bezierSharesEnd(const Point2 a[4], const Point2 b[4])
{
    return a[0] == b[0] || a[0] == b[3] || a[3] == b[0] || a[3] == b[3];
}

// The recursive search behind BezierCurvesIntersect; t0..t1 is a's parameter
// range within the whole curve.
bool bezierIntersectPieces(const Point2 a[4], const Point2 b[4], QList<Point2> &points,
                           QList<float> &ts, int depth, float tol, float t0, float t1)
{
    if (depth > CurveIntersectMaxDepth)
        return false;
    if (depth <= 1) {
        bool same = true;
        for (int i = 0; i < 4 && same; ++i)
            same = (a[i] - b[i]).LengthSquared() <= SameCurveDistanceSquaredMm2;
        if (same)
            return false;
    }
    const float tolSquared = tol * tol;
    if (BezierApproxLine(a[0], a[1], a[2], a[3], tolSquared)
        && BezierApproxLine(b[0], b[1], b[2], b[3], tolSquared)) {
        // Pieces that meet at an end are neighbours on a path or the joint of
        // a curve's halves, not a crossing.
        if (bezierSharesEnd(a, b))
            return false;
        Point2 crossing;
        float ua, ub;
        if (!SegmentsIntersect(a[0], a[3], b[0], b[3], crossing, ua, ub))
            return false;
        const float t = t0 + (t1 - t0) * ua;
        if (t < -CurveIntersectParameterMarginT || t > 1.0f + CurveIntersectParameterMarginT)
            return false;
        points.append(crossing);
        ts.append(t);
        return true;
    }

    const qsizetype before = points.size();
    const float tMid = (t0 + t1) * 0.5f;
    if (depth <= 1) {
        Point2 aLeft[4], aRight[4], bLeft[4], bRight[4];
        bezierHalve(a, aLeft, aRight);
        bezierHalve(b, bLeft, bRight);
        if (BezierCurvesOverlap(aLeft, bLeft))
            bezierIntersectPieces(aLeft, bLeft, points, ts, depth + 1, tol, t0, tMid);
        if (BezierCurvesOverlap(aLeft, bRight))
            bezierIntersectPieces(aLeft, bRight, points, ts, depth + 1, tol, t0, tMid);
        if (BezierCurvesOverlap(aRight, bLeft))
            bezierIntersectPieces(aRight, bLeft, points, ts, depth + 1, tol, tMid, t1);
        if (BezierCurvesOverlap(aRight, bRight))
            bezierIntersectPieces(aRight, bRight, points, ts, depth + 1, tol, tMid, t1);
    } else if ((a[3] - a[0]).LengthSquared() >= (b[3] - b[0]).LengthSquared()) {
        Point2 aLeft[4], aRight[4];
        bezierHalve(a, aLeft, aRight);
        if (BezierCurvesOverlap(aLeft, b))
            bezierIntersectPieces(aLeft, b, points, ts, depth + 1, tol, t0, tMid);
        if (BezierCurvesOverlap(aRight, b))
            bezierIntersectPieces(aRight, b, points, ts, depth + 1, tol, tMid, t1);
    } else {
        Point2 bLeft[4], bRight[4];
        bezierHalve(b, bLeft, bRight);
        if (BezierCurvesOverlap(a, bLeft))
            bezierIntersectPieces(a, bLeft, points, ts, depth + 1, tol, t0, t1);
        if (BezierCurvesOverlap(a, bRight))
            bezierIntersectPieces(a, bRight, points, ts, depth + 1, tol, t0, t1);
    }
    return points.size() > before;
}

// Zero, negative and NaN tolerances would split every piece to the depth limit.
inline float bezierSaneTolerance(float tol)
{
    return tol > MinFlattenToleranceMm ? tol : MinFlattenToleranceMm;
}

inline double bezierCubicValue(const double coef[4], double t)
{
    return ((coef[0] * t + coef[1]) * t + coef[2]) * t + coef[3];
}

template<typename P, typename Real>
bool bezierIsArc(const P &p0, const P &p1, const P &p2, const P &p3, P &centre, Real &radius,
                 Real (*root)(Real))
{
    const P t0 = p1 - p0;
    const P t3 = p3 - p2;
    P c;
    if (!LinesIntersect(p0, p0 + P(-t0.y, t0.x), p3, p3 + P(-t3.y, t3.x), c))
        return false;
    const auto distance = [&](const P &p) { return root((p - c).LengthSquared()); };
    const auto weighted
        = [&](Real w0, Real w1, Real w2, Real w3) { return p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3; };
    const Real r0 = distance(p0);
    const Real r3 = distance(p3);
    const Real d25 = distance(weighted(Real(27) / 64, Real(27) / 64, Real(9) / 64, Real(1) / 64));
    const Real d50 = distance(weighted(Real(1) / 8, Real(3) / 8, Real(3) / 8, Real(1) / 8));
    const Real d75 = distance(weighted(Real(1) / 64, Real(9) / 64, Real(27) / 64, Real(27) / 64));
    const Real radiusTolerance = Real(BezierArcRadiusToleranceMm);
    const Real tol = std::max(radiusTolerance, Real(BezierArcRelativeTolerance) * (r0 + r3) / 2);
    if (std::fabs(r0 - r3) <= radiusTolerance && std::fabs(d25 - r0) <= 5 * tol
        && std::fabs(d50 - r0) <= tol && std::fabs(d75 - r0) <= 5 * tol) {
        centre = c;
        radius = r0;
        return true;
    }
    return false;
}

} // namespace

// --- Evaluation and pieces -------------------------------------------------------

Point2 GetNormalOnBezier(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                         float t)
{
    return (p1 - p0) * 3.0f + (p0 * 3.0f - p1 * 6.0f + p2 * 3.0f) * (2.0f * t)
        + (p3 - p2 * 3.0f + p1 * 3.0f - p0) * (3.0f * t * t);
}

void BezierCoef(const Point2 in[4], Point2 out[4])
{
    const DPoint2 p0(in[0]), p1(in[1]), p2(in[2]), p3(in[3]);
    out[0] = (-p0 + p1 * 3.0 - p2 * 3.0 + p3).ToPoint2();
    out[1] = (p0 * 3.0 - p1 * 6.0 + p2 * 3.0).ToPoint2();
    out[2] = (p0 * -3.0 + p1 * 3.0).ToPoint2();
    out[3] = in[0];
}

void SubdivideBezier(const Point2 in[4], Point2 left[4], Point2 right[4])
{
    bezierHalve(in, left, right);
}

void SplitBezierCurve(const Point2 in[4], float t, Point2 out[7])
{
    const Point2 q0 = in[0] + (in[1] - in[0]) * t;
    const Point2 m = in[1] + (in[2] - in[1]) * t;
    const Point2 q2 = in[2] + (in[3] - in[2]) * t;
    const Point2 r0 = q0 + (m - q0) * t;
    const Point2 r1 = m + (q2 - m) * t;
    out[0] = in[0];
    out[1] = q0;
    out[2] = r0;
    out[3] = r0 + (r1 - r0) * t;
    out[4] = r1;
    out[5] = q2;
    out[6] = in[3];
}

void GetBezierSection(const Point2 in[4], float t0, float t1, Point2 out[4])
{
    const auto copy = [&](const Point2 *from, bool reversed) {
        for (int i = 0; i < 4; ++i)
            out[i] = from[reversed ? 3 - i : i];
    };
    Point2 split[7];
    if (t0 == 0.0f && t1 == 1.0f) {
        copy(in, false);
    } else if (t0 == 1.0f && t1 == 0.0f) {
        copy(in, true);
    } else if (t0 == 0.0f) {
        SplitBezierCurve(in, t1, split);
        copy(split, false);
    } else if (t0 == 1.0f) {
        SplitBezierCurve(in, t1, split);
        copy(split + 3, true);
    } else if (t1 == 1.0f) {
        SplitBezierCurve(in, t0, split);
        copy(split + 3, false);
    } else if (t1 == 0.0f) {
        SplitBezierCurve(in, t0, split);
        copy(split, true);
    } else {
        const float lo = std::min(t0, t1);
        const float hi = std::max(t0, t1);
        SplitBezierCurve(in, lo, split);
        Point2 inner[7];
        SplitBezierCurve(split + 3, (hi - lo) / (1.0f - lo), inner);
        copy(inner, t0 > t1);
    }
}

// --- Flattening --------------------------------------------------------------------

void SubdivideBezier(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                     float tolerance, QList<Point2> &points)
{
    const float tol = bezierSaneTolerance(tolerance);
    const Point2 piece[4] = { p0, p1, p2, p3 };
    points.append(p0);
    bezierFlattenPiece(piece, true, tol * tol, 0, points);
    points.append(p3);
}

void SubdivideBezier(const DPoint2 &p0, const DPoint2 &p1, const DPoint2 &p2, const DPoint2 &p3,
                     double tolerance, QList<DPoint2> &points)
{
    const double tol
        = tolerance > double(MinFlattenToleranceMm) ? tolerance : double(MinFlattenToleranceMm);
    const DPoint2 piece[4] = { p0, p1, p2, p3 };
    points.append(p0);
    bezierFlattenPiece(piece, true, tol * tol, 0, points);
    points.append(p3);
}

// --- Nearest point -------------------------------------------------------------------

float vec_getClosestPointToCubicBezier(int passes, const Point2 &p, float tStart, float tEnd,
                                       int samples, const Point2 &p0, const Point2 &p1,
                                       const Point2 &p2, const Point2 &p3)
{
    samples = std::max(samples, 1);
    float lo = tStart;
    float hi = tEnd;
    while (passes > 0 && hi - lo >= ClosestPointMinIntervalT) {
        const float step = (hi - lo) / float(samples);
        float best = 0.0f;
        float bestSquared = 1e26f;
        for (int i = 0; i <= samples; ++i) {
            const float t = lo + float(i) * step;
            const float squared = (GetPointOnBezier(p0, p1, p2, p3, t) - p).LengthSquared();
            if (squared < bestSquared) {
                bestSquared = squared;
                best = t;
            }
        }
        lo = std::max(best - step, 0.0f);
        hi = std::min(best + step, 1.0f);
        --passes;
    }
    return (lo + hi) * 0.5f;
}

float ClosestPointOnBezier(const Point2 &p, const Point2 &p0, const Point2 &p1, const Point2 &p2,
                           const Point2 &p3)
{
    return vec_getClosestPointToCubicBezier(20, p, 0.0f, 1.0f, 8, p0, p1, p2, p3);
}

float BestDistanceFromBezier(const Point2 &p, const Point2 &p0, const Point2 &p1, const Point2 &p2,
                             const Point2 &p3, float &t)
{
    t = ClosestPointOnBezier(p, p0, p1, p2, p3);
    return bezierRootF((p - GetPointOnBezier(p0, p1, p2, p3, t)).LengthSquared());
}

// --- Tests -------------------------------------------------------------------------------

bool PointIntersectsCurve(const Point2 &p, const Point2 ctrl[4], float tol, int depth)
{
    if (depth >= PointOnCurveMaxDepth)
        return DistanceFromSegment(p, ctrl[0], ctrl[3]) <= tol;
    const float minX = std::min({ ctrl[0].x, ctrl[1].x, ctrl[2].x, ctrl[3].x }) - tol;
    const float maxX = std::max({ ctrl[0].x, ctrl[1].x, ctrl[2].x, ctrl[3].x }) + tol;
    const float minY = std::min({ ctrl[0].y, ctrl[1].y, ctrl[2].y, ctrl[3].y }) - tol;
    const float maxY = std::max({ ctrl[0].y, ctrl[1].y, ctrl[2].y, ctrl[3].y }) + tol;
    if (!(p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY))
        return false;
    const float tolSquared = tol * tol;
    if ((p - ctrl[0]).LengthSquared() <= tolSquared || (p - ctrl[3]).LengthSquared() <= tolSquared)
        return true;
    Point2 left[4], right[4];
    bezierHalve(ctrl, left, right);
    const int next = std::max(depth, 0) + 1;
    return PointIntersectsCurve(p, left, tol, next) || PointIntersectsCurve(p, right, tol, next);
}

bool BezierApproxLine(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                      float tolSquared)
{
    const Point2 mid = (p0 + (p1 + p2) * 3.0f + p3) * 0.125f;
    const Point2 chordMid = (p0 + p3) * 0.5f;
    return (mid - chordMid).LengthSquared() <= tolSquared;
}

bool BezierCurvesOverlap(const Point2 a[4], const Point2 b[4])
{
    const BezierBox boxA = bezierHalvesBox(a);
    const BezierBox boxB = bezierHalvesBox(b);
    return !(boxA.minX > boxB.maxX || boxA.minY > boxB.maxY || boxB.minX > boxA.maxX
             || boxB.minY > boxA.maxY);
}

// --- Roots and intersections -----------------------------------------------------------

void BezierCubicRoots(const double coef[4], double roots[3])
{
    const double a = coef[0];
    const double b = coef[1];
    const double c = coef[2];
    const double d = coef[3];
    roots[0] = roots[1] = roots[2] = -1.0;

    if (std::fabs(a) < CubicLeadingCoefficientMin) {
        if (std::fabs(b) < QuadraticCoefficientMin) {
            // Linear: returned as it is. A constant has no single root.
            if (c != 0.0 && std::isfinite(-d / c))
                roots[0] = -d / c;
            return;
        }
        const double p = c / b;
        const double disc = p * p - 4.0 * d / b;
        if (disc >= 0.0) {
            const double root = std::sqrt(disc);
            roots[0] = (root - p) / 2.0;
            roots[1] = (-p - root) / 2.0;
        }
    } else {
        const double A = b / a;
        const double B = c / a;
        const double C = d / a;
        const double Q = (3.0 * B - A * A) / 9.0;
        const double R = (9.0 * A * B - 27.0 * C - 2.0 * A * A * A) / 54.0;
        const double D = Q * Q * Q + R * R;
        const double shift = -A / 3.0;
        if (D >= 0.0) {
            const double sqrtD = std::sqrt(D);
            const auto signedCubeRoot = [](double v) {
                return double(sgn(float(v))) * std::pow(std::fabs(v), 1.0 / 3.0);
            };
            const double S = signedCubeRoot(R + sqrtD);
            const double T = signedCubeRoot(R - sqrtD);
            roots[0] = shift + S + T;
            if ((S - T) * 1.7320508075688772 / 2.0 == 0.0)
                roots[1] = roots[2] = shift - (S + T) / 2.0;
        } else {
            // Rounding may push the cosine a hair past ±1.
            const double theta = std::acos(std::clamp(R / std::sqrt(-Q * Q * Q), -1.0, 1.0));
            const double scale = 2.0 * std::sqrt(-Q);
            roots[0] = shift + scale * std::cos(theta / 3.0);
            roots[1] = shift + scale * std::cos((theta + 6.2831854820251465) / 3.0);
            roots[2] = shift + scale * std::cos((theta + 12.566370964050293) / 3.0);
        }
        for (int i = 0; i < 3; ++i) {
            if (!(roots[i] >= 0.0 && roots[i] <= 1.0)) // NaN included
                roots[i] = -1.0;
        }
    }

    for (int i = 0; i < 3; ++i) {
        double t = roots[i];
        if (!(t >= CubicRootRefineLowT && t <= CubicRootRefineHighT))
            continue;
        for (int step = 0; step < CubicRootMaxNewtonSteps; ++step) {
            const double slope = (3.0 * a * t + 2.0 * b) * t + c;
            if (std::fabs(slope) < CubicRootMinDerivative)
                break;
            const double delta = bezierCubicValue(coef, t) / slope;
            t -= delta;
            if (std::fabs(delta) < CubicRootMinStepT)
                break;
        }
        roots[i] = t;
    }

    // Non-negative roots first in ascending order, the "no root" marks last;
    // a negative estimate of the quadratic path sits between them.
    const auto rank = [](double x) { return x >= 0.0 ? 0 : x == -1.0 ? 2 : 1; };
    std::sort(roots, roots + 3,
              [&](double x, double y) { return rank(x) != rank(y) ? rank(x) < rank(y) : x < y; });
}

bool LineIntersectsBezier(const Point2 &a, const Point2 &b, const Point2 bez[4],
                          QList<Point2> &points, QList<float> &ts)
{
    for (const Point2 *end : { &a, &b }) {
        float t;
        const float distance = BestDistanceFromBezier(*end, bez[0], bez[1], bez[2], bez[3], t);
        if (distance <= LineBezierEndToleranceMm && t >= 0.0f && t <= 1.0f) {
            points.append(*end);
            ts.append(t);
        }
    }
    for (int i : { 0, 3 }) {
        float t;
        const float distance = DistanceFromLine(bez[i], a, b, t);
        if (distance <= LineBezierEndToleranceMm && t >= 0.0f && t <= 1.0f) {
            points.append(bez[i]);
            ts.append(i == 0 ? 0.0f : 1.0f);
        }
    }

    Point2 power[4];
    BezierCoef(bez, power);
    const double lx = double(b.x) - a.x;
    const double ly = double(b.y) - a.y;
    const double lc = double(a.x) * (double(a.y) - b.y) + double(a.y) * (double(b.x) - a.x);
    double cubic[4];
    for (int i = 0; i < 4; ++i)
        cubic[i] = ly * power[i].x - lx * power[i].y;
    cubic[3] += lc;
    // The root finder's thresholds are absolute, tuned for millimetre-sized
    // work: an equation whose largest coefficient is below 1 (a curve or
    // segment of a fraction of a millimetre) is scaled up to 1 first, or it
    // would be solved as a line and lose its crossings.
    const double largest = std::max(
        { std::fabs(cubic[0]), std::fabs(cubic[1]), std::fabs(cubic[2]), std::fabs(cubic[3]) });
    if (largest > 0.0 && largest < 1.0) {
        for (double &c : cubic)
            c /= largest;
    }
    double roots[3];
    BezierCubicRoots(cubic, roots);

    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    for (double w : roots) {
        if (!(w >= 0.0 && w <= 1.0))
            continue;
        const DPoint2 x = ((DPoint2(power[0]) * w + DPoint2(power[1])) * w + DPoint2(power[2])) * w
            + DPoint2(power[3]);
        const Point2 hit = x.ToPoint2();
        if (maxX - minX > LineBezierEndToleranceMm
            && (hit.x < minX - LineBezierExtentMarginMm || hit.x > maxX + LineBezierExtentMarginMm))
            continue;
        if (maxY - minY > LineBezierEndToleranceMm
            && (hit.y < minY - LineBezierExtentMarginMm || hit.y > maxY + LineBezierExtentMarginMm))
            continue;
        if (DistanceFromSegment(hit, a, b) <= LineBezierHitToleranceMm) {
            points.append(hit);
            ts.append(float(w));
        }
    }
    return !points.isEmpty();
}

bool SegmentIntersectsBezier(const Point2 &a, const Point2 &b, const Point2 bez[4],
                             QList<Point2> &points, QList<float> &ts)
{
    if (!LineIntersectsBezier(a, b, bez, points, ts))
        return false;
    for (const Point2 &p : std::as_const(points)) {
        if (DistanceFromSegment(p, a, b) <= SegmentBezierHitToleranceMm)
            return true;
    }
    return false;
}

bool BezierCurvesIntersect(const Point2 a[4], const Point2 b[4], float tol, QList<Point2> &points,
                           QList<float> &ts, float t0, float t1)
{
    if (!BezierCurvesOverlap(a, b))
        return false;
    return bezierIntersectPieces(a, b, points, ts, 0, bezierSaneTolerance(tol), t0, t1);
}

bool BezierIntersectsSelf(const Point2 bez[4], float tol, QList<Point2> &points, QList<float> &ts)
{
    const float sane = bezierSaneTolerance(tol);
    Point2 left[4], right[4];
    bezierHalve(bez, left, right);
    const qsizetype before = points.size();
    // Each crossing is found once from either side, with that side's parameter.
    if (BezierCurvesOverlap(left, right))
        bezierIntersectPieces(left, right, points, ts, 0, sane, 0.0f, 0.5f);
    if (BezierCurvesOverlap(right, left))
        bezierIntersectPieces(right, left, points, ts, 0, sane, 0.5f, 1.0f);
    // The joint of the halves is no crossing.
    qsizetype kept = before;
    for (qsizetype i = before; i < points.size(); ++i) {
        if (ts[i] == 0.5f)
            continue;
        points[kept] = points[i];
        ts[kept] = ts[i];
        ++kept;
    }
    points.resize(kept);
    ts.resize(kept);
    return kept > before;
}

// --- Arcs ----------------------------------------------------------------------------------

int MakeBezierArc(const Point2 &centre, float radius, float a0, float a1, QList<Point2> &points)
{
    constexpr float fullTurn = 6.2831855f;
    constexpr float quarterTurn = 1.5707964f;
    const float sweep = std::min(std::fabs(a1 - a0), fullTurn);
    if (!(sweep > ArcMinSweepRadians) || !std::isfinite(a0) || !std::isfinite(a1))
        return int(points.size() / 4);
    const float direction = a0 < a1 ? 1.0f : -1.0f;

    int pieces = 0;
    for (float remaining = sweep; remaining >= ArcMinSweepRadians; remaining -= quarterTurn)
        ++pieces;
    const float perPiece = float(double(sweep) / pieces + ArcPieceSweepSlackRadians);

    float alpha = a0;
    float remaining = sweep;
    while (remaining > ArcMinSweepRadians) {
        const float step = std::min(remaining, perPiece);
        const float beta = alpha + direction * step;
        const float half = (beta - alpha) / 2.0f;
        const float k = (1.0f - std::cos(half)) * 1.3333334f / std::sin(half);
        const Point2 start = centre + Point2(std::cos(alpha), std::sin(alpha)) * radius;
        const Point2 end = centre + Point2(std::cos(beta), std::sin(beta)) * radius;
        points.append(start);
        points.append(start + Point2(-std::sin(alpha), std::cos(alpha)) * (k * radius));
        points.append(end - Point2(-std::sin(beta), std::cos(beta)) * (k * radius));
        points.append(end);
        remaining -= step;
        alpha = beta;
    }
    return int(points.size() / 4);
}

bool IsBezierArc(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                 Point2 &centre, float &radius)
{
    return bezierIsArc<Point2, float>(p0, p1, p2, p3, centre, radius, bezierRootF);
}

bool IsBezierArc(const DPoint2 &p0, const DPoint2 &p1, const DPoint2 &p2, const DPoint2 &p3,
                 DPoint2 &centre, double &radius)
{
    return bezierIsArc<DPoint2, double>(p0, p1, p2, p3, centre, radius, bezierRootD);
}
