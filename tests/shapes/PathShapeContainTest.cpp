#include "GeometryOracle.h"
#include "PathShapeTestUtil.h"

#include "shapes/PathCrossingCounter.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

// Boost.Geometry's rescale policy trips a false maybe-uninitialized warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include <QList>

#include <memory>
#include <string>

using PathTestUtil::Circle;
using PathTestUtil::Polyline;
using PathTestUtil::Square;

namespace {

namespace containbg = boost::geometry;

// A square ring 0..20 with a square hole 5..15.
const GeometryOracle::Rings kContainRing { GeometryOracle::RectRing(0, 0, 20, 20),
                                           GeometryOracle::RectRing(5, 5, 15, 15) };
// A U open at the top: arms x 0..10 and 20..30, notch down to y 5; nine corners.
const GeometryOracle::Rings kContainU { { Point2(0, 0), Point2(15, 0), Point2(30, 0),
                                          Point2(30, 20), Point2(20, 20), Point2(20, 5),
                                          Point2(10, 5), Point2(10, 20), Point2(0, 20) } };
// A five-pointed star, concave.
GeometryOracle::Rings containStar()
{
    QList<Point2> points;
    for (int i = 0; i < 10; ++i) {
        const double a = PI * i / 5 + PI / 2;
        const double r = i % 2 == 0 ? 10.0 : 4.0;
        points.append(Point2(float(r * std::cos(a)), float(r * std::sin(a))));
    }
    return { points };
}

} // namespace

TEST(PathCrossingCounterTest, VertexOnTheRayKeepsTheParity)
{
    struct Case {
        const char *name;
        Point2 a1, a2, b1, b2; // two segments meeting at a vertex on the ray y = 0
        int crossings;
    };
    const Case cases[] = {
        { "both edges go down from the vertex", Point2(3, -5), Point2(5, 0), Point2(5, 0),
          Point2(7, -5), 2 },
        { "both edges go up from the vertex", Point2(3, 5), Point2(5, 0), Point2(5, 0),
          Point2(7, 5), 0 },
        { "one edge on each side", Point2(3, -5), Point2(5, 0), Point2(5, 0), Point2(7, 5), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathCrossingCounter counter(Point2(0, 0));
        counter.AddSegment(c.a1, c.a2);
        counter.AddSegment(c.b1, c.b2);
        EXPECT_EQ(counter.Crossings(), c.crossings);
        EXPECT_FALSE(counter.IsOnEdge());
    }
}

TEST(PathShapeContainTest, PointsAgreeWithTheOracle)
{
    struct Case {
        const char *name;
        GeometryOracle::Rings rings;
        Point2 point;
        bool onEdge;
    };
    const Case cases[] = {
        { "ring body", kContainRing, Point2(2, 10), false },
        { "ring hole", kContainRing, Point2(10, 10), false },
        { "ring hole edge", kContainRing, Point2(15, 10), true },
        { "ring outer corner", kContainRing, Point2(0, 0), true },
        { "ring top edge", kContainRing, Point2(7, 20), true },
        { "ring hole corner height", kContainRing, Point2(2, 5), false },
        { "outside left at a corner's height", kContainRing, Point2(-3, 15), false },
        { "U arm", kContainU, Point2(5, 15), false },
        { "U notch", kContainU, Point2(15, 15), false },
        { "U notch floor", kContainU, Point2(15, 5), true },
        { "U bottom vertex", kContainU, Point2(15, 0), true },
        { "star centre", containStar(), Point2(0, 0), false },
        { "star between tips", containStar(), Point2(0, -8), false },
        { "star tip", containStar(), Point2(0, 9.5f), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = GeometryOracle::PathOfRings(c.rings);
        const GeometryOracle::Polygon oracle = GeometryOracle::PolygonOfRings(c.rings);
        bool onEdge = !c.onEdge;
        const bool inside = path->Contains(c.point, &onEdge);
        EXPECT_EQ(inside,
                  containbg::covered_by(GeometryOracle::Point(c.point.x, c.point.y), oracle));
        EXPECT_EQ(onEdge, c.onEdge);
        EXPECT_EQ(path->Contains_simple(c.point), inside);
    }
}

TEST(PathShapeContainTest, PointNearEdges)
{
    auto square = Square(0, 0, 10);
    bool onEdge = false;
    EXPECT_TRUE(square->Contains(Point2(4, 0), &onEdge));
    EXPECT_TRUE(onEdge);

    auto triangle = Polyline({ Point2(0, 0), Point2(10, 0), Point2(0, 10) }, true);
    // 1e-8 beside the slanted edge x + y = 10.
    onEdge = false;
    EXPECT_TRUE(triangle->Contains(Point2(5.00000001f, 5.0f), &onEdge));
    EXPECT_TRUE(onEdge);
    EXPECT_FALSE(triangle->Contains(Point2(5.01f, 5.0f), &onEdge));
    EXPECT_FALSE(onEdge);

    // A path without primitives contains nothing.
    PathShape empty;
    empty.verts.append(VERT(1, 1));
    EXPECT_FALSE(empty.Contains(Point2(1, 1)));
}

TEST(PathShapeContainTest, WorldTestsFollowTheTransformSimpleOnesDoNot)
{
    auto square = Square(0, 0, 10);
    // A quarter turn counter-clockwise about the origin: the square lies at x -10..0.
    square->SetXForm(Matrix2(0, 1, -1, 0, 0, 0));
    EXPECT_TRUE(square->Contains(Point2(-5, 5)));
    EXPECT_FALSE(square->Contains(Point2(5, 5)));
    // The simple test reads stored positions but rejects by the world bounds first.
    EXPECT_FALSE(square->Contains_simple(Point2(5, 5)));
    square->SetXForm(Matrix2(Point2(0.5f, 0)));
    // Inside the moved square and its world bounds, outside the stored one.
    EXPECT_TRUE(square->Contains(Point2(10.25f, 5)));
    EXPECT_FALSE(square->Contains_simple(Point2(10.25f, 5)));
}

TEST(PathShapeContainTest, PathsAgreeWithTheOracle)
{
    // Bar of 14 vertices across the U's notch, all of them in the arms: only
    // the crossing test can find that it leaves the U.
    QList<Point2> bar;
    for (float x : { 2.0f, 4.0f, 6.0f, 8.0f, 22.0f, 24.0f, 26.0f, 28.0f })
        bar.append(Point2(x, 12));
    for (float x : { 28.0f, 26.0f, 24.0f, 8.0f, 6.0f, 4.0f })
        bar.append(Point2(x, 15));
    bar.append(Point2(2, 15));

    struct Case {
        std::string name;
        GeometryOracle::Rings container;
        QList<Point2> other;
    };
    const QList<Case> cases {
        { "square in square",
          { GeometryOracle::RectRing(0, 0, 10, 10) },
          GeometryOracle::RectRing(2, 2, 8, 8) },
        { "overlapping squares",
          { GeometryOracle::RectRing(0, 0, 10, 10) },
          GeometryOracle::RectRing(5, 5, 15, 15) },
        { "far apart",
          { GeometryOracle::RectRing(0, 0, 10, 10) },
          GeometryOracle::RectRing(20, 20, 30, 30) },
        { "same square",
          { GeometryOracle::RectRing(0, 0, 10, 10) },
          GeometryOracle::RectRing(0, 0, 10, 10) },
        { "in the ring's body", kContainRing, GeometryOracle::RectRing(1, 1, 4, 4) },
        { "in the ring's hole", kContainRing, GeometryOracle::RectRing(7, 7, 13, 13) },
        { "around the ring's hole", kContainRing, GeometryOracle::RectRing(2, 2, 18, 18) },
        { "across the hole's edge", kContainRing, GeometryOracle::RectRing(3, 3, 8, 8) },
        { "touching the hole's corner", kContainRing, GeometryOracle::RectRing(1, 1, 5, 5) },
        { "in a U arm", kContainU, GeometryOracle::RectRing(2, 8, 8, 18) },
        { "in the U notch", kContainU, GeometryOracle::RectRing(12, 10, 18, 15) },
        { "bar across the U notch", kContainU, bar },
        { "sharing the container's corner",
          { GeometryOracle::RectRing(0, 0, 10, 10) },
          { Point2(0, 0), Point2(5, 2), Point2(2, 5) } },
        { "corner shared from outside",
          { GeometryOracle::RectRing(0, 0, 10, 10) },
          { Point2(0, 0), Point2(-5, -2), Point2(-2, -5) } },
        { "in the star", containStar(), GeometryOracle::RectRing(-1, -1, 1, 1) },
        { "over a star notch", containStar(), GeometryOracle::RectRing(-1, -1, 3, 6) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto container = GeometryOracle::PathOfRings(c.container);
        auto other = GeometryOracle::PathOfRings({ c.other });
        const bool expected = containbg::within(GeometryOracle::PolygonOfRings({ c.other }),
                                                GeometryOracle::PolygonOfRings(c.container));
        EXPECT_EQ(container->Contains(other.get()), expected);
        ++ran;
    }
    EXPECT_EQ(ran, 16);
}

TEST(PathShapeContainTest, TouchingAnEdgeBetweenItsEndsIsACrossing)
{
    // The boundary rule of Contains(PathShape*): the other path may meet this
    // outline only at this path's vertices. A vertex in the middle of an edge
    // passes the vertex test but not the crossing test.
    auto container = Square(0, 0, 10);
    auto inner = Polyline({ Point2(5, 0), Point2(8, 5), Point2(2, 5) }, true);
    EXPECT_FALSE(container->Contains(inner.get()));
    EXPECT_TRUE(container->Contains_simple(inner.get(), true));
}

TEST(PathShapeContainTest, CurvedOutlines)
{
    auto circle = Circle(Point2(0, 0), 10);
    auto small = Square(-3, -3, 6);
    auto large = Square(-8, -8, 16); // corners outside the circle
    EXPECT_TRUE(circle->Contains(small.get()));
    EXPECT_FALSE(circle->Contains(large.get()));
    auto inner = Circle(Point2(1, 0), 5);
    EXPECT_TRUE(circle->Contains(inner.get()));
    EXPECT_FALSE(inner->Contains(circle.get()));
}

TEST(PathShapeContainTest, ConvexContainsEitherOrientation)
{
    const QList<Point2> quad { Point2(0, 0), Point2(10, 1), Point2(9, 9), Point2(1, 8) };
    QList<Point2> reversed(quad.rbegin(), quad.rend());
    for (const QList<Point2> &corners : { quad, reversed }) {
        auto path = Polyline(corners, true);
        EXPECT_TRUE(path->ConvexContains(Point2(5, 5), true));
        EXPECT_FALSE(path->ConvexContains(Point2(11, 5), false));
        auto inside = Square(3, 3, 2);
        auto across = Square(8, 3, 4);
        EXPECT_TRUE(path->ConvexContains(inside.get(), true));
        EXPECT_FALSE(path->ConvexContains(across.get(), false));
    }
}

TEST(PathShapeContainTest, FacingTests)
{
    auto square = Square(0, 0, 10); // counter-clockwise from (0, 0)
    // Bottom edge: the inside lies above it.
    EXPECT_FALSE(square->PrimFacesLeft(0));
    EXPECT_FALSE(square->PrimFacesRight(0));
    EXPECT_TRUE(square->PrimFacesDown(0));
    EXPECT_FALSE(square->PrimFacesUp(0));
    // Right edge: the inside lies to its left.
    EXPECT_FALSE(square->PrimFacesLeft(1));
    EXPECT_TRUE(square->PrimFacesRight(1));
    EXPECT_FALSE(square->PrimFacesDown(1));

    auto open = Polyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10) }, false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(open->PrimFacesLeft(i));
        EXPECT_TRUE(open->PrimFacesUp(i));
    }
}

TEST(PathShapeContainTest, SimpleCrossings)
{
    auto a = Square(0, 0, 10);
    auto crossing = Square(5, 5, 10);
    auto cornerToCorner = Square(10, 10, 5);
    auto apart = Square(20, 0, 5);
    EXPECT_TRUE(a->Intersects_simple(crossing.get()));
    EXPECT_FALSE(a->Intersects_simple(cornerToCorner.get()));
    EXPECT_FALSE(a->Intersects_simple(apart.get()));

    auto inner = Square(2, 2, 3);
    EXPECT_TRUE(a->Contains_simple(inner.get(), false));
    EXPECT_FALSE(a->Contains_simple(crossing.get(), false));
    // A shape poking out of a concave container between its vertices.
    auto u = GeometryOracle::PathOfRings(kContainU);
    auto bridge = Polyline({ Point2(5, 12), Point2(25, 12), Point2(25, 14), Point2(5, 14) }, true);
    EXPECT_TRUE(u->Contains_simple(bridge.get(), true));
    EXPECT_FALSE(u->Contains_simple(bridge.get(), false));
}
