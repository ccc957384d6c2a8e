#pragma once

#include "core/DPoint2.h"
#include "core/Point2.h"

#include <QList>

#include <array>
#include <memory>

// The B-spline (and NURBS) curve of a DXF SPLINE entity: Cox–de Boor
// evaluation, adaptive flattening, Boehm knot insertion and the conversion of
// degree 2 and 3 curves to cubic Béziers. The reader fills degree, control
// points, weights and knots from the file, checks them with IsUsable, calls
// Init, then ConvertToBezier and, when that refuses, Subdiv. The writer builds
// one from Bézier segments. Coordinates are millimetres.
class DXFSpline {
public:
    // Degrees above this are refused: N recurses 2^degree times per value.
    static constexpr int MaxDegree = 10;
    // Interval refinement stops this deep whatever the tolerance says.
    static constexpr int MaxSubdivDepth = 16;
    // Flattening tolerances below this are raised to it (mm).
    static constexpr double MinToleranceMm = 1e-4;

    int degree = 0;
    bool periodic = false;
    bool rational = false;
    double paramStart = 0.0;
    double paramSpan = 0.0;
    QList<DPoint2> controlPoints;
    QList<double> weights;
    QList<double> knots;
    QList<Point2> polyline; // Subdiv output, appended to
    QList<Point2> bezierPoints; // ConvertToBezier output, four per cubic
    // Subdiv stops refining once polyline holds this many points.
    qint64 maxPoints = 1000000;

    // Whether the filled lists make a curve the operations can read: degree
    // 1 to MaxDegree, more control points than the degree, at least n + p + 1
    // finite, non-decreasing knots, finite points and weights. Call before Init.
    bool IsUsable() const;

    void Init(bool isPeriodic);
    DPoint2 EvalAt(double t) const;
    DPoint2 EvalAt_FullSearch(double t) const;
    double N(int i, int p, double x) const;
    void Subdiv(double tolerance, bool closed);
    void Subdiv(const DPoint2 &a, const DPoint2 &b, double ta, double tb, double tolerance,
                int depth = 0);
    bool InsertKnotAt(double x);
    bool ConvertToBezier();

    // A cubic spline through the chain of segments (each start equal to the
    // previous end); segments must not be empty.
    static std::unique_ptr<DXFSpline>
    MultiSpanBSplineFromBezierSegments(const QList<std::array<Point2, 4>> &segments);

private:
    DPoint2 Sum(double x, int first, bool allTerms, double &sumN) const;
};
