#pragma once

#include "DPoint2.h"
#include "Point2.h"

#include <QList>

// Free functions on cubic Bézier curves p0, p1, p2, p3 (p0 and p3 the ends):
// evaluation, splitting, flattening, nearest points, hit tests, intersections
// and circular arcs. Stateless and thread-safe; single precision unless a
// DPoint2 overload is named. A curve given as an array is four consecutive
// points p0..p3. Results are appended to the caller's lists, never removed.
//
// B(t) = (1−t)³p0 + 3(1−t)²t·p1 + 3(1−t)t²·p2 + t³p3. A piece is flat within
// tol when B(0.5) lies within tol of its chord's midpoint.

// --- Evaluation and pieces -------------------------------------------------------

inline Point2 GetPointOnBezier(const Point2 &p0, const Point2 &p1, const Point2 &p2,
                               const Point2 &p3, float t)
{
    const float mt = 1.0f - t;
    const float w0 = mt * mt * mt;
    const float w1 = 3.0f * mt * mt * t;
    const float w2 = 3.0f * mt * t * t;
    const float w3 = t * t * t;
    return Point2(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                  w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
}

inline DPoint2 GetPointOnBezier(const DPoint2 &p0, const DPoint2 &p1, const DPoint2 &p2,
                                const DPoint2 &p3, double t)
{
    const double mt = 1.0 - t;
    const double w0 = mt * mt * mt;
    const double w1 = 3.0 * mt * mt * t;
    const double w2 = 3.0 * mt * t * t;
    const double w3 = t * t * t;
    return DPoint2(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                   w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
}

// The derivative B'(t): the tangent, neither normalised nor turned.
Point2 GetNormalOnBezier(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                         float t);

// Power basis: B(t) = out[0]·t³ + out[1]·t² + out[2]·t + out[3] (formed in double).
void BezierCoef(const Point2 in[4], Point2 out[4]);

// The two halves at t = 0.5.
void SubdivideBezier(const Point2 in[4], Point2 left[4], Point2 right[4]);
// The split at t as p0, q0, r0, B(t), r1, q2, p3: out[0..3] is the left piece,
// out[3..6] the right one.
void SplitBezierCurve(const Point2 in[4], float t, Point2 out[7]);
// The part between t0 and t1, running from t0 to t1 (backwards when t0 > t1).
// Ends at exactly 0 or 1 are exact copies of p0 or p3.
void GetBezierSection(const Point2 in[4], float t0, float t1, Point2 out[4]);

// --- Flattening --------------------------------------------------------------------

// Appends p0, the midpoints of the recursive halving in curve order, then p3.
// The depth is bounded (FlattenMaxDepth), and a tolerance that is not above
// MinFlattenToleranceMm (zero, negative, NaN) is raised to it.
void SubdivideBezier(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                     float tolerance, QList<Point2> &points);
void SubdivideBezier(const DPoint2 &p0, const DPoint2 &p1, const DPoint2 &p2, const DPoint2 &p3,
                     double tolerance, QList<DPoint2> &points);

// --- Nearest point -------------------------------------------------------------------

// The parameter nearest to p by repeated sampling: each pass samples the
// interval at `samples` steps and narrows it around the best sample.
float vec_getClosestPointToCubicBezier(int passes, const Point2 &p, float tStart, float tEnd,
                                       int samples, const Point2 &p0, const Point2 &p1,
                                       const Point2 &p2, const Point2 &p3);
// 20 passes over [0, 1] at 8 intervals.
float ClosestPointOnBezier(const Point2 &p, const Point2 &p0, const Point2 &p1, const Point2 &p2,
                           const Point2 &p3);
// |p − B(t)| at the ClosestPointOnBezier parameter, which goes to t.
float BestDistanceFromBezier(const Point2 &p, const Point2 &p0, const Point2 &p1, const Point2 &p2,
                             const Point2 &p3, float &t);

// --- Tests -------------------------------------------------------------------------------

// Whether p lies within tol of the curve; the top call passes depth 0.
bool PointIntersectsCurve(const Point2 &p, const Point2 ctrl[4], float tol, int depth = 0);
// Whether B(0.5) lies within √tolSquared of the chord's midpoint.
bool BezierApproxLine(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                      float tolSquared);
// Whether the boxes of the two curves' halved control polygons meet (touching included).
bool BezierCurvesOverlap(const Point2 a[4], const Point2 b[4]);

// --- Roots and intersections -----------------------------------------------------------

// The real roots in [0, 1] of a·t³ + b·t² + c·t + d (coef = a, b, c, d),
// non-negative ones first in ascending order; −1 marks no root.
void BezierCubicRoots(const double coef[4], double roots[3]);
// Appends the crossings of segment ab with the curve, each with its curve
// parameter; one crossing may appear twice (end test and root). True when
// `points` is not empty afterwards.
bool LineIntersectsBezier(const Point2 &a, const Point2 &b, const Point2 bez[4],
                          QList<Point2> &points, QList<float> &ts);
// As LineIntersectsBezier, true only when a point of `points` lies on the segment.
bool SegmentIntersectsBezier(const Point2 &a, const Point2 &b, const Point2 bez[4],
                             QList<Point2> &points, QList<float> &ts);
// Appends the crossings of two curves with curve a's parameters mapped into
// [t0, t1]. Identical curves report nothing.
bool BezierCurvesIntersect(const Point2 a[4], const Point2 b[4], float tol, QList<Point2> &points,
                           QList<float> &ts, float t0 = 0.0f, float t1 = 1.0f);
// Appends the self-crossings of one curve (each found once from either side).
bool BezierIntersectsSelf(const Point2 bez[4], float tol, QList<Point2> &points, QList<float> &ts);

// --- Arcs ----------------------------------------------------------------------------------

// Appends the arc from angle a0 to a1 (radians, counter-clockwise for
// increasing angles) as pieces of four points each, at most a quarter turn per
// piece; returns points.size() / 4.
int MakeBezierArc(const Point2 &centre, float radius, float a0, float a1, QList<Point2> &points);
// Whether the curve is a circular arc within tolerance; if so its centre and
// radius (untouched otherwise).
bool IsBezierArc(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                 Point2 &centre, float &radius);
bool IsBezierArc(const DPoint2 &p0, const DPoint2 &p1, const DPoint2 &p2, const DPoint2 &p3,
                 DPoint2 &centre, double &radius);
