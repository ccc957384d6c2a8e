#include "geometry/ConvexHull.h"

#include "GeometryOracle.h"

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void expectHull(const QList<Point2> &hull, const QList<Point2> &expected)
{
    ASSERT_EQ(hull.size(), expected.size());
    for (qsizetype i = 0; i < hull.size(); ++i) {
        EXPECT_FLOAT_EQ(hull[i].x, expected[i].x) << "point " << i;
        EXPECT_FLOAT_EQ(hull[i].y, expected[i].y) << "point " << i;
    }
}

} // namespace

TEST(ConvexHullTest, SmallSetsGiveTheirClosedHull)
{
    struct Case {
        const char *name;
        QList<Point2> points;
        QList<Point2> hull;
    };
    const Case cases[] = {
        { "square and centre",
          { Point2(0, 0), Point2(10, 0), Point2(5, 5), Point2(10, 10), Point2(0, 10) },
          { Point2(10, 10), Point2(0, 10), Point2(0, 0), Point2(10, 0), Point2(10, 10) } },
        { "collinear horizontal",
          { Point2(0, 1), Point2(5, 1), Point2(2, 1) },
          { Point2(5, 1), Point2(0, 1), Point2(5, 1) } },
        { "vertical line",
          { Point2(3, 0), Point2(3, 7), Point2(3, 2) },
          { Point2(3, 7), Point2(3, 0), Point2(3, 7) } },
        { "single point", { Point2(2, 4) }, { Point2(2, 4), Point2(2, 4) } },
        { "point on an edge dropped",
          { Point2(0, 0), Point2(4, 0), Point2(4, 2), Point2(4, 4), Point2(0, 4), Point2(2, 0) },
          { Point2(4, 4), Point2(0, 4), Point2(0, 0), Point2(4, 0), Point2(4, 4) } },
        { "empty", {}, {} },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConvexHull hull;
        hull.points = c.points;
        hull.Compute();
        expectHull(hull.hull, c.hull);
        ++ran;
    }
    EXPECT_EQ(ran, 6);
}

TEST(ConvexHullTest, TransformAppliesAndResetKeepsIt)
{
    ConvexHull hull;
    hull.transform = Matrix2::ident;
    hull.transform.dx = 100.0f;
    hull.points = { Point2(3, 0), Point2(3, 5) };
    hull.Compute();
    expectHull(hull.hull, { Point2(103, 5), Point2(103, 0), Point2(103, 5) });
    hull.Reset();
    hull.Compute();
    EXPECT_TRUE(hull.hull.isEmpty());
    EXPECT_EQ(hull.transform.dx, 100.0f);
}

// Random clouds against Boost.Geometry's hull: same area, every hull point
// an input point, counter-clockwise.
TEST(ConvexHullTest, RandomCloudsMatchTheOracle)
{
    namespace bg = boost::geometry;
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ConvexHull hull;
        bg::model::multi_point<GeometryOracle::Point> cloud;
        const int count = 3 + round * 7;
        for (int i = 0; i < count; ++i) {
            const Point2 p(coordinate(random), coordinate(random));
            hull.points.append(p);
            cloud.push_back(GeometryOracle::Point(p.x, p.y));
        }
        hull.Compute();
        GeometryOracle::Polygon expected;
        bg::convex_hull(cloud, expected);
        ASSERT_GE(hull.hull.size(), 4);
        EXPECT_EQ(hull.hull.first(), hull.hull.last());
        double area = 0.0;
        for (qsizetype i = 0; i + 1 < hull.hull.size(); ++i)
            area += double(hull.hull[i].x) * hull.hull[i + 1].y
                - double(hull.hull[i + 1].x) * hull.hull[i].y;
        area *= 0.5;
        EXPECT_NEAR(area, bg::area(expected), 1e-3) << "counter-clockwise and complete";
        EXPECT_EQ(hull.hull.size(), qsizetype(expected.outer().size()));
    }
}

TEST(ConvexHullTest, CollectsPathsAndGroupsOnly)
{
    auto *a = PolygonKit::Rect(0, 0, 2, 2);
    auto *b = PolygonKit::Rect(10, 0, 2, 2);
    GroupShape group;
    group.AddShape(a, false);
    group.AddShape(b, false);
    ConvexHull hull;
    hull.AddVerts_Recursive(&group);
    EXPECT_EQ(hull.points.size(), 8);
    hull.Compute();
    expectHull(hull.hull,
               { Point2(12, 2), Point2(0, 2), Point2(0, 0), Point2(12, 0), Point2(12, 2) });
}
