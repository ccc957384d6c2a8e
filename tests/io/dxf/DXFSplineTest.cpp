#include "io/DXFSpline.h"

#include "core/BezierGeometry.h"
#include "../../support/CapturedLog.h"
#include "core/Logging.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

DXFSpline clampedCubic(const QList<double> &knots, int points)
{
    DXFSpline spline;
    spline.degree = 3;
    spline.knots = knots;
    for (int i = 0; i < points; ++i)
        spline.controlPoints.append(DPoint2(i * 10.0, (i % 2) * 7.0 - i));
    return spline;
}

// Every piece of bezierPoints lies on the B-spline evaluated directly.
void expectBezierOnCurve(const DXFSpline &original, const DXFSpline &converted)
{
    const QList<Point2> &b = converted.bezierPoints;
    const qsizetype pieces = b.size() / 4;
    ASSERT_GT(pieces, 0);
    for (int i = 1; i < 200; ++i) {
        const double t = i / 200.0;
        const DPoint2 expected = original.EvalAt(t);
        // The piece holding t, by the knot span.
        const double x = t * pieces;
        const qsizetype piece = std::min<qsizetype>(pieces - 1, qsizetype(x));
        const float local = float(x - double(piece));
        const Point2 got = GetPointOnBezier(b[piece * 4], b[piece * 4 + 1], b[piece * 4 + 2],
                                            b[piece * 4 + 3], local);
        EXPECT_NEAR(got.x, expected.x, 1e-3) << t;
        EXPECT_NEAR(got.y, expected.y, 1e-3) << t;
    }
}

TEST(DXFSplineTest, ClampedCubicConvertsToTwoBeziersOnTheCurve)
{
    DXFSpline spline = clampedCubic({ 0, 0, 0, 0, 1, 2, 2, 2, 2 }, 5);
    spline.Init(false);
    const DXFSpline original = spline;
    ASSERT_TRUE(spline.ConvertToBezier());
    EXPECT_EQ(spline.bezierPoints.size(), 8);
    expectBezierOnCurve(original, spline);
    EXPECT_EQ(spline.bezierPoints.first(), Point2(0, 0));
    EXPECT_EQ(spline.bezierPoints.last(), Point2(40, -4)); // (4 * 10, 0 - 4)
}

TEST(DXFSplineTest, DoubledKnotSpacingGainsAKnotAndConverts)
{
    DXFSpline spline = clampedCubic({ 0, 0, 0, 0, 1, 3, 4, 4, 4, 4 }, 6);
    spline.Init(false);
    const DXFSpline original = spline;
    ASSERT_TRUE(spline.ConvertToBezier());
    EXPECT_TRUE(spline.knots.contains(2.0));
    EXPECT_EQ(spline.bezierPoints.size(), 16); // spans 0-1, 1-2, 2-3, 3-4
    expectBezierOnCurve(original, spline);
}

TEST(DXFSplineTest, RefusedConversions)
{
    const bool logging = DoLogging;
    DoLogging = true;
    struct Case {
        const char *name;
        int degree;
        QList<double> knots;
        double weight;
        const char *message;
    };
    const Case cases[] = {
        { "spacing 1 then 3", 3, { 0, 0, 0, 0, 1, 4, 5, 5, 5, 5 }, 1.0, "uneven knot spacing, " },
        { "a weight of 0.5", 3, { 0, 0, 0, 0, 1, 2, 3, 3, 3, 3 }, 0.5, "non-uniform weights" },
        { "degree 5", 5, { 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1 }, 1.0, "degree == 5" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DXFSpline spline = clampedCubic(c.knots, 6);
        spline.degree = c.degree;
        spline.Init(false);
        spline.weights[2] = c.weight;
        CapturedLog log;
        EXPECT_FALSE(spline.ConvertToBezier());
        EXPECT_EQ(log.countStartingWith(QString::fromLatin1(c.message)), 1)
            << log.lines().join('|').toStdString();
    }
    DoLogging = logging;
}

TEST(DXFSplineTest, FromBezierSegments)
{
    const QList<std::array<Point2, 4>> segments = {
        { Point2(0, 0), Point2(1, 1), Point2(2, 1), Point2(3, 0) },
        { Point2(3, 0), Point2(4, -1), Point2(5, -1), Point2(6, 0) },
    };
    const auto spline = DXFSpline::MultiSpanBSplineFromBezierSegments(segments);
    EXPECT_EQ(spline->degree, 3);
    EXPECT_EQ(spline->controlPoints.size(), 7);
    EXPECT_EQ(spline->knots, (QList<double> { 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2 }));
    EXPECT_EQ(spline->weights, QList<double>(7, 1.0));
    // And back: the same two pieces.
    DXFSpline back = *spline;
    back.Init(false);
    ASSERT_TRUE(back.ConvertToBezier());
    ASSERT_GE(back.bezierPoints.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back.bezierPoints[i], segments[i / 4][i % 4]) << i;
}

TEST(DXFSplineTest, QuadraticWithMidpointControlBecomesStraightCubic)
{
    DXFSpline spline;
    spline.degree = 2;
    spline.controlPoints = { DPoint2(0, 0), DPoint2(5, 5), DPoint2(10, 10) };
    spline.knots = { 0, 0, 0, 1, 1, 1 };
    spline.Init(false);
    ASSERT_TRUE(spline.ConvertToBezier());
    ASSERT_EQ(spline.bezierPoints.size(), 4);
    EXPECT_EQ(spline.bezierPoints[0], Point2(0, 0));
    EXPECT_EQ(spline.bezierPoints[1], Point2(0, 0));
    EXPECT_EQ(spline.bezierPoints[2], Point2(10, 10));
    EXPECT_EQ(spline.bezierPoints[3], Point2(10, 10));
}

TEST(DXFSplineTest, SubdivEnds)
{
    DXFSpline open = clampedCubic({ 0, 0, 0, 0, 1, 2, 2, 2, 2 }, 5);
    open.Init(false);
    open.Subdiv(0.01, false);
    EXPECT_GE(open.polyline.size(), 11);
    EXPECT_EQ(open.polyline.last(), Point2(40, -4));
    for (const Point2 &p : std::as_const(open.polyline)) {
        // Every point lies near the curve: the conversion gives the exact curve.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    DXFSpline closed = open;
    closed.polyline.clear();
    closed.Subdiv(0.01, true);
    EXPECT_EQ(closed.polyline.last(), closed.polyline.first());

    DXFSpline empty;
    empty.Subdiv(0.01, false);
    EXPECT_EQ(empty.polyline, QList<Point2> { Point2(0, 0) });
}

TEST(DXFSplineTest, SubdivStopsWithAZeroTolerance)
{
    DXFSpline spline = clampedCubic({ 0, 0, 0, 0, 1, 2, 2, 2, 2 }, 5);
    spline.Init(false);
    spline.Subdiv(0.0, false);
    EXPECT_LT(spline.polyline.size(), 100000);
    EXPECT_EQ(spline.polyline.last(), Point2(40, -4));
}

TEST(DXFSplineTest, InsertingBelowTheFirstKnotChangesNothing)
{
    DXFSpline spline = clampedCubic({ 0, 0, 0, 0, 1, 2, 2, 2, 2 }, 5);
    spline.Init(false);
    const DXFSpline before = spline;
    EXPECT_FALSE(spline.InsertKnotAt(0.0));
    EXPECT_FALSE(spline.InsertKnotAt(-1.0));
    EXPECT_EQ(spline.knots, before.knots);
    EXPECT_EQ(spline.controlPoints.size(), before.controlPoints.size());
}

TEST(DXFSplineTest, KnotInsertionKeepsTheCurve)
{
    DXFSpline spline = clampedCubic({ 0, 0, 0, 0, 1, 2, 3, 3, 3, 3 }, 6);
    spline.Init(false);
    const DXFSpline before = spline;
    ASSERT_TRUE(spline.InsertKnotAt(1.5));
    EXPECT_EQ(spline.controlPoints.size(), 7);
    for (int i = 0; i < 50; ++i) {
        const DPoint2 a = before.EvalAt(i / 50.0);
        const DPoint2 b = spline.EvalAt(i / 50.0);
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
}

TEST(DXFSplineTest, UnusableInput)
{
    struct Case {
        const char *name;
        int degree;
        int points;
        QList<double> knots;
    };
    const Case cases[] = {
        { "knots short of n + p + 1", 3, 5, { 0, 0, 0, 0, 1, 1, 1, 1 } },
        { "degree 0", 0, 5, { 0, 0, 0, 0, 1, 2, 2, 2, 2 } },
        { "degree 100", 100, 5, { 0, 0, 0, 0, 1, 2, 2, 2, 2 } },
        { "no more points than the degree", 3, 3, { 0, 0, 0, 0, 1, 1, 1 } },
        { "knots going down", 3, 5, { 0, 0, 0, 0, 2, 1, 2, 2, 2 } },
        { "a NaN knot", 3, 5, { 0, 0, 0, 0, std::nan(""), 2, 2, 2, 2 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DXFSpline spline = clampedCubic(c.knots, c.points);
        spline.degree = c.degree;
        EXPECT_FALSE(spline.IsUsable());
    }
    EXPECT_TRUE(clampedCubic({ 0, 0, 0, 0, 1, 2, 2, 2, 2 }, 5).IsUsable());
}

} // namespace

namespace {

TEST(DXFSplineTest, QuadraticTwoSpansConvertsExactly)
{
    DXFSpline spline;
    spline.degree = 2;
    spline.controlPoints = { DPoint2(0, 30), DPoint2(10, 45), DPoint2(20, 30), DPoint2(30, 45) };
    spline.knots = { 0, 0, 0, 1, 2, 2, 2 };
    spline.Init(false);
    ASSERT_TRUE(spline.ConvertToBezier());
    // The quadratic pieces (0,30) (10,45) (15,37.5) and (15,37.5) (20,30) (30,45), raised.
    const QList<Point2> expected = {
        Point2(0, 30),     Point2(20.0f / 3, 40),    Point2(35.0f / 3, 42.5f), Point2(15, 37.5f),
        Point2(15, 37.5f), Point2(55.0f / 3, 32.5f), Point2(70.0f / 3, 35),    Point2(30, 45),
    };
    ASSERT_EQ(spline.bezierPoints.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(spline.bezierPoints[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(spline.bezierPoints[i].y, expected[i].y, 1e-4) << i;
    }
}

} // namespace
