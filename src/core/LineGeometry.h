#pragma once

#include "DPoint2.h"
#include "Point2.h"
#include "Rect2.h"

#include <QList>

// Free functions on points, lines, segments and circles, shared by the path
// model, the tools, the importers and the geometry kernel. Stateless and
// thread-safe. A line is the infinite line through two points, a segment the
// closed piece between them. Single precision on Point2, double on DPoint2.
//
// Endpoint rule: a distance taken as the root of a squared distance is 0 below
// ZeroLengthSquaredFloatMm2 (ZeroLengthSquaredDoubleMm2 in double).
// Projection parameter of P on A→B: t = ((P − A)·(B − A)) / |B − A|², 0 at A,
// 1 at B, unclamped.
// A line or segment of zero length has no direction: the distance functions
// then measure from A and report t = 0.

// --- Distances -------------------------------------------------------------

float DistanceFromLine(const Point2 &p, const Point2 &a, const Point2 &b);
float DistanceFromLine(const Point2 &p, const Point2 &a, const Point2 &b, float &t);
double DistanceFromLine(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b);
double DistanceFromLine(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b, double &t);

float DistanceFromSegment(const Point2 &p, const Point2 &a, const Point2 &b);
double DistanceFromSegment(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b);

// The projection parameter of p on a→b, not clamped to [0, 1].
double NearestTFromSegment(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b);

inline Point2 GetPointOnLine(const Point2 &a, const Point2 &b, float t)
{
    return Point2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}
inline DPoint2 GetPointOnLine(const DPoint2 &a, const DPoint2 &b, double t)
{
    return DPoint2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
}

// --- Intersections of straight elements --------------------------------------

// Lines A1A2 and B1B2; false (out untouched) when parallel.
bool LinesIntersect(const Point2 &a1, const Point2 &a2, const Point2 &b1, const Point2 &b2,
                    Point2 &out);
bool LinesIntersect(const DPoint2 &a1, const DPoint2 &a2, const DPoint2 &b1, const DPoint2 &b2,
                    DPoint2 &out);

// Closed segments: touching ends intersect; parallel and collinear ones never do.
bool SegmentsIntersect(const Point2 &a1, const Point2 &a2, const Point2 &b1, const Point2 &b2,
                       Point2 &out);
bool SegmentsIntersect(const DPoint2 &a1, const DPoint2 &a2, const DPoint2 &b1, const DPoint2 &b2,
                       DPoint2 &out);
// Also gives the parameters on both segments: ua once the segments are not
// parallel, ub once ua lies in [0, 1].
bool SegmentsIntersect(const Point2 &a1, const Point2 &a2, const Point2 &b1, const Point2 &b2,
                       Point2 &out, float &ua, float &ub);

// Whether the segment touches the closed rectangle.
bool SegmentIntersectsRect(const Point2 &a, const Point2 &b, const Rect2 &r);

// The x of line AB at height y (false, x untouched, for a horizontal line);
// LineYatX swaps the axes.
bool LineXatY(const Point2 &a, const Point2 &b, float &x, float y);
bool LineYatX(const Point2 &a, const Point2 &b, float &y, float x);
// As the line forms, but true only when y lies within the segment's y range
// (x is written even when it does not).
bool SegmentXatY(const Point2 &a, const Point2 &b, float &x, float y);
bool SegmentYatX(const Point2 &a, const Point2 &b, float &y, float x);

// --- Signed gaps between segments --------------------------------------------

// The vertical gap between segment A and segment B over their shared x range,
// A minus B (positive when A lies above). False, with d the largest float,
// when the x ranges do not meet. Gaps below DistanceThresholdMm become 0.
bool SegmentSignedVerticalDistance(const Point2 &a1, const Point2 &a2, const Point2 &b1,
                                   const Point2 &b2, float &d);
// The same across: the gap in x over the shared y range, positive when A lies
// to the right.
bool SegmentSignedHorizontalDistance(const Point2 &a1, const Point2 &a2, const Point2 &b1,
                                     const Point2 &b2, float &d);

// --- Circles -------------------------------------------------------------------

// Appends the crossings of the infinite line AB with the circle (two, or one
// for a tangent); false, nothing appended, when the line misses it.
bool LineIntersectsCircle(const Point2 &a, const Point2 &b, const Point2 &centre, float radius,
                          QList<Point2> &points);
bool LineIntersectsCircle(const DPoint2 &a, const DPoint2 &b, const DPoint2 &centre, double radius,
                          QList<DPoint2> &points);

// --- Fitting to a run of points ------------------------------------------------

// The largest distance of an inner point from the segment first→last; 0 for
// fewer than three points.
float LineFit(const QList<Point2> &points);
// The least-distance circle; returns the largest distance of a point from the
// centre. An empty run leaves the outputs and returns 0.
float CircleFit(const QList<Point2> &points, Point2 &centre, float &radius);
// The circle through the first, middle and last points, measured against the
// whole run, which must turn one way around it. Returns the deviation, or
// ArcFitFailedDeviationMm (outputs untouched but deviation) when it is no arc.
float ArcFit(const QList<Point2> &points, Point2 &centre, float &radius, float &deviation);

// --- Angles and comparisons -----------------------------------------------------

// The signed angle from u to v in (−π, π], positive counter-clockwise (y up);
// π for opposite vectors, 0 when either has no length.
float AngleBetween(const Point2 &u, const Point2 &v);
// The same at b, from a − b to c − b.
float AngleBetween(const Point2 &a, const Point2 &b, const Point2 &c);

inline bool fEpsilonCompare(float a, float b)
{
    return std::fabs(a - b) < ScalarEqualToleranceUnitless;
}
// −1 below zero, otherwise +1 (the sign of 0 is +1).
inline float sgn(float x) { return x < 0.0f ? -1.0f : 1.0f; }
