#include "core/LineGeometry.h"

#include "TestSupport.h"

#include <QLineF>
#include <QList>
#include <QRandomGenerator>

#include <cfloat>
#include <cmath>

namespace {

QList<Point2> lineGeomCirclePoints(Point2 centre, float radius, float from, float to, int count)
{
    QList<Point2> points;
    for (int i = 0; i < count; ++i) {
        const float a = from + (to - from) * float(i) / float(count - 1);
        points.append(centre + Point2(std::cos(a), std::sin(a)) * radius);
    }
    return points;
}

} // namespace

TEST(LineGeometryTest, DistancesFromLinesAndSegments)
{
    const Point2 a(0, 0), b(10, 0);
    struct Case {
        const char *name;
        Point2 p;
        float lineDistance;
        float segmentDistance;
        float t;
    };
    const Case cases[] = {
        { "above the middle", Point2(5, 3), 3, 3, 0.5f },
        { "beyond b", Point2(13, 4), 4, 5, 1.3f },
        { "before a", Point2(-3, -4), 4, 5, -0.3f },
        { "exactly at b", Point2(10, 0), 0, 0, 1.0f },
        { "on the line beyond a", Point2(-2, 0), 0, 2, -0.2f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        float t = -99;
        EXPECT_NEAR(DistanceFromLine(c.p, a, b, t), c.lineDistance, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
        EXPECT_NEAR(DistanceFromSegment(c.p, a, b), c.segmentDistance, 1e-6f);
        EXPECT_NEAR(DistanceFromSegment(DPoint2(c.p), DPoint2(a), DPoint2(b)), c.segmentDistance,
                    1e-9);
        EXPECT_NEAR(NearestTFromSegment(DPoint2(c.p), DPoint2(a), DPoint2(b)), c.t, 1e-6);
    }
    // A segment of zero length measures from its point instead of dividing by zero.
    float t = -1;
    EXPECT_FLOAT_EQ(DistanceFromLine(Point2(3, 4), a, a, t), 5.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(DistanceFromSegment(Point2(3, 4), a, a), 5.0f);
    EXPECT_DOUBLE_EQ(DistanceFromSegment(DPoint2(3, 4), DPoint2(), DPoint2()), 5.0);
    EXPECT_EQ(GetPointOnLine(Point2(1, 1), Point2(3, 5), 0.5f), Point2(2, 3));
}

TEST(LineGeometryTest, SegmentsIntersectByTheClosedRule)
{
    struct Case {
        const char *name;
        Point2 a1, a2, b1, b2;
        bool intersects;
        Point2 at;
    };
    const Case cases[] = {
        { "crossing", { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }, true, { 1, 1 } },
        { "touching ends", { 0, 0 }, { 1, 0 }, { 1, 0 }, { 1, 5 }, true, { 1, 0 } },
        { "t junction", { 0, 0 }, { 2, 0 }, { 1, 0 }, { 1, 3 }, true, { 1, 0 } },
        { "collinear overlap", { 0, 0 }, { 2, 0 }, { 1, 0 }, { 3, 0 }, false, {} },
        { "parallel", { 0, 0 }, { 2, 0 }, { 0, 1 }, { 2, 1 }, false, {} },
        { "lines cross beyond the ends", { 0, 0 }, { 1, 1 }, { 3, 0 }, { 2, 1 }, false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2 out(-7, -7);
        EXPECT_EQ(SegmentsIntersect(c.a1, c.a2, c.b1, c.b2, out), c.intersects);
        DPoint2 outD;
        EXPECT_EQ(
            SegmentsIntersect(DPoint2(c.a1), DPoint2(c.a2), DPoint2(c.b1), DPoint2(c.b2), outD),
            c.intersects);
        if (c.intersects) {
            EXPECT_TRUE(out.EpsilonCompare(c.at));
            EXPECT_TRUE(outD.ToPoint2().EpsilonCompare(c.at));
        }
    }
    // The lines of the last case do cross, at (1.5, 1.5).
    Point2 out;
    EXPECT_TRUE(LinesIntersect(Point2(0, 0), Point2(1, 1), Point2(3, 0), Point2(2, 1), out));
    EXPECT_TRUE(out.EpsilonCompare(Point2(1.5f, 1.5f)));
    Point2 untouched(9, 9);
    EXPECT_FALSE(LinesIntersect(Point2(0, 0), Point2(1, 1), Point2(0, 1), Point2(1, 2), untouched));
    EXPECT_EQ(untouched, Point2(9, 9));

    float ua = -1, ub = -1;
    EXPECT_TRUE(
        SegmentsIntersect(Point2(0, 0), Point2(4, 0), Point2(1, -1), Point2(1, 3), out, ua, ub));
    EXPECT_FLOAT_EQ(ua, 0.25f);
    EXPECT_FLOAT_EQ(ub, 0.25f);
}

TEST(LineGeometryTest, SegmentsAgreeWithQLineF)
{
    QRandomGenerator random(20240611);
    const auto coordinate = [&] { return float(random.bounded(200)) / 10.0f - 10.0f; };
    int crossings = 0;
    for (int i = 0; i < 2000; ++i) {
        const Point2 a1(coordinate(), coordinate()), a2(coordinate(), coordinate());
        const Point2 b1(coordinate(), coordinate()), b2(coordinate(), coordinate());
        QPointF expectedAt;
        const QLineF::IntersectionType type
            = QLineF(a1.ToQPointF(), a2.ToQPointF())
                  .intersects(QLineF(b1.ToQPointF(), b2.ToQPointF()), &expectedAt);
        DPoint2 at;
        const bool ours = SegmentsIntersect(DPoint2(a1), DPoint2(a2), DPoint2(b1), DPoint2(b2), at);
        if (type == QLineF::NoIntersection)
            continue; // parallel: we never report those
        // QLineF's bounded test is open-ended in rounding; skip near-end cases.
        const QLineF a(a1.ToQPointF(), a2.ToQPointF());
        const QLineF b(b1.ToQPointF(), b2.ToQPointF());
        const auto nearEnd = [&](const QLineF &l) {
            return QLineF(l.p1(), expectedAt).length() < 1e-6
                || QLineF(l.p2(), expectedAt).length() < 1e-6;
        };
        if (nearEnd(a) || nearEnd(b))
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(ours, type == QLineF::BoundedIntersection);
        if (ours) {
            ++crossings;
            EXPECT_NEAR(at.x, expectedAt.x(), 1e-9);
            EXPECT_NEAR(at.y, expectedAt.y(), 1e-9);
        }
    }
    EXPECT_GT(crossings, 100);
}

TEST(LineGeometryTest, SegmentAgainstRectangle)
{
    Rect2 r;
    r.SetCoords(0, 0, 10, 5);
    struct Case {
        const char *name;
        Point2 a, b;
        bool hits;
    };
    const Case cases[] = {
        { "inside", { 2, 2 }, { 3, 3 }, true },
        { "crossing", { -5, 2 }, { 15, 3 }, true },
        { "clipping the top left corner", { -1, 3 }, { 2, 6 }, true },
        { "both below", { 0, -1 }, { 10, -2 }, false },
        { "both left", { -1, 0 }, { -2, 5 }, false },
        { "passing a corner", { -1, 5.5f }, { 1, 7 }, false },
        { "on the top edge", { 2, 5 }, { 8, 5 }, true },
        { "cutting past the corner", { 9, 7 }, { 12, 4 }, false },
        { "vertical inside", { 5, -1 }, { 5, 6 }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentIntersectsRect(c.a, c.b, r), c.hits);
        EXPECT_EQ(SegmentIntersectsRect(c.b, c.a, r), c.hits);
    }
}

TEST(LineGeometryTest, CoordinatesAtXAndY)
{
    float x = -1;
    EXPECT_TRUE(LineXatY(Point2(0, 0), Point2(4, 2), x, 1));
    EXPECT_FLOAT_EQ(x, 2);
    x = -1;
    EXPECT_FALSE(SegmentXatY(Point2(4, 2), Point2(0, 0), x, 3)); // outside, but written
    EXPECT_FLOAT_EQ(x, 6);
    EXPECT_TRUE(SegmentXatY(Point2(4, 2), Point2(0, 0), x, 2));
    EXPECT_FLOAT_EQ(x, 4);
    x = -1;
    EXPECT_FALSE(SegmentXatY(Point2(0, 1), Point2(5, 1), x, 1)); // horizontal: nothing
    EXPECT_EQ(x, -1);
    float y = -1;
    EXPECT_TRUE(SegmentYatX(Point2(0, 0), Point2(4, 2), y, 4));
    EXPECT_FLOAT_EQ(y, 2);
    EXPECT_FALSE(LineYatX(Point2(3, 0), Point2(3, 2), y, 1));
}

TEST(LineGeometryTest, SignedGapsBetweenSegments)
{
    struct Case {
        const char *name;
        Point2 a1, a2, b1, b2;
        bool measured;
        float vertical;
    };
    const Case cases[] = {
        { "a above b", { 0, 1.5f }, { 4, 1.5f }, { 1, 1 }, { 6, 1 }, true, 0.5f },
        { "a below b", { 1, 1 }, { 6, 1 }, { 0, 1.5f }, { 4, 1.5f }, true, -0.5f },
        { "gap under the threshold",
          { 0, 1.000005f },
          { 4, 1.000005f },
          { 0, 1 },
          { 4, 1 },
          true,
          0 },
        { "disjoint ranges", { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, false, FLT_MAX },
        { "closest candidate wins", { 0, 0 }, { 4, 4 }, { 1, -1 }, { 3, -1 }, true, 2 },
        { "vertical a measured from b's side", { 2, 5 }, { 2, 9 }, { 0, 0 }, { 4, 0 }, true, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        float d = 123;
        EXPECT_EQ(SegmentSignedVerticalDistance(c.a1, c.a2, c.b1, c.b2, d), c.measured);
        EXPECT_NEAR(d, c.vertical, 1e-6f);
        // The same situation turned a quarter: the horizontal gap.
        const auto turn = [](Point2 p) { return Point2(p.y, p.x); };
        float across = 123;
        EXPECT_EQ(
            SegmentSignedHorizontalDistance(turn(c.a1), turn(c.a2), turn(c.b1), turn(c.b2), across),
            c.measured);
        EXPECT_NEAR(across, c.vertical, 1e-6f);
    }
}

TEST(LineGeometryTest, LineAgainstCircle)
{
    QList<Point2> points;
    EXPECT_TRUE(LineIntersectsCircle(Point2(-5, 2), Point2(5, 2), Point2(0, 0), 2, points));
    ASSERT_EQ(points.size(), 1); // tangent
    EXPECT_TRUE(points[0].EpsilonCompare(Point2(0, 2)));

    points.clear();
    EXPECT_FALSE(LineIntersectsCircle(Point2(-5, 3), Point2(5, 3), Point2(0, 0), 2, points));
    EXPECT_TRUE(points.isEmpty());
    EXPECT_FALSE(LineIntersectsCircle(Point2(1, 1), Point2(1, 1), Point2(0, 0), 2, points));
    EXPECT_TRUE(points.isEmpty());

    // Secants: both points on the circle and on the (infinite) line.
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const DPoint2 centre(random.bounded(20.0) - 10, random.bounded(20.0) - 10);
        const double radius = 0.5 + random.bounded(5.0);
        const DPoint2 a = centre + DPoint2(random.bounded(4.0) - 2, random.bounded(4.0) - 2);
        const DPoint2 b = a + DPoint2(random.bounded(2.0) + 0.1, random.bounded(2.0) - 1);
        QList<DPoint2> found;
        ASSERT_TRUE(LineIntersectsCircle(a, b, centre, radius + 4, found));
        ASSERT_EQ(found.size(), 2);
        for (const DPoint2 &p : std::as_const(found)) {
            EXPECT_NEAR((p - centre).Length(), radius + 4, 1e-9);
            EXPECT_NEAR(DistanceFromLine(p, a, b), 0.0, 1e-9);
        }
        QList<Point2> single;
        EXPECT_TRUE(LineIntersectsCircle(a.ToPoint2(), b.ToPoint2(), centre.ToPoint2(),
                                         float(radius + 4), single));
        EXPECT_EQ(single.size(), 2);
    }
}

TEST(LineGeometryTest, FittingLinesCirclesAndArcs)
{
    EXPECT_EQ(LineFit({ Point2(0, 0), Point2(5, 5) }), 0.0f);
    EXPECT_FLOAT_EQ(LineFit({ Point2(0, 0), Point2(1, 2), Point2(3, 0.5f), Point2(4, 0) }), 2.0f);
    // A closed run (first = last) measures from the common point.
    EXPECT_FLOAT_EQ(LineFit({ Point2(0, 0), Point2(3, 4), Point2(0, 0) }), 5.0f);

    const QList<Point2> ring = lineGeomCirclePoints(Point2(3, -2), 7, 0, 5.5f, 40);
    Point2 centre;
    float radius = 0;
    const float largest = CircleFit(ring, centre, radius);
    EXPECT_NEAR(centre.x, 3, 1e-3f);
    EXPECT_NEAR(centre.y, -2, 1e-3f);
    EXPECT_NEAR(radius, 7, 1e-3f);
    EXPECT_NEAR(largest, 7, 1e-3f);

    // The deviation includes the chords' midpoints: a sagitta of 1.9e-4 at one degree.
    const QList<Point2> half = lineGeomCirclePoints(Point2(10, 10), 5, 0, float(PI), 181);
    float deviation = 0;
    EXPECT_NEAR(ArcFit(half, centre, radius, deviation), 0.0f, 5e-4f);
    EXPECT_NEAR(deviation, 0.0f, 5e-4f);
    EXPECT_TRUE(centre.EpsilonCompare(Point2(10, 10), 1e-3f));
    EXPECT_NEAR(radius, 5.0f, 1e-3f);

    // Failures leave the centre and radius as they were.
    const Point2 keptCentre = centre;
    struct Failure {
        const char *name;
        QList<Point2> points;
    };
    QList<Point2> zigzag = half;
    std::swap(zigzag[50], zigzag[51]);
    const Failure failures[] = {
        { "collinear", { Point2(0, 0), Point2(1, 1), Point2(2, 2), Point2(3, 3) } },
        { "zigzag around the circle", zigzag },
        { "too few", { Point2(0, 0), Point2(1, 0) } },
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        deviation = 0;
        EXPECT_EQ(ArcFit(f.points, centre, radius, deviation), 1e23f);
        EXPECT_EQ(deviation, 1e23f);
        EXPECT_EQ(centre, keptCentre);
    }
}

TEST(LineGeometryTest, SignedAngles)
{
    struct Case {
        const char *name;
        Point2 u, v;
        float angle;
    };
    const Case cases[] = {
        { "quarter left", { 1, 0 }, { 0, 1 }, float(PI / 2) },
        { "quarter right", { 0, 1 }, { 1, 0 }, -float(PI / 2) },
        { "opposite", { 1, 0 }, { -1, 0 }, float(PI) },
        { "opposite other way", { 0, -3 }, { 0, 3 }, float(PI) },
        { "same", { 2, 2 }, { 5, 5 }, 0 },
        { "lengths do not matter", { 10, 0 }, { 0.001f, 0.001f }, float(PI / 4) },
        { "no length", { 0, 0 }, { 1, 0 }, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(AngleBetween(c.u, c.v), c.angle, 1e-6f);
    }
    EXPECT_NEAR(AngleBetween(Point2(1, 0), Point2(0, 0), Point2(0, 1)), float(PI / 2), 1e-6f);
    EXPECT_EQ(sgn(0.0f), 1.0f);
    EXPECT_EQ(sgn(-0.0f), 1.0f);
    EXPECT_EQ(sgn(-2.0f), -1.0f);
    EXPECT_TRUE(fEpsilonCompare(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(fEpsilonCompare(1.0f, 1.00001f));
}
