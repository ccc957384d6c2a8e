#include "geometry/PlanarArrangement.h"

#include "ArrangementTestKit.h"

#include <gtest/gtest.h>

#include "core/LineGeometry.h"

#include <algorithm>
#include <random>

namespace {

using namespace ArrangementTestKit;

TEST(PlanarArrangementPickingTest, EdgeAtPicksTheNearestOwnedEdge)
{
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    PlanarArrangement arrangement = Built(curves);
    const int bottom = EdgeBetween(arrangement, { 0, 0 }, { 10, 0 });
    const int left = EdgeBetween(arrangement, { 0, 0 }, { 0, 10 });
    EXPECT_EQ(arrangement.EdgeAt(Point2(5, 0.3f), 0.5), bottom);
    EXPECT_EQ(arrangement.EdgeAt(Point2(0.2f, 0.4f), 0.5), left); // nearer the left side
    EXPECT_EQ(arrangement.EdgeAt(Point2(5, 0.6f), 0.5), -1);
    EXPECT_EQ(arrangement.EdgeAt(Point2(5, 5), 0.5), -1);

    // An edge nobody uses any more cannot be picked.
    QList<PlanarArrangement::Owner> owners = arrangement.owners;
    owners[0].edges.remove(bottom);
    arrangement.RestoreOwners(owners);
    EXPECT_EQ(arrangement.EdgeAt(Point2(5, 0.3f), 0.5), -1);
}

TEST(PlanarArrangementPickingTest, SegmentFollowsDegreeTwoVerticesWithTheSameOwners)
{
    // Shape 0: a square; shape 1: a segment along its bottom's middle part,
    // and a stem leaving the top side at a junction.
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves.append(Segment({ 3, 0 }, { 6, 0 }, 1, 1));
    curves.append(Segment({ 5, 10 }, { 5, 15 }, 2, 2));
    const PlanarArrangement arrangement = Built(curves);

    // The shared piece stops at both ends, where the owners change.
    const int shared = EdgeBetween(arrangement, { 3, 0 }, { 6, 0 });
    EXPECT_EQ(arrangement.Segment(shared), QList<int> { shared });

    // From the right side: on through the corners until the junction at the
    // top and the owner change at the bottom.
    const int right = EdgeBetween(arrangement, { 10, 0 }, { 10, 10 });
    const QList<int> run = arrangement.Segment(right);
    ASSERT_EQ(run.size(), 3);
    EXPECT_EQ(run[0], right);
    QList<int> expected = { right, EdgeBetween(arrangement, { 6, 0 }, { 10, 0 }),
                            EdgeBetween(arrangement, { 10, 10 }, { 5, 10 }) };
    QList<int> sortedRun = run;
    std::sort(sortedRun.begin(), sortedRun.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedRun, expected);

    // A stem with a junction at one end and a free end at the other.
    const int stem = EdgeBetween(arrangement, { 5, 10 }, { 5, 15 });
    EXPECT_EQ(arrangement.Segment(stem), QList<int> { stem });

    // A closed ring comes back once, each edge once.
    const PlanarArrangement square = Built(Rectangle(0, 0, 10, 10, 0, 0));
    QList<int> ring = square.Segment(0);
    std::sort(ring.begin(), ring.end());
    EXPECT_EQ(ring, (QList<int> { 0, 1, 2, 3 }));
    EXPECT_TRUE(square.Segment(-1).isEmpty());
}

TEST(PlanarArrangementPickingTest, FaceAtPrefersTheSmallestFaceOutsideHoles)
{
    // A ring shape (two contours) and a disc of another shape in its hole.
    QList<Curve> curves = Circle(0, 0, 10, 0, 0);
    curves += Circle(0, 0, 5, 0, 1);
    curves += Circle(0, 0, 2, 1, 2);
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_EQ(arrangement.faces.size(), 3);
    const int ring = arrangement.FaceAt(Point2(7, 0));
    const int hole = arrangement.FaceAt(Point2(3.5f, 0));
    const int disc = arrangement.FaceAt(Point2(0, 0));
    EXPECT_NE(ring, -1);
    EXPECT_NE(hole, -1);
    EXPECT_NE(disc, -1);
    EXPECT_NE(ring, hole);
    EXPECT_NE(hole, disc);
    EXPECT_NEAR(NetArea(arrangement, hole), M_PI * (25.0 - 4.0), 0.3);
    EXPECT_EQ(arrangement.FaceAt(Point2(20, 0)), -1);
    EXPECT_EQ(arrangement.RegionOf(-1), -1);
    EXPECT_TRUE(arrangement.RegionFaces(-1).isEmpty());
    EXPECT_EQ(arrangement.RegionFaces(disc), QList<int> { disc });
}

TEST(PlanarArrangementPickingTest, TreeQueriesMatchAFullScan)
{
    // Random circles and open cubics; every query through the R-trees must
    // give what scanning every edge and face gives.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    std::uniform_real_distribution<double> radius(2.0, 12.0);
    std::uniform_real_distribution<double> offset(-12.0, 12.0);
    QList<Curve> curves;
    int contour = 0;
    for (int c = 0; c < 60; ++c, ++contour)
        curves += Circle(coordinate(random), coordinate(random), radius(random), contour, contour);
    for (int c = 0; c < 40; ++c, ++contour) {
        const DPoint2 start(coordinate(random), coordinate(random));
        curves.append(Bezier({ start, start + DPoint2(offset(random), offset(random)),
                               start + DPoint2(offset(random), offset(random)),
                               start + DPoint2(offset(random), offset(random)) },
                             contour, contour));
    }
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_GT(arrangement.faces.size(), 100);

    constexpr double pickDistance = 0.8;
    int edgeHits = 0;
    int faceHits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Point2 point(float(coordinate(random)), float(coordinate(random)));
        const DPoint2 p(point);
        double best = pickDistance;
        int nearest = -1;
        for (qsizetype e = 0; e < arrangement.edges.size(); ++e) {
            const auto &line = arrangement.edges[e].polyline;
            for (qsizetype k = 0; k + 1 < line.size(); ++k) {
                const double d = DistanceFromSegment(p, line[k], line[k + 1]);
                if (d < best) {
                    best = d;
                    nearest = int(e);
                }
            }
        }
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        EXPECT_EQ(arrangement.EdgeAt(point, pickDistance), nearest);
        edgeHits += nearest != -1 ? 1 : 0;

        int face = FaceContaining(arrangement, point.x, point.y);
        if (face != -1 && arrangement.regionOf[face] == arrangement.outerRegion)
            face = -1;
        EXPECT_EQ(arrangement.FaceAt(point), face);
        faceHits += face != -1 ? 1 : 0;
    }
    EXPECT_GT(edgeHits, 100);
    EXPECT_GT(faceHits, 500);
}

} // namespace
