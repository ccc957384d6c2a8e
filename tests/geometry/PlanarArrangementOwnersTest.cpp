#include "geometry/PlanarArrangement.h"

#include "ArrangementTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace ArrangementTestKit;

TEST(PlanarArrangementOwnersTest, RingOfTwoContoursCoversOnlyTheRing)
{
    QList<Curve> curves = Circle(0, 0, 10, 0, 0);
    curves += Circle(0, 0, 4, 0, 1);
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_EQ(arrangement.owners.size(), 1);
    const int ring = FaceContaining(arrangement, 7, 0);
    const int hole = FaceContaining(arrangement, 0, 0);
    ASSERT_NE(ring, -1);
    ASSERT_NE(hole, -1);
    EXPECT_EQ(arrangement.owners[0].faces, QSet<int> { ring });
    EXPECT_TRUE(arrangement.owners[0].chainEdges.isEmpty());
    EXPECT_EQ(arrangement.owners[0].edges.size(), arrangement.edges.size());
    EXPECT_FALSE(arrangement.owners[0].closed);
    EXPECT_TRUE(arrangement.owners[0].loops.isEmpty());
}

TEST(PlanarArrangementOwnersTest, OpenContoursGiveChainEdgesOnly)
{
    const PlanarArrangement arrangement
        = Built({ Segment({ 0, 0 }, { 10, 0 }, 0, 0), Segment({ 10, 0 }, { 10, 10 }, 0, 0),
                  Segment({ 10, 10 }, { 0, 0 }, 0, 0) });
    // The three sides close a triangle, but the contour is open: the face
    // exists and is nobody's.
    ASSERT_EQ(arrangement.faces.size(), 1);
    EXPECT_TRUE(arrangement.owners[0].faces.isEmpty());
    EXPECT_EQ(arrangement.owners[0].chainEdges, (QSet<int> { 0, 1, 2 }));
}

TEST(PlanarArrangementOwnersTest, SharedEdgesListEveryOwnerAscending)
{
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves += Rectangle(10, 0, 20, 10, 1, 1);
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_EQ(arrangement.faces.size(), 2);
    const int shared = EdgeBetween(arrangement, { 10, 0 }, { 10, 10 });
    ASSERT_NE(shared, -1);
    EXPECT_EQ(arrangement.edges[shared].owners, (QList<int> { 0, 1 }));
    EXPECT_EQ(arrangement.edges[shared].contours.size(), 2);
    // Right after Build every face is a region of its own.
    EXPECT_NE(arrangement.regionOf[0], arrangement.regionOf[1]);
    EXPECT_NE(arrangement.RegionOf(0), -1);
    EXPECT_NE(arrangement.RegionOf(1), -1);
}

TEST(PlanarArrangementOwnersTest, RegionsJoinAcrossEdgesNobodyUses)
{
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves += Rectangle(10, 0, 20, 10, 1, 1);
    PlanarArrangement arrangement = Built(curves);
    const int left = FaceContaining(arrangement, 5, 5);
    const int right = FaceContaining(arrangement, 15, 5);
    const int shared = EdgeBetween(arrangement, { 10, 0 }, { 10, 10 });

    // Drop the shared edge from both outlines: one region of two faces.
    QList<PlanarArrangement::Owner> owners = arrangement.owners;
    owners[0].edges.remove(shared);
    owners[1].edges.remove(shared);
    arrangement.RestoreOwners(owners);
    EXPECT_TRUE(arrangement.edges[shared].owners.isEmpty());
    EXPECT_EQ(arrangement.regionOf[left], arrangement.regionOf[right]);
    EXPECT_EQ(arrangement.RegionFaces(left), (QList<int> { 0, 1 }));
    EXPECT_NE(arrangement.RegionOf(left), -1);

    // Drop the left square's outer side too: the region reaches the outside.
    const int outerSide = EdgeBetween(arrangement, { 0, 0 }, { 0, 10 });
    owners[0].edges.remove(outerSide);
    arrangement.RestoreOwners(owners);
    EXPECT_EQ(arrangement.regionOf[left], arrangement.outerRegion);
    EXPECT_EQ(arrangement.regionOf[right], arrangement.outerRegion);
    EXPECT_EQ(arrangement.RegionOf(right), -1);
    EXPECT_EQ(arrangement.FaceAt(Point2(15, 5)), -1);
    EXPECT_EQ(arrangement.RegionFaces(right).size(), 2); // the outer region is still listed
}

TEST(PlanarArrangementOwnersTest, EnclosedFacesAreBoundedOnlyByTheGivenEdges)
{
    // A big square with another shape's circle inside it, and an open line
    // cutting the big square's right part off.
    QList<Curve> curves = Rectangle(0, 0, 20, 20, 0, 0);
    curves += Circle(6, 10, 3, 1, 1);
    curves.append(Segment({ 15, 0 }, { 15, 20 }, 2, 2));
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_EQ(arrangement.faces.size(), 3);

    // The square's own edges enclose every face inside it, including the
    // circle's and the part beyond the line.
    EXPECT_EQ(arrangement.EnclosedFaces(arrangement.owners[0].edges).size(), 3);
    // The circle's edges enclose only its disc.
    const QSet<int> disc = arrangement.EnclosedFaces(arrangement.owners[1].edges);
    EXPECT_EQ(disc, QSet<int> { FaceContaining(arrangement, 6, 10) });
    // The open line encloses nothing; neither does nothing.
    EXPECT_TRUE(arrangement.EnclosedFaces(arrangement.owners[2].edges).isEmpty());
    EXPECT_TRUE(arrangement.EnclosedFaces({}).isEmpty());

    // The circle's disc is the circle's alone; the square covers all three
    // faces, the line none.
    EXPECT_EQ(arrangement.owners[0].faces.size(), 3);
    EXPECT_EQ(arrangement.owners[1].faces.size(), 1);
    EXPECT_TRUE(arrangement.owners[2].faces.isEmpty());
    EXPECT_EQ(arrangement.owners[2].chainEdges.size(), 1);
}

} // namespace
