#include "geometry/PlanarArrangement.h"

#include "ArrangementTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace ArrangementTestKit;

TEST(PlanarArrangementTest, WeldKeepsTheFirstPosition)
{
    PlanarArrangement arrangement;
    const int a = arrangement.WeldVertex(DPoint2(10.0, 10.0));
    EXPECT_EQ(arrangement.WeldVertex(DPoint2(10.03, 10.0)), a);
    EXPECT_EQ(arrangement.WeldVertex(DPoint2(9.99, 9.98)), a);
    EXPECT_NE(arrangement.WeldVertex(DPoint2(10.04, 10.0)), a);
    EXPECT_EQ(arrangement.vertices[a].pos, DPoint2(10.0, 10.0));
    EXPECT_EQ(arrangement.vertices.size(), 2);

    // Across a grid cell border (cells are 1/32 wide).
    const int b = arrangement.WeldVertex(DPoint2(-0.01, 5.0));
    EXPECT_EQ(arrangement.WeldVertex(DPoint2(0.015, 5.0)), b);
}

TEST(PlanarArrangementTest, FarAwayPointsStillWeldByDistance)
{
    // Beyond the 32-bit cell range every point shares the outermost cells;
    // the distance test still decides.
    PlanarArrangement arrangement;
    const int a = arrangement.WeldVertex(DPoint2(1e12, -1e12));
    EXPECT_EQ(arrangement.WeldVertex(DPoint2(1e12 + 0.01, -1e12)), a);
    EXPECT_NE(arrangement.WeldVertex(DPoint2(1e12 + 1.0, -1e12)), a);
    EXPECT_EQ(arrangement.vertices.size(), 2);
}

TEST(PlanarArrangementTest, DuplicateCurvesGiveOneEdge)
{
    const DPoint2 a(0, 0), b(10, 3);
    struct Case {
        const char *name;
        QList<Curve> curves;
        QList<int> contours;
    };
    const Case cases[] = {
        { "Same", { Segment(a, b, 0, 0), Segment(a, b, 1, 1) }, { 0, 1 } },
        { "Reversed", { Segment(a, b, 0, 0), Segment(b, a, 1, 1) }, { 0, 1 } },
        { "SameContour", { Segment(a, b, 0, 0), Segment(b, a, 0, 0) }, { 0 } },
        { "Cubics",
          { Bezier({ a, DPoint2(3, 8), DPoint2(7, 8), b }, 0, 0),
            Bezier({ b, DPoint2(7, 8), DPoint2(3, 8), a }, 1, 1) },
          { 0, 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanarArrangement arrangement = Built(c.curves);
        ASSERT_EQ(arrangement.edges.size(), 1);
        EXPECT_EQ(arrangement.edges[0].contours, c.contours);
        EXPECT_EQ(arrangement.vertices.size(), 2);
    }
}

TEST(PlanarArrangementTest, OverlapsAndJunctionsSplitAtTheOtherEnds)
{
    struct Case {
        const char *name;
        QList<Curve> curves;
        int vertices;
        int edges;
        DPoint2 sharedFrom, sharedTo; // the piece both curves give
        int sharedContours;
    };
    const Case cases[] = {
        // A short segment along part of a longer one.
        { "Contained",
          { Segment({ 0, 0 }, { 10, 0 }, 0, 0), Segment({ 3, 0 }, { 6, 0 }, 1, 1) },
          4,
          3,
          { 3, 0 },
          { 6, 0 },
          2 },
        // Two segments overlapping partly.
        { "PartlyOverlapping",
          { Segment({ 0, 0 }, { 10, 0 }, 0, 0), Segment({ 6, 0 }, { 15, 0 }, 1, 1) },
          4,
          3,
          { 6, 0 },
          { 10, 0 },
          2 },
        // A T-junction: the stem ends on the bar.
        { "TJunction",
          { Segment({ 0, 0 }, { 10, 0 }, 0, 0), Segment({ 4, 5 }, { 4, 0.02 }, 1, 1) },
          4,
          3,
          { 4, 0 },
          { 4, 5 },
          1 },
        // A crossing within 1/32 of the second curve's end does not split it.
        { "CrossingNearAnEnd",
          { Segment({ 0, 0 }, { 10, 0 }, 0, 0), Segment({ 5, 5 }, { 5, -0.02 }, 1, 1) },
          4,
          3,
          { 5, 0 },
          { 5, 5 },
          1 },
        { "PlainCrossing",
          { Segment({ 0, 0 }, { 10, 0 }, 0, 0), Segment({ 5, 5 }, { 5, -5 }, 1, 1) },
          5,
          4,
          { 5, 0 },
          { 5, 5 },
          1 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlanarArrangement arrangement = Built(c.curves);
        EXPECT_EQ(arrangement.vertices.size(), c.vertices);
        EXPECT_EQ(arrangement.edges.size(), c.edges);
        const int shared = EdgeBetween(arrangement, c.sharedFrom, c.sharedTo);
        ASSERT_NE(shared, -1);
        EXPECT_EQ(arrangement.edges[shared].contours.size(), c.sharedContours);
        for (const auto &edge : arrangement.edges) {
            // Ends are exactly the vertex positions; lines keep their thirds.
            EXPECT_EQ(edge.points[0], arrangement.vertices[edge.from].pos);
            EXPECT_EQ(edge.points[3], arrangement.vertices[edge.to].pos);
            EXPECT_LT((edge.points[1] - (edge.points[0] * 2.0 + edge.points[3]) / 3.0).Length(),
                      1e-9);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST(PlanarArrangementTest, LoopEdgesOfCurvesWhoseEndsMeet)
{
    // A self-crossing cubic: split at both parameters of its crossing; the
    // middle piece runs from the crossing back to it.
    const Cubic loop { DPoint2(0, 0), DPoint2(30, 20), DPoint2(-10, 20), DPoint2(20, 0) };
    PlanarArrangement selfCrossing = Built({ Bezier(loop, 0, 0) });
    ASSERT_EQ(selfCrossing.edges.size(), 3);
    ASSERT_EQ(selfCrossing.vertices.size(), 3);
    int loopEdges = 0;
    for (const auto &edge : selfCrossing.edges)
        loopEdges += edge.from == edge.to ? 1 : 0;
    EXPECT_EQ(loopEdges, 1);
    EXPECT_EQ(selfCrossing.faces.size(), 1);

    // The same shape scaled down until the loop's control box measures less
    // than 0.125: the tiny loop is dropped.
    Cubic tiny = loop;
    for (DPoint2 &p : tiny)
        p = p * 0.002;
    PlanarArrangement small = Built({ Bezier(tiny, 0, 0) });
    for (const auto &edge : small.edges)
        EXPECT_NE(edge.from, edge.to);

    // A closed contour of one cubic whose ends meet.
    PlanarArrangement single = Built({ Bezier(
        { DPoint2(0, 0), DPoint2(20, -10), DPoint2(20, 20), DPoint2(0.01, 0) }, 0, 0, true) });
    ASSERT_EQ(single.vertices.size(), 1);
    ASSERT_EQ(single.edges.size(), 1);
    EXPECT_EQ(single.edges[0].from, single.edges[0].to);
    EXPECT_EQ(single.faces.size(), 1);

    // A line whose ends weld gives nothing.
    PlanarArrangement line = Built({ Segment({ 1, 1 }, { 1.02, 1 }, 0, 0) });
    EXPECT_TRUE(line.edges.isEmpty());
}

TEST(PlanarArrangementTest, NonFiniteCurvesAreLeftOutButKeepTheirOwner)
{
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves.append(Segment({ 0, 0 }, { std::numeric_limits<double>::quiet_NaN(), 5 }, 1, 1));
    curves.append(Segment({ std::numeric_limits<double>::infinity(), 0 }, { 5, 5 }, 2, 2));
    const PlanarArrangement arrangement = Built(curves);
    EXPECT_EQ(arrangement.edges.size(), 4);
    EXPECT_EQ(arrangement.faces.size(), 1);
    ASSERT_EQ(arrangement.owners.size(), 3);
    EXPECT_EQ(arrangement.owners[0].faces.size(), 1);
    EXPECT_TRUE(arrangement.owners[1].edges.isEmpty());
    EXPECT_TRUE(arrangement.owners[2].edges.isEmpty());
}

TEST(PlanarArrangementTest, HalfEdgePointsWalkTheLoopOnce)
{
    const PlanarArrangement arrangement = Built(Circle(0, 0, 10, 0, 0));
    ASSERT_EQ(arrangement.edges.size(), 4);
    QPolygonF forward, backward;
    arrangement.AppendHalfEdgePoints(0, forward);
    arrangement.AppendHalfEdgePoints(1, backward);
    const auto &line = arrangement.edges[0].polyline;
    ASSERT_GT(line.size(), 2);
    ASSERT_EQ(forward.size(), line.size() - 1);
    ASSERT_EQ(backward.size(), line.size() - 1);
    EXPECT_EQ(forward.first(), line.first().ToQPointF());
    EXPECT_EQ(backward.first(), line.last().ToQPointF());
    EXPECT_EQ(backward.last(), line[1].ToQPointF());

    // Rebuilding starts from scratch.
    PlanarArrangement again = arrangement;
    again.Build(Rectangle(0, 0, 1, 1, 0, 0));
    EXPECT_EQ(again.edges.size(), 4);
    EXPECT_EQ(again.faces.size(), 1);
    EXPECT_EQ(again.owners.size(), 1);
    PlanarArrangement empty = arrangement;
    empty.Build({});
    EXPECT_TRUE(empty.vertices.isEmpty());
    EXPECT_TRUE(empty.owners.isEmpty());
    EXPECT_EQ(empty.FaceAt(Point2(0, 0)), -1);
}

} // namespace
