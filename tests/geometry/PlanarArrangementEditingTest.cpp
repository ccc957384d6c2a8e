#include "geometry/PlanarArrangement.h"

#include "ArrangementTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace ArrangementTestKit;
using Result = PlanarArrangement::CommitResult;

QSet<int> AllFaces(const PlanarArrangement &arrangement)
{
    QSet<int> all;
    for (qsizetype f = 0; f < arrangement.faces.size(); ++f)
        all.insert(int(f));
    return all;
}

QList<int> Origins(const Result &result)
{
    QList<int> origins;
    for (const auto &[owner, origin] : result.added)
        origins.append(origin);
    return origins;
}

// Area of the outer loop minus the holes of an owner made by an edit.
double LoopsArea(const PlanarArrangement &arrangement, const PlanarArrangement::Owner &owner)
{
    double area = 0.0;
    for (const QList<int> &walk : owner.loops) {
        QPolygonF polygon;
        for (const int h : walk)
            arrangement.AppendHalfEdgePoints(h, polygon);
        const double sum = PlanarArrangement::ShoelaceSum(polygon);
        area += 0.5 * sum;
    }
    return area;
}

// Edge owners and regions as the refresh operations would compute them.
void ExpectSameDerivedState(const PlanarArrangement &a, const PlanarArrangement &b)
{
    ASSERT_EQ(a.edges.size(), b.edges.size());
    for (qsizetype e = 0; e < a.edges.size(); ++e)
        EXPECT_EQ(a.edges[e].owners, b.edges[e].owners) << "edge " << e;
    EXPECT_EQ(a.regionOf, b.regionOf);
    EXPECT_EQ(a.outerRegion, b.outerRegion);
}

class PlanarArrangementEditingTest : public testing::Test {
protected:
    // Two circles of radius 10 whose centres are 12 apart.
    void BuildCircles()
    {
        QList<Curve> curves = Circle(0, 0, 10, 0, 0);
        curves += Circle(12, 0, 10, 1, 1);
        arrangement.Build(curves);
        lens = FaceContaining(arrangement, 6, 0);
        ASSERT_NE(lens, -1);
    }

    PlanarArrangement arrangement;
    int lens = -1;
};

TEST_F(PlanarArrangementEditingTest, MergingBothCirclesGivesOneUnionOwner)
{
    BuildCircles();
    const Result result = arrangement.Commit(AllFaces(arrangement), true);
    EXPECT_EQ(result.consumed, (QList<int> { 0, 1 }));
    EXPECT_EQ(result.areaHits, (QList<int> { 0, 1 }));
    ASSERT_EQ(result.added.size(), 1);
    EXPECT_EQ(result.added[0], qMakePair(2, -1));
    const auto &merged = arrangement.owners[2];
    EXPECT_TRUE(merged.alive && merged.closed);
    EXPECT_EQ(merged.faces.size(), 3);
    ASSERT_EQ(merged.loops.size(), 1);
    // The union's outline: the two outer arcs, counter-clockwise.
    const double lensArea = NetArea(arrangement, lens);
    EXPECT_NEAR(LoopsArea(arrangement, merged), 2.0 * M_PI * 100.0 - lensArea, 0.5);
    EXPECT_EQ(LiveOwnerCount(arrangement), 1);
    // The inner arcs of the lens belong to nobody now: one region.
    EXPECT_EQ(arrangement.RegionFaces(lens).size(), 3);
}

TEST_F(PlanarArrangementEditingTest, ErasingTheLensLeavesTwoCrescents)
{
    BuildCircles();
    const Result result = arrangement.Commit({ lens }, false);
    EXPECT_EQ(result.consumed, (QList<int> { 0, 1 }));
    EXPECT_EQ(result.areaHits, (QList<int> { 0, 1 }));
    EXPECT_EQ(Origins(result), (QList<int> { 0, 1 }));
    for (const auto &[index, origin] : result.added) {
        const auto &crescent = arrangement.owners[index];
        SCOPED_TRACE(origin);
        EXPECT_EQ(crescent.faces.size(), 1);
        EXPECT_FALSE(crescent.faces.contains(lens));
        ASSERT_EQ(crescent.loops.size(), 1);
        EXPECT_NEAR(LoopsArea(arrangement, crescent), M_PI * 100.0 - NetArea(arrangement, lens),
                    0.5);
    }
    // The lens still has walls (the crescents' inner arcs), so it stays a
    // region of its own and can still be picked.
    EXPECT_NE(arrangement.FaceAt(Point2(6, 0)), -1);
}

TEST_F(PlanarArrangementEditingTest, RestoreOwnersRoundTrips)
{
    BuildCircles();
    const PlanarArrangement before = arrangement;
    const QList<PlanarArrangement::Owner> saved = arrangement.owners;
    arrangement.Commit({ lens }, false);
    const QList<PlanarArrangement::Owner> afterErase = arrangement.owners;
    const PlanarArrangement erased = arrangement;

    arrangement.RestoreOwners(saved); // undo
    EXPECT_EQ(arrangement.owners.size(), saved.size());
    ExpectSameDerivedState(arrangement, before);
    arrangement.RestoreOwners(afterErase); // redo
    ExpectSameDerivedState(arrangement, erased);
}

TEST_F(PlanarArrangementEditingTest, EmptySelectionsChangeNothing)
{
    BuildCircles();
    const PlanarArrangement before = arrangement;
    for (const QSet<int> &selection : { QSet<int> {}, QSet<int> { -1 }, QSet<int> { 99 } }) {
        const Result result = arrangement.Commit(selection, true);
        EXPECT_TRUE(result.consumed.isEmpty() && result.areaHits.isEmpty()
                    && result.added.isEmpty());
    }
    EXPECT_TRUE(arrangement.Trim({}).added.isEmpty());
    EXPECT_TRUE(arrangement.Trim({ -3, 1000 }).consumed.isEmpty());
    EXPECT_EQ(arrangement.owners.size(), before.owners.size());
    ExpectSameDerivedState(arrangement, before);
}

TEST_F(PlanarArrangementEditingTest, MergingAFaceWithAHoleKeepsTheHoleLoop)
{
    // A square with a disc of another shape inside; merging the square's
    // face alone keeps the disc as a hole of the new owner.
    QList<Curve> curves = Rectangle(0, 0, 20, 20, 0, 0);
    curves += Circle(10, 10, 4, 1, 1);
    arrangement.Build(curves);
    const int frame = FaceContaining(arrangement, 2, 2);
    const Result result = arrangement.Commit({ frame }, true);
    EXPECT_EQ(result.consumed, QList<int> { 0 });
    ASSERT_EQ(result.added.size(), 1); // the disc area is the disc's, not re-created
    EXPECT_EQ(result.added[0].second, -1);
    const auto &merged = arrangement.owners[result.added[0].first];
    ASSERT_EQ(merged.loops.size(), 2);
    EXPECT_NEAR(LoopsArea(arrangement, merged), 400.0 - M_PI * 16.0, 0.3);
    // Outer first: the larger, counter-clockwise walk.
    QPolygonF outer;
    for (const int h : merged.loops[0])
        arrangement.AppendHalfEdgePoints(h, outer);
    EXPECT_NEAR(outer.boundingRect().width(), 20.0, 1e-9);
    EXPECT_TRUE(arrangement.owners[1].alive);
}

TEST_F(PlanarArrangementEditingTest, FacesMeetingAtAVertexGiveSeparateOwners)
{
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves += Rectangle(10, 10, 20, 20, 1, 1);
    arrangement.Build(curves);
    ASSERT_EQ(arrangement.faces.size(), 2);
    const Result result = arrangement.Commit(AllFaces(arrangement), true);
    ASSERT_EQ(result.added.size(), 2);
    for (const auto &[index, origin] : result.added) {
        EXPECT_EQ(origin, -1);
        EXPECT_EQ(arrangement.owners[index].faces.size(), 1);
        EXPECT_NEAR(LoopsArea(arrangement, arrangement.owners[index]), 100.0, 1e-9);
    }
}

TEST_F(PlanarArrangementEditingTest, ErasingTheRingAroundAnotherDisc)
{
    // A big disc (shape 0) with a small disc (shape 1) inside: erasing the
    // ring between them consumes the big disc and does not re-create the
    // inner area, which the small disc still covers.
    QList<Curve> curves = Circle(0, 0, 10, 0, 0);
    curves += Circle(0, 0, 3, 1, 1);
    arrangement.Build(curves);
    const int ring = FaceContaining(arrangement, 6, 0);
    const int inner = FaceContaining(arrangement, 0, 0);
    const Result result = arrangement.Commit({ ring }, false);
    EXPECT_EQ(result.consumed, QList<int> { 0 });
    EXPECT_TRUE(result.added.isEmpty());
    EXPECT_TRUE(arrangement.owners[1].alive);
    EXPECT_EQ(arrangement.owners[1].faces, QSet<int> { inner });
    // The big circle's edges are nobody's: the ring joins the outside.
    EXPECT_EQ(arrangement.FaceAt(Point2(6, 0)), -1);
    EXPECT_EQ(arrangement.FaceAt(Point2(0, 0)), inner);
}

TEST_F(PlanarArrangementEditingTest, AnOpenLineThroughTheSelectionSplitsInTwo)
{
    // A square, and a line of another shape running across it and on across
    // a second square outside the selection.
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves += Rectangle(20, 0, 30, 10, 1, 1);
    curves.append(Segment({ -5, 5 }, { 35, 5 }, 2, 2));
    arrangement.Build(curves);
    QSet<int> selection { FaceContaining(arrangement, 5, 2), FaceContaining(arrangement, 5, 8) };
    const Result result = arrangement.Commit(selection, false);
    EXPECT_EQ(result.consumed, (QList<int> { 0, 2 }));
    EXPECT_EQ(result.areaHits, QList<int> { 0 });
    QList<int> chains;
    for (const auto &[index, origin] : result.added) {
        if (origin == 2)
            chains.append(index);
    }
    ASSERT_EQ(chains.size(), 2);
    QList<int> lengths;
    for (const int c : chains) {
        const auto &chain = arrangement.owners[c];
        EXPECT_FALSE(chain.closed);
        EXPECT_TRUE(chain.faces.isEmpty());
        lengths.append(int(chain.chainEdges.size()));
    }
    std::sort(lengths.begin(), lengths.end());
    // Left: one edge to the square. Right: on through the second square's
    // two crossings, three edges.
    EXPECT_EQ(lengths, (QList<int> { 1, 3 }));
    // The first square is gone entirely (erasing all of it leaves nothing).
    const QList<int> origins = Origins(result);
    EXPECT_EQ(std::count(origins.cbegin(), origins.cend(), 0), 0);
    EXPECT_TRUE(arrangement.owners[1].alive);
}

TEST_F(PlanarArrangementEditingTest, ChainsRunStraightOnThroughJunctions)
{
    // One open shape: a straight line through (10, 0) plus a spur leaving it
    // there at 60 degrees. Trimming a far piece re-chains the rest.
    QList<Curve> curves;
    curves.append(Segment({ 0, 0 }, { 10, 0 }, 0, 0));
    curves.append(Segment({ 10, 0 }, { 20, 0 }, 0, 0));
    curves.append(Segment({ 10, 0 }, { 15, 8.66 }, 0, 1));
    curves.append(Segment({ 20, 0 }, { 30, 0 }, 0, 0));
    arrangement.Build(curves);
    const int last = EdgeBetween(arrangement, { 20, 0 }, { 30, 0 });
    const Result result = arrangement.Trim({ last });
    EXPECT_EQ(result.consumed, QList<int> { 0 });
    ASSERT_EQ(result.added.size(), 2);
    QList<int> sizes;
    for (const auto &[index, origin] : result.added)
        sizes.append(int(arrangement.owners[index].edges.size()));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int> { 1, 2 })); // the straight run, and the spur alone
    const int spur = EdgeBetween(arrangement, { 10, 0 }, { 15, 8.66 });
    for (const auto &[index, origin] : result.added) {
        if (arrangement.owners[index].edges.contains(spur))
            EXPECT_EQ(arrangement.owners[index].edges.size(), 1);
    }
}

TEST_F(PlanarArrangementEditingTest, TrimmingClosedOutlines)
{
    // One side of a square: an open chain of the other three, in walking order.
    arrangement.Build(Rectangle(0, 0, 10, 10, 0, 0));
    const int bottom = EdgeBetween(arrangement, { 0, 0 }, { 10, 0 });
    Result result = arrangement.Trim({ bottom });
    ASSERT_EQ(result.added.size(), 1);
    const auto &chain = arrangement.owners[result.added[0].first];
    EXPECT_FALSE(chain.closed);
    ASSERT_EQ(chain.loops.size(), 1);
    ASSERT_EQ(chain.loops[0].size(), 3);
    for (qsizetype k = 0; k + 1 < chain.loops[0].size(); ++k)
        EXPECT_EQ(arrangement.DestinationOf(chain.loops[0][k]),
                  arrangement.OriginOf(chain.loops[0][k + 1]));
    EXPECT_EQ(chain.chainEdges.size(), 3);
    EXPECT_TRUE(chain.faces.isEmpty());
    EXPECT_EQ(arrangement.FaceAt(Point2(5, 5)), -1); // open to the outside now

    // A shape of two contours: the untouched one comes back as a closed
    // chain with its faces.
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves += Rectangle(20, 0, 30, 10, 0, 1);
    arrangement.Build(curves);
    result = arrangement.Trim({ EdgeBetween(arrangement, { 0, 0 }, { 10, 0 }) });
    ASSERT_EQ(result.added.size(), 2);
    int closedChains = 0;
    for (const auto &[index, origin] : result.added) {
        const auto &owner = arrangement.owners[index];
        EXPECT_EQ(origin, 0);
        if (owner.closed) {
            ++closedChains;
            EXPECT_EQ(owner.faces, QSet<int> { FaceContaining(arrangement, 25, 5) });
            EXPECT_TRUE(owner.chainEdges.isEmpty());
        }
    }
    EXPECT_EQ(closedChains, 1);
}

TEST_F(PlanarArrangementEditingTest, RedundantOutlinesAreRetiredAfterAMerge)
{
    // Shape 1 draws the square twice (no area of its own) on shape 0's
    // outline. Merging shape 0's face makes a new owner on the same edges,
    // so shape 1 only repeats outlines and is retired.
    QList<Curve> curves = Rectangle(0, 0, 10, 10, 0, 0);
    curves += Rectangle(0, 0, 10, 10, 1, 1);
    curves += Rectangle(0, 0, 10, 10, 1, 2);
    arrangement.Build(curves);
    ASSERT_EQ(arrangement.faces.size(), 1);
    ASSERT_TRUE(arrangement.owners[1].faces.isEmpty());
    const Result result = arrangement.Commit({ 0 }, true);
    EXPECT_EQ(result.areaHits, QList<int> { 0 });
    EXPECT_EQ(result.consumed, (QList<int> { 0, 1 }));
    ASSERT_EQ(result.added.size(), 1);
    EXPECT_FALSE(arrangement.owners[1].alive);
    for (const auto &edge : arrangement.edges)
        EXPECT_EQ(edge.owners, QList<int> { result.added[0].first });
}

TEST_F(PlanarArrangementEditingTest, AShapeInsideTheMergedHoleKeepsItsArea)
{
    // A frame (square with a square hole) and a plug filling the hole.
    // Merging the frame's face outlines the hole with the plug's edges, but
    // the plug covers an area nobody else does: it stays.
    QList<Curve> curves = Rectangle(0, 0, 30, 30, 0, 0);
    curves += Rectangle(10, 10, 20, 20, 0, 1);
    curves += Rectangle(10, 10, 20, 20, 1, 2);
    arrangement.Build(curves);
    const int frame = FaceContaining(arrangement, 5, 5);
    const int plug = FaceContaining(arrangement, 15, 15);
    ASSERT_EQ(arrangement.owners[1].faces, QSet<int> { plug });
    const Result result = arrangement.Commit({ frame }, true);
    EXPECT_EQ(result.consumed, QList<int> { 0 });
    ASSERT_EQ(result.added.size(), 1);
    EXPECT_EQ(arrangement.owners[result.added[0].first].loops.size(), 2);
    EXPECT_TRUE(arrangement.owners[1].alive);
    EXPECT_EQ(arrangement.FaceAt(Point2(15, 15)), plug);
}

} // namespace
