#include "core/BezierGeometry.h"

#include "CapturedLog.h"
#include "core/LineGeometry.h"

#include "TestSupport.h"

#include <QLineF>
#include <QList>
#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <limits>

namespace {

using BezTestCurve = std::array<Point2, 4>;

// An independent evaluation: de Casteljau in double.
DPoint2 bezTestPoint(const BezTestCurve &c, double t)
{
    DPoint2 p[4] = { DPoint2(c[0]), DPoint2(c[1]), DPoint2(c[2]), DPoint2(c[3]) };
    for (int level = 3; level > 0; --level) {
        for (int i = 0; i < level; ++i)
            p[i] = p[i] + (p[i + 1] - p[i]) * t;
    }
    return p[0];
}

QList<QPointF> bezTestPolyline(const BezTestCurve &c, int segments)
{
    QList<QPointF> points;
    for (int i = 0; i <= segments; ++i)
        points.append(bezTestPoint(c, double(i) / segments).ToQPointF());
    return points;
}

double bezTestDistanceToCurve(const BezTestCurve &c, const Point2 &p)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i <= 20000; ++i)
        best = std::min(best, (bezTestPoint(c, i / 20000.0) - DPoint2(p)).Length());
    return best;
}

// Crossings of two polylines, from the toolkit's line intersection.
QList<QPointF> bezTestCrossings(const QList<QPointF> &a, const QList<QPointF> &b)
{
    QList<QPointF> crossings;
    for (qsizetype i = 1; i < a.size(); ++i) {
        const QLineF la(a[i - 1], a[i]);
        for (qsizetype j = 1; j < b.size(); ++j) {
            QPointF at;
            if (la.intersects(QLineF(b[j - 1], b[j]), &at) == QLineF::BoundedIntersection) {
                bool known = false;
                for (const QPointF &c : std::as_const(crossings))
                    known = known || QLineF(c, at).length() < 1e-6;
                if (!known)
                    crossings.append(at);
            }
        }
    }
    return crossings;
}

// Every expected point has a found one nearby and the other way round.
void expectSamePoints(const QList<Point2> &found, const QList<QPointF> &expected, double tolerance)
{
    for (const QPointF &e : expected) {
        bool matched = false;
        for (const Point2 &f : found)
            matched = matched || QLineF(f.ToQPointF(), e).length() < tolerance;
        EXPECT_TRUE(matched) << "missing " << e.x() << ", " << e.y();
    }
    for (const Point2 &f : found) {
        bool matched = false;
        for (const QPointF &e : expected)
            matched = matched || QLineF(f.ToQPointF(), e).length() < tolerance;
        EXPECT_TRUE(matched) << "spurious " << f.x << ", " << f.y;
    }
}

BezTestCurve bezTestScaled(const BezTestCurve &c, float scale, Point2 offset = Point2())
{
    return { c[0] * scale + offset, c[1] * scale + offset, c[2] * scale + offset,
             c[3] * scale + offset };
}

const BezTestCurve kBezTestArch = { Point2(0, 0), Point2(2, 6), Point2(8, 6), Point2(10, 0) };
const BezTestCurve kBezTestEss = { Point2(0, 0), Point2(10, 8), Point2(0, 8), Point2(10, 0) };
const BezTestCurve kBezTestWave = { Point2(0, 0), Point2(3, 6), Point2(7, -6), Point2(10, 0) };
// Mirror-symmetric about x = 5 with a loop whose crossing lies on that axis.
const BezTestCurve kBezTestLoop = { Point2(0, 0), Point2(15, 10), Point2(-5, 10), Point2(10, 0) };

// Counts the flattening's depth messages instead of printing them.
class BezTestDepthMessages {
public:
    int count() const
    {
        return m_log.count(QStringLiteral("subDiv depth >= 10 - this is probably bad"));
    }

private:
    CapturedLog m_log;
};

} // namespace

TEST(BezierGeometryTest, EvaluationAgreesWithDeCasteljau)
{
    QRandomGenerator random(99);
    for (int n = 0; n < 50; ++n) {
        BezTestCurve c;
        for (Point2 &p : c)
            p = Point2(float(random.bounded(200.0) - 100), float(random.bounded(200.0) - 100));
        Point2 power[4];
        BezierCoef(c.data(), power);
        for (const float t : { 0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f }) {
            SCOPED_TRACE(testing::Message() << "curve " << n << " t " << t);
            const DPoint2 expected = bezTestPoint(c, t);
            const Point2 p = GetPointOnBezier(c[0], c[1], c[2], c[3], t);
            EXPECT_NEAR(p.x, expected.x, 1e-4);
            EXPECT_NEAR(p.y, expected.y, 1e-4);
            const DPoint2 d = GetPointOnBezier(DPoint2(c[0]), DPoint2(c[1]), DPoint2(c[2]),
                                               DPoint2(c[3]), double(t));
            EXPECT_NEAR(d.x, expected.x, 1e-9);
            EXPECT_NEAR(d.y, expected.y, 1e-9);
            const Point2 fromPower = ((power[0] * t + power[1]) * t + power[2]) * t + power[3];
            EXPECT_NEAR(fromPower.x, expected.x, 1e-3);
            EXPECT_NEAR(fromPower.y, expected.y, 1e-3);

            const double h = 1e-6;
            const DPoint2 slope = (bezTestPoint(c, t + h) - bezTestPoint(c, t - h)) / (2 * h);
            const Point2 tangent = GetNormalOnBezier(c[0], c[1], c[2], c[3], t);
            EXPECT_NEAR(tangent.x, slope.x, 1e-2);
            EXPECT_NEAR(tangent.y, slope.y, 1e-2);

            Point2 split[7];
            SplitBezierCurve(c.data(), t, split);
            EXPECT_NEAR(split[3].x, expected.x, 1e-4);
            EXPECT_NEAR(split[3].y, expected.y, 1e-4);
            const BezTestCurve left = { split[0], split[1], split[2], split[3] };
            const BezTestCurve right = { split[3], split[4], split[5], split[6] };
            const DPoint2 inLeft = bezTestPoint(left, 0.3);
            const DPoint2 inRight = bezTestPoint(right, 0.3);
            EXPECT_NEAR((inLeft - bezTestPoint(c, 0.3 * t)).Length(), 0, 1e-3);
            EXPECT_NEAR((inRight - bezTestPoint(c, t + 0.3 * (1 - t))).Length(), 0, 1e-3);
        }
        Point2 left[4], right[4];
        SubdivideBezier(c.data(), left, right);
        EXPECT_EQ(left[3], right[0]);
        EXPECT_NEAR((DPoint2(left[3]) - bezTestPoint(c, 0.5)).Length(), 0, 1e-4);
    }
}

TEST(BezierGeometryTest, SectionsRunBetweenTheirParameters)
{
    const std::pair<float, float> ranges[]
        = { { 0, 1 },    { 1, 0 },         { 0, 0.3f },      { 1, 0.3f },    { 0.3f, 1 },
            { 0.3f, 0 }, { 0.25f, 0.75f }, { 0.75f, 0.25f }, { 0.6f, 0.61f } };
    for (const auto &[t0, t1] : ranges) {
        SCOPED_TRACE(testing::Message() << t0 << " to " << t1);
        BezTestCurve section;
        GetBezierSection(kBezTestWave.data(), t0, t1, section.data());
        for (const double s : { 0.0, 0.2, 0.5, 0.8, 1.0 }) {
            const DPoint2 got = bezTestPoint(section, s);
            const DPoint2 expected = bezTestPoint(kBezTestWave, t0 + s * (t1 - t0));
            EXPECT_NEAR((got - expected).Length(), 0, 1e-4) << "s " << s;
        }
        // Ends at exactly 0 or 1 are copies, not recomputations.
        const auto exactEnd = [&](float t) { return t == 0 ? kBezTestWave[0] : kBezTestWave[3]; };
        if (t0 == 0 || t0 == 1) {
            EXPECT_EQ(section[0], exactEnd(t0));
        }
        if (t1 == 0 || t1 == 1) {
            EXPECT_EQ(section[3], exactEnd(t1));
        }
    }
}

TEST(BezierGeometryTest, FlatteningFollowsTheMidpointRule)
{
    // Control points at the thirds of the chord: straight, for any tolerance.
    for (const float tol : { 10.0f, 0.1f, 1e-3f }) {
        QList<Point2> points;
        SubdivideBezier(Point2(0, 0), Point2(3, 3), Point2(6, 6), Point2(9, 9), tol, points);
        ASSERT_EQ(points.size(), 3) << tol;
        EXPECT_EQ(points[0], Point2(0, 0));
        EXPECT_EQ(points[1], Point2(4.5f, 4.5f));
        EXPECT_EQ(points[2], Point2(9, 9));
    }
    // An S-curve with its midpoint on the chord is still split at the top.
    QList<Point2> wave;
    SubdivideBezier(kBezTestWave[0], kBezTestWave[1], kBezTestWave[2], kBezTestWave[3], 0.1f, wave);
    EXPECT_GT(wave.size(), 3);

    // The polyline stays near the curve, and finer tolerances give more points.
    qsizetype previous = 0;
    for (const float tol : { 0.5f, 0.05f, 0.005f }) {
        SCOPED_TRACE(tol);
        QList<Point2> points;
        points.append(Point2(-1, -1)); // appended to, never cleared
        SubdivideBezier(kBezTestArch[0], kBezTestArch[1], kBezTestArch[2], kBezTestArch[3], tol,
                        points);
        EXPECT_EQ(points[0], Point2(-1, -1));
        points.removeFirst();
        EXPECT_GT(points.size(), previous);
        previous = points.size();
        EXPECT_EQ(points.first(), kBezTestArch[0]);
        EXPECT_EQ(points.last(), kBezTestArch[3]);
        for (int i = 0; i <= 500; ++i) {
            const Point2 p = bezTestPoint(kBezTestArch, i / 500.0).ToPoint2();
            float nearest = std::numeric_limits<float>::max();
            for (qsizetype j = 1; j < points.size(); ++j)
                nearest = std::min(nearest, DistanceFromSegment(p, points[j - 1], points[j]));
            EXPECT_LE(nearest, 2 * tol) << "sample " << i;
        }
        QList<DPoint2> doublePoints;
        SubdivideBezier(DPoint2(kBezTestArch[0]), DPoint2(kBezTestArch[1]),
                        DPoint2(kBezTestArch[2]), DPoint2(kBezTestArch[3]), double(tol),
                        doublePoints);
        EXPECT_EQ(doublePoints.size(), points.size());
    }
}

TEST(BezierGeometryTest, FlatteningIsBoundedForAnyTolerance)
{
    BezTestDepthMessages messages;
    QList<Point2> reference;
    SubdivideBezier(kBezTestWave[0], kBezTestWave[1], kBezTestWave[2], kBezTestWave[3],
                    MinFlattenToleranceMm, reference);
    const float bad[] = { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity() };
    for (const float tol : bad) {
        SCOPED_TRACE(tol);
        QList<Point2> points;
        SubdivideBezier(kBezTestWave[0], kBezTestWave[1], kBezTestWave[2], kBezTestWave[3], tol,
                        points);
        EXPECT_EQ(points, reference);
        QList<DPoint2> doublePoints;
        SubdivideBezier(DPoint2(kBezTestWave[0]), DPoint2(kBezTestWave[1]),
                        DPoint2(kBezTestWave[2]), DPoint2(kBezTestWave[3]), double(tol),
                        doublePoints);
        EXPECT_EQ(doublePoints.size(), reference.size());
    }

    // A curve too big for the depth limit: every depth-10 piece logs and adds
    // nothing, so 2^10 − 1 midpoints and the two ends remain.
    const BezTestCurve huge = bezTestScaled(kBezTestArch, 1e5f);
    const int before = messages.count();
    QList<Point2> points;
    SubdivideBezier(huge[0], huge[1], huge[2], huge[3], 0.0f, points);
    EXPECT_EQ(points.size(), 1025);
    EXPECT_EQ(messages.count() - before, 1024);
}

TEST(BezierGeometryTest, ClosestPointAgreesWithDenseSampling)
{
    EXPECT_LE(ClosestPointOnBezier(kBezTestArch[0], kBezTestArch[0], kBezTestArch[1],
                                   kBezTestArch[2], kBezTestArch[3]),
              2.5e-7f);
    EXPECT_GE(ClosestPointOnBezier(kBezTestArch[3], kBezTestArch[0], kBezTestArch[1],
                                   kBezTestArch[2], kBezTestArch[3]),
              1 - 2.5e-7f);

    const Point2 probes[] = { Point2(5, 5),   Point2(5, 3),     Point2(1, 1),   Point2(9, 1.5f),
                              Point2(-2, -1), Point2(12, 0.5f), Point2(3, 5.5f) };
    for (const Point2 &p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        float t = -1;
        const float distance = BestDistanceFromBezier(p, kBezTestArch[0], kBezTestArch[1],
                                                      kBezTestArch[2], kBezTestArch[3], t);
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
        EXPECT_NEAR(distance, bezTestDistanceToCurve(kBezTestArch, p), 1e-3);
        EXPECT_NEAR(distance, (bezTestPoint(kBezTestArch, t) - DPoint2(p)).Length(), 1e-4);
    }
}

TEST(BezierGeometryTest, PointOnCurveWithinTolerance)
{
    const float tol = 0.01f;
    for (const float t : { 0.05f, 0.3f, 0.5f, 0.77f, 0.95f }) {
        SCOPED_TRACE(t);
        const Point2 on = bezTestPoint(kBezTestWave, t).ToPoint2();
        Point2 normal = GetNormalOnBezier(kBezTestWave[0], kBezTestWave[1], kBezTestWave[2],
                                          kBezTestWave[3], t);
        normal = Point2(-normal.y, normal.x).Normalized();
        EXPECT_TRUE(PointIntersectsCurve(on, kBezTestWave.data(), tol));
        EXPECT_TRUE(PointIntersectsCurve(on + normal * (0.5f * tol), kBezTestWave.data(), tol));
        EXPECT_TRUE(PointIntersectsCurve(on - normal * (0.5f * tol), kBezTestWave.data(), tol));
        EXPECT_FALSE(PointIntersectsCurve(on + normal * (2 * tol), kBezTestWave.data(), tol));
        EXPECT_FALSE(PointIntersectsCurve(on - normal * (2 * tol), kBezTestWave.data(), tol));
    }
    EXPECT_TRUE(
        PointIntersectsCurve(kBezTestWave[3] + Point2(0.005f, 0), kBezTestWave.data(), tol));
    EXPECT_FALSE(PointIntersectsCurve(Point2(50, 50), kBezTestWave.data(), tol));
}

TEST(BezierGeometryTest, FlatnessAndOverlapTests)
{
    EXPECT_TRUE(BezierApproxLine(Point2(0, 0), Point2(1, 1), Point2(2, 2), Point2(3, 3), 0.0f));
    // B(0.5) of the arch lies 4.5 above the chord's midpoint.
    EXPECT_TRUE(BezierApproxLine(kBezTestArch[0], kBezTestArch[1], kBezTestArch[2], kBezTestArch[3],
                                 4.5f * 4.5f));
    EXPECT_FALSE(BezierApproxLine(kBezTestArch[0], kBezTestArch[1], kBezTestArch[2],
                                  kBezTestArch[3], 4.4f * 4.4f));

    const BezTestCurve shifted
        = bezTestScaled(kBezTestArch, 1, Point2(10, 0)); // shares the end (10, 0)
    EXPECT_TRUE(BezierCurvesOverlap(kBezTestArch.data(), shifted.data()));
    const BezTestCurve apart = bezTestScaled(kBezTestArch, 1, Point2(10.5f, 0));
    EXPECT_FALSE(BezierCurvesOverlap(kBezTestArch.data(), apart.data()));
    // The control points reach up to 6, the halved polygon only to 4.5.
    const BezTestCurve above = { Point2(0, 5), Point2(3, 5), Point2(6, 5), Point2(9, 5) };
    EXPECT_FALSE(BezierCurvesOverlap(kBezTestArch.data(), above.data()));
}

TEST(BezierGeometryTest, CubicRootsTakeTheirPaths)
{
    struct Case {
        const char *name;
        double coef[4];
        double roots[3];
    };
    const Case cases[] = {
        // 2(t − 0.2)(t − 0.5)(t − 0.9)
        { "three roots", { 2, -3.2, 1.46, -0.18 }, { 0.2, 0.5, 0.9 } },
        // (t − 0.3)(t² + 1)
        { "one real root", { 1, -0.3, 1, -0.3 }, { 0.3, -1, -1 } },
        // (t − 2)(t − 0.25)(t + 1)
        { "roots outside dropped", { 1, -1.25, -1.75, 0.5 }, { 0.25, -1, -1 } },
        // a = 0.04: solved as t² − 0.3t − 0.105 (root ≈ 0.507), then refined
        // on the cubic to its root 0.5; the quadratic's negative root stays.
        { "quadratic then Newton", { 0.04, 1, -0.3, -0.105 }, { 0.5, -0.2070714214, -1 } },
        // Linear: the root is returned unchecked and unrefined.
        { "linear", { 1e-5, 1e-5, 2, -3 }, { 1.5, -1, -1 } },
        { "constant", { 0, 0, 0, 1 }, { -1, -1, -1 } },
        { "not a number", { std::nan(""), 1, 1, 1 }, { -1, -1, -1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double roots[3];
        BezierCubicRoots(c.coef, roots);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 1e-9) << "root " << i;
    }
    // A double root: both values present.
    const double twice[4] = { 1, -1.25, 0.5, -0.0625 }; // (t − 0.5)²(t − 0.25)
    double roots[3];
    BezierCubicRoots(twice, roots);
    EXPECT_NEAR(roots[0], 0.25, 1e-6);
    EXPECT_NEAR(roots[1], 0.5, 1e-4);
}

TEST(BezierGeometryTest, SegmentCrossingsAgreeWithDenseSampling)
{
    struct Case {
        const char *name;
        BezTestCurve curve;
        Point2 a, b;
    };
    const Case cases[] = {
        { "arch across", kBezTestArch, Point2(-1, 2), Point2(11, 2.5f) },
        { "arch one side", kBezTestArch, Point2(1, -1), Point2(3, 6) },
        { "arch missed", kBezTestArch, Point2(-1, 7), Point2(11, 7) },
        { "arch short segment", kBezTestArch, Point2(4, 1), Point2(6, 2) },
        { "wave three times", kBezTestWave, Point2(-1, 0.2f), Point2(11, -0.3f) },
        { "wave vertical", kBezTestWave, Point2(2, -5), Point2(2, 5) },
        { "ess", kBezTestEss, Point2(-1, 3), Point2(11, 3.1f) },
        { "loop", kBezTestLoop, Point2(-1, 4), Point2(11, 4) },
        { "tiny curve", bezTestScaled(kBezTestWave, 0.01f), Point2(-0.01f, 0.002f),
          Point2(0.11f, -0.003f) },
        { "small arch", bezTestScaled(kBezTestArch, 0.03f), Point2(-0.01f, 0.05f),
          Point2(0.31f, 0.06f) },
        { "big curve", bezTestScaled(kBezTestArch, 100), Point2(-100, 200), Point2(1100, 250) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const float size = (c.curve[3] - c.curve[0]).Length();
        QList<Point2> points;
        QList<float> ts;
        const bool any = LineIntersectsBezier(c.a, c.b, c.curve.data(), points, ts);
        ASSERT_EQ(points.size(), ts.size());
        EXPECT_EQ(any, !points.isEmpty());
        const QList<QPointF> expected = bezTestCrossings(bezTestPolyline(c.curve, 4000),
                                                         { c.a.ToQPointF(), c.b.ToQPointF() });
        expectSamePoints(points, expected, 1e-3 * size / 10 + 1e-4);
        for (qsizetype i = 0; i < points.size(); ++i) {
            EXPECT_NEAR((bezTestPoint(c.curve, ts[i]) - DPoint2(points[i])).Length(), 0,
                        1e-4 * size / 10 + 1e-5);
        }
        QList<Point2> segmentPoints;
        QList<float> segmentTs;
        EXPECT_EQ(SegmentIntersectsBezier(c.a, c.b, c.curve.data(), segmentPoints, segmentTs),
                  !expected.isEmpty());
    }
}

TEST(BezierGeometryTest, SegmentEndingOnTheCurve)
{
    const Point2 on = bezTestPoint(kBezTestArch, 0.3).ToPoint2();
    QList<Point2> points;
    QList<float> ts;
    EXPECT_TRUE(LineIntersectsBezier(on, on + Point2(0, 3), kBezTestArch.data(), points, ts));
    ASSERT_FALSE(points.isEmpty());
    EXPECT_EQ(points[0], on);
    EXPECT_NEAR(ts[0], 0.3f, 1e-4f);
    // The curve's own ends found by the end tests, with parameters 0 and 1.
    points.clear();
    ts.clear();
    EXPECT_TRUE(
        LineIntersectsBezier(Point2(-5, 0), Point2(15, 0), kBezTestArch.data(), points, ts));
    EXPECT_TRUE(ts.contains(0.0f));
    EXPECT_TRUE(ts.contains(1.0f));
}

TEST(BezierGeometryTest, CurveCrossingsAgreeWithDenseSampling)
{
    struct Case {
        const char *name;
        BezTestCurve a, b;
    };
    const Case cases[] = {
        { "arch and raised wave", kBezTestArch, bezTestScaled(kBezTestWave, 1, Point2(0, 2)) },
        { "arch and flipped arch", kBezTestArch, bezTestScaled(kBezTestArch, -1, Point2(10, 4)) },
        { "ess and raised wave", kBezTestEss, bezTestScaled(kBezTestWave, 1, Point2(0.5f, 1)) },
        { "wave and shallow arch", kBezTestWave,
          bezTestScaled(kBezTestArch, 0.2f, Point2(3, -0.5f)) },
        { "apart", kBezTestArch, bezTestScaled(kBezTestArch, 1, Point2(0, 20)) },
        { "loop and line-like",
          kBezTestLoop,
          { Point2(-1, 5), Point2(3, 5.5f), Point2(7, 5.2f), Point2(11, 6) } },
        { "shared end only",
          kBezTestArch,
          { Point2(10, 0), Point2(12, 3), Point2(15, 3), Point2(17, 0) } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Point2> points;
        QList<float> ts;
        const bool any = BezierCurvesIntersect(c.a.data(), c.b.data(), 1e-3f, points, ts);
        EXPECT_EQ(any, !points.isEmpty());
        ASSERT_EQ(points.size(), ts.size());
        QList<QPointF> expected
            = bezTestCrossings(bezTestPolyline(c.a, 1000), bezTestPolyline(c.b, 1000));
        expected.removeIf([&](const QPointF &p) { // a shared end is no crossing
            return QLineF(p, c.a[3].ToQPointF()).length() < 1e-6
                && QLineF(p, c.b[0].ToQPointF()).length() < 1e-6;
        });
        expectSamePoints(points, expected, 1e-2);
        for (qsizetype i = 0; i < points.size(); ++i)
            EXPECT_NEAR((bezTestPoint(c.a, ts[i]) - DPoint2(points[i])).Length(), 0, 1e-2);
    }

    // Identical curves report nothing.
    QList<Point2> points;
    QList<float> ts;
    EXPECT_FALSE(
        BezierCurvesIntersect(kBezTestWave.data(), kBezTestWave.data(), 1e-3f, points, ts));
    EXPECT_TRUE(points.isEmpty());

    // Parameters are mapped into the caller's range.
    const BezTestCurve raised = bezTestScaled(kBezTestWave, 1, Point2(0, 2));
    ASSERT_TRUE(
        BezierCurvesIntersect(kBezTestArch.data(), raised.data(), 1e-3f, points, ts, 0.5f, 1.0f));
    QList<Point2> whole;
    QList<float> wholeTs;
    BezierCurvesIntersect(kBezTestArch.data(), raised.data(), 1e-3f, whole, wholeTs);
    ASSERT_EQ(ts.size(), wholeTs.size());
    for (qsizetype i = 0; i < ts.size(); ++i)
        EXPECT_NEAR(ts[i], 0.5f + 0.5f * wholeTs[i], 1e-5f);
}

TEST(BezierGeometryTest, SelfCrossingFoundFromBothSides)
{
    QList<Point2> points;
    QList<float> ts;
    ASSERT_TRUE(BezierIntersectsSelf(kBezTestLoop.data(), 1e-3f, points, ts));
    ASSERT_EQ(points.size(), 2);
    EXPECT_LT(ts[0], 0.5f);
    EXPECT_GT(ts[1], 0.5f);
    EXPECT_NEAR((bezTestPoint(kBezTestLoop, ts[0]) - bezTestPoint(kBezTestLoop, ts[1])).Length(), 0,
                1e-2);
    // The loop's crossing lies on its axis of symmetry, x = 5.
    EXPECT_NEAR(points[0].x, 5.0f, 1e-2f);
    EXPECT_NEAR(points[1].x, 5.0f, 1e-2f);

    points.clear();
    ts.clear();
    EXPECT_FALSE(BezierIntersectsSelf(kBezTestWave.data(), 1e-3f, points, ts));
    EXPECT_FALSE(BezierIntersectsSelf(kBezTestArch.data(), 1e-3f, points, ts));
    EXPECT_TRUE(points.isEmpty());
}

TEST(BezierGeometryTest, CurveSearchesClampBadTolerances)
{
    const BezTestCurve raised = bezTestScaled(kBezTestWave, 1, Point2(0, 2));
    QList<Point2> reference;
    QList<float> referenceTs;
    BezierCurvesIntersect(kBezTestArch.data(), raised.data(), MinFlattenToleranceMm, reference,
                          referenceTs);
    ASSERT_EQ(reference.size(), 2);
    for (const float tol : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() }) {
        SCOPED_TRACE(tol);
        QList<Point2> points;
        QList<float> ts;
        BezierCurvesIntersect(kBezTestArch.data(), raised.data(), tol, points, ts);
        EXPECT_EQ(points, reference);
        QList<Point2> self;
        QList<float> selfTs;
        EXPECT_TRUE(BezierIntersectsSelf(kBezTestLoop.data(), tol, self, selfTs));
        EXPECT_EQ(self.size(), 2);
    }
}

TEST(BezierGeometryTest, ArcsRoundTrip)
{
    struct Case {
        const char *name;
        float a0, a1;
        int pieces;
    };
    const Case cases[] = {
        { "full circle", 0.3f, 0.3f + float(2 * PI), 4 },
        { "three quarters and a bit", 0, float(1.5 * PI) + 0.01f, 4 },
        { "quarter", 1, 1 + float(PI / 2), 1 },
        { "clockwise half", float(PI), 0, 2 },
        { "more than a turn", 0, 10, 4 },
        { "too small", 1, 1 + 1e-6f, 0 },
    };
    const Point2 centre(20, -5);
    const float radius = 7;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Point2> points;
        EXPECT_EQ(MakeBezierArc(centre, radius, c.a0, c.a1, points), c.pieces);
        ASSERT_EQ(points.size(), 4 * c.pieces);
        if (c.pieces == 0)
            continue;
        EXPECT_TRUE(points.first().EpsilonCompare(
            centre + Point2(std::cos(c.a0), std::sin(c.a0)) * radius, 1e-4f));
        for (int piece = 0; piece < c.pieces; ++piece) {
            const BezTestCurve curve = { points[4 * piece], points[4 * piece + 1],
                                         points[4 * piece + 2], points[4 * piece + 3] };
            if (piece > 0) {
                EXPECT_EQ(curve[0], points[4 * piece - 1]);
            }
            for (int i = 0; i <= 50; ++i)
                EXPECT_NEAR((bezTestPoint(curve, i / 50.0) - DPoint2(centre)).Length(), radius,
                            3e-4 * radius);
            Point2 foundCentre;
            float foundRadius = 0;
            ASSERT_TRUE(
                IsBezierArc(curve[0], curve[1], curve[2], curve[3], foundCentre, foundRadius))
                << piece;
            EXPECT_TRUE(foundCentre.EpsilonCompare(centre, 1e-3f));
            EXPECT_NEAR(foundRadius, radius, 1e-3f);
            DPoint2 doubleCentre;
            double doubleRadius = 0;
            EXPECT_TRUE(IsBezierArc(DPoint2(curve[0]), DPoint2(curve[1]), DPoint2(curve[2]),
                                    DPoint2(curve[3]), doubleCentre, doubleRadius));
            EXPECT_NEAR(doubleRadius, radius, 1e-3);
        }
    }
    // The clockwise half passes through the top of the circle.
    QList<Point2> half;
    MakeBezierArc(centre, radius, float(PI), 0, half);
    EXPECT_TRUE(half[3].EpsilonCompare(centre + Point2(0, radius), 1e-4f));

    // Appending counts the whole list.
    QList<Point2> list(4);
    EXPECT_EQ(MakeBezierArc(centre, radius, 0, float(PI / 2), list), 2);

    Point2 unchanged(1, 2);
    float unchangedRadius = 3;
    EXPECT_FALSE(IsBezierArc(Point2(0, 0), Point2(3, 0), Point2(6, 0), Point2(9, 0), unchanged,
                             unchangedRadius));
    EXPECT_FALSE(IsBezierArc(kBezTestWave[0], kBezTestWave[1], kBezTestWave[2], kBezTestWave[3],
                             unchanged, unchangedRadius));
    EXPECT_EQ(unchanged, Point2(1, 2));
    EXPECT_EQ(unchangedRadius, 3.0f);
}
