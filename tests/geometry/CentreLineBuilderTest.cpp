#include "geometry/CentreLineBuilder.h"

#include "MedialTestShapes.h"

#include "geometry/MedialAxis.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace medialtest;

namespace {

struct CentreLines {
    QList<PathShape *> paths;
    ~CentreLines() { qDeleteAll(paths); }
};

// A T: a bar 20 x 2 with a stem 2 wide and 9 long below its middle.
std::unique_ptr<PathShape> centreTee()
{
    return Polygon({ DPoint2(-10, -1), DPoint2(-1, -1), DPoint2(-1, -10), DPoint2(1, -10),
                     DPoint2(1, -1), DPoint2(10, -1), DPoint2(10, 1), DPoint2(-10, 1) });
}

// Vertices used by three or more primitives.
QList<DPoint2> centreJunctions(const PathShape *path)
{
    QList<int> degree(path->verts.size(), 0);
    for (const PRIM &p : path->prims) {
        ++degree[p.p0];
        ++degree[p.p1];
    }
    QList<DPoint2> out;
    for (qsizetype v = 0; v < degree.size(); ++v)
        if (degree[v] >= 3)
            out.append(DPoint2(path->verts[v].Pos()));
    return out;
}

// A bar 20 x 2 whose primitive 4 (bottom, 5..15) faces primitive 9 (top, 15..5).
std::unique_ptr<PathShape> centreBar()
{
    return Polygon({ DPoint2(0, 1), DPoint2(0, 0), DPoint2(2, 0), DPoint2(3, 0), DPoint2(5, 0),
                     DPoint2(15, 0), DPoint2(20, 0), DPoint2(20, 2), DPoint2(17, 2), DPoint2(15, 2),
                     DPoint2(5, 2), DPoint2(0, 2) });
}

} // namespace

TEST(CentreLineBuilderTest, PruneRemovesShortArmsThatEndAtAJunction)
{
    // Junction 0 with a long arm up, a long arm right through a bend vertex,
    // an arm of 0.5 and one of exactly 1; apart from it a lone segment of 0.5.
    auto graph = std::make_unique<PathShape>();
    for (const DPoint2 &p :
         { DPoint2(0, 0), DPoint2(0, 5), DPoint2(2.5, 0), DPoint2(5, 0), DPoint2(0, -0.5),
           DPoint2(10, 10), DPoint2(10.5, 10), DPoint2(-1, 0) })
        graph->verts.append(VERT(p.ToPoint2()));
    for (const auto &[a, b] : { std::pair(0, 1), std::pair(0, 2), std::pair(2, 3), std::pair(0, 4),
                                std::pair(5, 6), std::pair(0, 7) })
        graph->prims.append(PRIM(PRIM_LINE, a, b));
    CenterLineBuilder::PruneShortBranches(graph.get(), 1.0);
    QList<QPair<int, int>> left;
    for (const PRIM &p : graph->prims)
        left.append({ p.p0, p.p1 });
    EXPECT_EQ(left, (QList<QPair<int, int>> { { 0, 1 }, { 0, 2 }, { 2, 3 }, { 5, 6 } }));
    EXPECT_EQ(graph->verts.size(), 8);
}

TEST(CentreLineBuilderTest, ConvertFollowsTheStrokeAndPrunesCornerSpurs)
{
    const auto bar = Rectangle(0, 0, 20, 2);
    CentreLines result;
    CenterLineBuilder::Convert({ bar.get() }, result.paths, Matrix2(), 0.1, 2.0);
    ASSERT_EQ(result.paths.size(), 1);
    const PathShape *line = result.paths.first();
    // Pruning leaves the corner vertices in place, unused.
    double minX = 1e9, maxX = -1e9;
    for (const PRIM &p : line->prims) {
        for (int index : { p.p0, p.p1 }) {
            const VERT &v = line->verts[index];
            EXPECT_NEAR(v.vy, 1.0f, 1e-4f);
            minX = std::min(minX, double(v.vx));
            maxX = std::max(maxX, double(v.vx));
        }
    }
    EXPECT_NEAR(minX, 1.0, 1e-4);
    EXPECT_NEAR(maxX, 19.0, 1e-4);
    for (const PRIM &p : line->prims)
        EXPECT_EQ(p.T, PRIM_LINE);

    // Without pruning the four corner spurs stay.
    CentreLines unpruned;
    CenterLineBuilder::Convert({ bar.get() }, unpruned.paths, Matrix2(), 0.1, 0.0);
    ASSERT_FALSE(unpruned.paths.isEmpty());
    qsizetype prims = 0;
    for (PathShape *p : unpruned.paths)
        prims += p->prims.size();
    EXPECT_GE(prims, 5);
}

TEST(CentreLineBuilderTest, StraighteningMovesTheJunctionToWhereTheStrokesMeet)
{
    const auto tee = centreTee();
    CentreLines plain;
    CenterLineBuilder::Convert({ tee.get() }, plain.paths, Matrix2(), 0.1, 2.0);
    ASSERT_EQ(plain.paths.size(), 1);
    const QList<DPoint2> before = centreJunctions(plain.paths.first());
    ASSERT_EQ(before.size(), 1);
    // The medial junction sits below the bar's axis, equally far from the
    // top side and the stem's two corners.
    EXPECT_NEAR((before.first() - DPoint2(0, -0.25)).Length(), 0.0, 1e-4);

    CentreLines straight;
    CenterLineBuilder::ConvertStraightJunctions({ tee.get() }, straight.paths, Matrix2(), 0.1, 2.0);
    ASSERT_EQ(straight.paths.size(), 1);
    const QList<DPoint2> after = centreJunctions(straight.paths.first());
    ASSERT_EQ(after.size(), 1);
    EXPECT_LT((after.first() - DPoint2(0, 0)).Length(), 0.01);
    // Each branch enters the junction along its own line (the replaced
    // curve's vertices stay behind unused).
    const PathShape *line = straight.paths.first();
    for (const PRIM &p : line->prims) {
        for (int index : { p.p0, p.p1 }) {
            const VERT &v = line->verts[index];
            const bool onBar = std::fabs(v.vy) < 0.01f;
            const bool onStem = std::fabs(v.vx) < 0.01f && v.vy <= 0.01f;
            EXPECT_TRUE(onBar || onStem) << v.vx << ", " << v.vy;
        }
    }
}

TEST(CentreLineBuilderTest, BoundaryPositionsNameThePrimitivesOnEachSide)
{
    const auto bar = centreBar();
    const MedialAxis axis = computeMedialAxis(bar.get(), {}, MedialFixedGrid(), 0.0, nullptr);
    int edge = -1;
    for (qsizetype e = 0; e < axis.edges.size() && edge < 0; ++e) {
        const Segment2D &s = axis.edges[e];
        const DPoint2 a = axis.vertices[s.vertex0].pos;
        const DPoint2 b = axis.vertices[s.vertex1].pos;
        if (s.kind == 1 && std::min(a.x, b.x) <= 10 && std::max(a.x, b.x) >= 10
            && std::fabs(a.y - 1) < 1e-6 && std::fabs(b.y - 1) < 1e-6)
            edge = int(e);
    }
    ASSERT_GE(edge, 0);
    float left = 0, right = 0;
    const QList<PathShape *> outlines { bar.get() };
    CenterLineBuilder::BoundaryPositions(axis, outlines, { 0 }, DPoint2(10, 1), DPoint2(1, 0), edge,
                                         left, right);
    EXPECT_FLOAT_EQ(left, 9.5f);
    EXPECT_FLOAT_EQ(right, 4.5f);
    CenterLineBuilder::BoundaryPositions(axis, outlines, { 0 }, DPoint2(10, 1), DPoint2(-1, 0),
                                         edge, left, right);
    EXPECT_FLOAT_EQ(left, 4.5f);
    EXPECT_FLOAT_EQ(right, 9.5f);
    CenterLineBuilder::BoundaryPositions(axis, outlines, { 0 }, DPoint2(10, 1), DPoint2(1, 0), -1,
                                         left, right);
    EXPECT_EQ(left, -1.0f);
    EXPECT_EQ(right, -1.0f);
}

TEST(CentreLineBuilderTest, OrderedRingGivesOneClosedMainPathAndCornerBranches)
{
    const auto outer = Rectangle(0, 0, 20, 20);
    const auto hole = Rectangle(5, 5, 10, 10);
    // The junction at (a, a) is as far from the walls as from the hole's corner (5, 5).
    const float kRingCornerRadius = float(5 * std::sqrt(2.0) / (1 + std::sqrt(2.0)));
    QList<PathShape *> out;
    QList<QList<float>> radius, left, right;
    QList<QList<int>> junctions;
    const int mainPaths = CenterLineBuilder::ConvertOrderedMergedOutlines(
        { outer.get(), hole.get() }, {}, out, radius, left, right, junctions, {}, 0.05);
    CentreLines owned;
    owned.paths = out;
    EXPECT_EQ(mainPaths, 1);
    ASSERT_EQ(out.size(), 5); // the ring and one branch into each outer corner
    ASSERT_EQ(radius.size(), out.size());
    ASSERT_EQ(junctions.size(), out.size());
    const PathShape *ring = out.first();
    EXPECT_EQ(ring->verts.first().Pos(), ring->verts.last().Pos());
    for (qsizetype i = 0; i < ring->verts.size(); ++i) {
        const DPoint2 p(ring->verts[i].Pos());
        // Half the ring's width, up to where the loop rounds a hole corner.
        EXPECT_GE(radius[0][i], 2.5f - 1e-3f);
        EXPECT_LE(radius[0][i], kRingCornerRadius + 1e-3f);
        // The outer outline's primitives are 0..3, the hole's 4..7.
        ASSERT_EQ(left[0].size(), ring->verts.size());
        EXPECT_TRUE((left[0][i] < 4 && right[0][i] >= 4) || (left[0][i] >= 4 && right[0][i] < 4))
            << p.x << ", " << p.y;
    }
    // The four corners of the loop, where the branches leave (a closed
    // path that starts on one lists it at both ends).
    QSet<QPair<float, float>> junctionPoints;
    for (int index : junctions[0]) {
        junctionPoints.insert({ ring->verts[index].vx, ring->verts[index].vy });
        EXPECT_NEAR(radius[0][index], kRingCornerRadius, 1e-3f);
    }
    EXPECT_EQ(junctionPoints.size(), 4);
    for (qsizetype k = 1; k < out.size(); ++k) {
        // Side branches start at their junction and end in a corner.
        const DPoint2 first(out[k]->verts.first().Pos());
        const DPoint2 last(out[k]->verts.last().Pos());
        EXPECT_NEAR(radius[k].first(), kRingCornerRadius, 1e-3f);
        EXPECT_NEAR(radius[k].last(), 0.0f, 1e-3f);
        EXPECT_TRUE((last.x == 0 || last.x == 20) && (last.y == 0 || last.y == 20));
        EXPECT_EQ(junctions[k], QList<int>({ 0 }));
        EXPECT_NEAR(std::fabs(first.x - 10), 10 - kRingCornerRadius, 1e-3);
    }
}

TEST(CentreLineBuilderTest, DirectModeCutsTheWalkAfterItsLastLeaf)
{
    const auto bar = Rectangle(0, 0, 20, 2);
    QList<PathShape *> out;
    QList<QList<float>> radius, left, right;
    QList<QList<int>> junctions;
    const int paths = CenterLineBuilder::ConvertOrderedMergedOutlines(
        { bar.get() }, { { 0, 1, 2, 3 } }, out, radius, left, right, junctions, { 0 }, 0.05);
    CentreLines owned;
    owned.paths = out;
    ASSERT_EQ(paths, 1);
    ASSERT_EQ(out.size(), 1);
    const PathShape *path = out.first();
    ASSERT_EQ(radius[0].size(), path->verts.size());
    // From a corner through all four and no way back.
    EXPECT_NEAR(radius[0].first(), 0.0f, 1e-3f);
    EXPECT_NEAR(radius[0].last(), 0.0f, 1e-3f);
    EXPECT_NE(path->verts.first().Pos(), path->verts.last().Pos());
    int corners = 0;
    for (float r : radius[0])
        corners += r < 1e-3f ? 1 : 0;
    EXPECT_EQ(corners, 4);
    // Every vertex between the corners is one of the two junctions.
    QList<int> expected;
    for (qsizetype i = 0; i < radius[0].size(); ++i)
        if (radius[0][i] > 0.5f)
            expected.append(int(i));
    EXPECT_EQ(junctions[0], expected);

    // No outline at all.
    QList<PathShape *> none;
    EXPECT_EQ(CenterLineBuilder::ConvertOrderedMergedOutlines({}, {}, none, radius, left, right,
                                                              junctions, {}, 0.05),
              0);
    EXPECT_TRUE(none.isEmpty());
}
