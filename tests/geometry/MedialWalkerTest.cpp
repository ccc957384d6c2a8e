#include "geometry/MedialWalker.h"

#include "MedialTestShapes.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace medialtest;

namespace {

constexpr double WalkerClipperScale = 1e5;

MedialAxis walkerAxis(const PathShape *outer, const QList<const PathShape *> &holes = {})
{
    return computeMedialAxis(outer, holes, MedialFittedGrid(), 0.03, nullptr);
}

// The round-join offset of the region by Clipper, as polylines in mm.
QList<QList<DPoint2>> clipperInset(const QList<const PathShape *> &paths, double R, double tol)
{
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = tol * WalkerClipperScale;
    for (const PathShape *path : paths) {
        ClipperLib::Path poly;
        for (const VERT &v : path->verts)
            poly.emplace_back(ClipperLib::cInt(std::llround(v.vx * WalkerClipperScale)),
                              ClipperLib::cInt(std::llround(v.vy * WalkerClipperScale)));
        // Holes run the other way round.
        if (path != paths.first() && ClipperLib::Orientation(poly))
            ClipperLib::ReversePath(poly);
        offset.AddPath(poly, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    }
    ClipperLib::Paths solution;
    offset.Execute(solution, -R * WalkerClipperScale);
    QList<QList<DPoint2>> out;
    for (const ClipperLib::Path &poly : solution) {
        QList<DPoint2> points;
        for (const ClipperLib::IntPoint &p : poly)
            points.append(DPoint2(p.X / WalkerClipperScale, p.Y / WalkerClipperScale));
        points.append(points.first());
        out.append(points);
    }
    return out;
}

double distanceToPolylines(const DPoint2 &p, const QList<QList<DPoint2>> &lines)
{
    double best = 1e30;
    for (const QList<DPoint2> &line : lines)
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            best = std::min(best, DistanceFromSegment(p, line[i], line[i + 1]));
    return best;
}

// Symmetric Hausdorff distance over the vertices of both sides.
double hausdorff(const QList<QList<DPoint2>> &a, const QList<QList<DPoint2>> &b)
{
    double worst = 0;
    for (const QList<DPoint2> &line : a)
        for (const DPoint2 &p : line)
            worst = std::max(worst, distanceToPolylines(p, b));
    for (const QList<DPoint2> &line : b)
        for (const DPoint2 &p : line)
            worst = std::max(worst, distanceToPolylines(p, a));
    return worst;
}

QList<QList<DPoint2>> pointsOf(const QList<MedialWalker::ISLAND> &islands)
{
    QList<QList<DPoint2>> out;
    for (const MedialWalker::ISLAND &island : islands)
        out.append(island.points);
    return out;
}

} // namespace

TEST(MedialWalkerTest, RectangleOffsetIsTheInsetRectangle)
{
    const auto rect = Rectangle(0, 0, 10, 4);
    MedialAxis axis = walkerAxis(rect.get());
    MedialWalker walker;
    walker.Init(axis);
    QList<MedialWalker::ISLAND> islands;
    walker.BuildOffset(1.0, 0.02, islands);
    ASSERT_EQ(islands.size(), 1);
    const MedialWalker::ISLAND &island = islands.first();
    EXPECT_EQ(island.points.first(), island.points.last());
    for (const DPoint2 &p : island.points) {
        const bool onSide = std::fabs(p.x - 1) < 1e-6 || std::fabs(p.x - 9) < 1e-6
            || std::fabs(p.y - 1) < 1e-6 || std::fabs(p.y - 3) < 1e-6;
        EXPECT_TRUE(onSide) << p.x << ", " << p.y;
        EXPECT_GE(p.x, 1 - 1e-6);
        EXPECT_LE(p.x, 9 + 1e-6);
    }
    // The reduction keeps just the four corners and the closing point.
    EXPECT_EQ(island.points.size(), 5);

    // More than half the width: nothing.
    islands.clear();
    walker.BuildOffset(2.5, 0.02, islands);
    EXPECT_TRUE(islands.isEmpty());
}

struct WalkerOracleCase {
    const char *name;
    std::function<QList<std::shared_ptr<PathShape>>()> make;
    double R;
    int islands;
    // Where two offset arcs meet in a cusp, Clipper's chords cut the corner
    // by more than the arc tolerance.
    double cuspAllowance = 0.0;
};

class MedialWalkerOracleTest : public testing::TestWithParam<WalkerOracleCase> { };

TEST_P(MedialWalkerOracleTest, OffsetAgreesWithClipperRoundJoins)
{
    const WalkerOracleCase &c = GetParam();
    const QList<std::shared_ptr<PathShape>> paths = c.make();
    QList<const PathShape *> holes;
    for (qsizetype i = 1; i < paths.size(); ++i)
        holes.append(paths[i].get());
    MedialAxis axis = walkerAxis(paths.first().get(), holes);
    MedialWalker walker;
    walker.Init(axis);
    const double tol = 0.02;
    QList<MedialWalker::ISLAND> islands;
    walker.BuildOffset(c.R, tol, islands);
    QList<const PathShape *> all;
    for (const auto &p : paths)
        all.append(p.get());
    const QList<QList<DPoint2>> expected = clipperInset(all, c.R, tol);
    EXPECT_EQ(islands.size(), c.islands);
    EXPECT_EQ(expected.size(), c.islands);
    EXPECT_LE(hausdorff(pointsOf(islands), expected), tol + 1e-3 + c.cuspAllowance);
    // Every pass point lies R from the boundary, give or take the chords.
    for (const MedialWalker::ISLAND &island : islands)
        for (const DPoint2 &p : island.points)
            EXPECT_NEAR(BoundaryDistance(axis, p), c.R, tol + 1e-3);
}

const WalkerOracleCase kWalkerOracleCases[] = {
    { "Rectangle", [] { return QList<std::shared_ptr<PathShape>> { Rectangle(0, 0, 10, 4) }; }, 1.0,
      1 },
    { "LShapeRoundsTheReflexCorner", [] { return QList<std::shared_ptr<PathShape>> { LShape() }; },
      1.0, 1 },
    { "NeckSplitsTheOffset", [] { return QList<std::shared_ptr<PathShape>> { Dumbbell() }; }, 1.5,
      2, 0.01 },
    { "NeckStaysOpen", [] { return QList<std::shared_ptr<PathShape>> { Dumbbell() }; }, 0.5, 1 },
    { "SquareWithHole",
      [] {
          return QList<std::shared_ptr<PathShape>> { Rectangle(0, 0, 20, 20),
                                                     Rectangle(6, 8, 5, 3) };
      },
      1.0, 2 },
};

INSTANTIATE_TEST_SUITE_P(All, MedialWalkerOracleTest, testing::ValuesIn(kWalkerOracleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MedialWalkerTest, ReflexCornerArcUsesChordsWithinTheTolerance)
{
    const auto shape = LShape();
    MedialAxis axis = walkerAxis(shape.get());
    MedialWalker walker;
    walker.Init(axis);
    QList<MedialWalker::ISLAND> islands;
    walker.BuildOffset(1.0, 0.02, islands);
    ASSERT_EQ(islands.size(), 1);
    const double theta = 2 * std::acos(0.98);
    int onArc = 0;
    const QList<DPoint2> &p = islands.first().points;
    for (qsizetype i = 0; i + 1 < p.size(); ++i) {
        const DPoint2 c(4, 4);
        if (std::fabs((p[i] - c).Length() - 1) < 1e-6
            && std::fabs((p[i + 1] - c).Length() - 1) < 1e-6) {
            ++onArc;
            const double a = std::atan2(p[i].y - 4, p[i].x - 4);
            const double b = std::atan2(p[i + 1].y - 4, p[i + 1].x - 4);
            EXPECT_LE(std::fabs(std::remainder(b - a, 2 * M_PI)), theta + 1e-6);
        }
    }
    EXPECT_GE(onArc, 3);

    // With R at most tol every arc collapses to its end point.
    islands.clear();
    walker.BuildOffset(0.01, 0.02, islands);
    ASSERT_EQ(islands.size(), 1);
    int nearCorner = 0;
    for (const DPoint2 &q : islands.first().points)
        nearCorner += (q - DPoint2(4, 4)).Length() < 0.02 ? 1 : 0;
    EXPECT_LE(nearCorner, 2);
}

TEST(MedialWalkerTest, MaxRadiusOfASquareIsAtItsCentre)
{
    const auto square = Rectangle(0, 0, 4, 4);
    MedialAxis axis = walkerAxis(square.get());
    MedialWalker walker;
    DPoint2 where;
    EXPECT_EQ(walker.GetMaxRadius(&where), 0.0); // no axis yet
    walker.Init(axis);
    EXPECT_NEAR(walker.GetMaxRadius(&where), 2.0, 1e-6);
    EXPECT_NEAR((where - DPoint2(2, 2)).Length(), 0.0, 1e-6);
}

TEST(MedialWalkerTest, OptimizePathKeepsTurnsAndDropsNearlyStraightPoints)
{
    MedialWalker::ISLAND island;
    island.points = { DPoint2(0, 0),      DPoint2(1, 0.001),    DPoint2(2, 0),
                      DPoint2(3, 0.0005), DPoint2(1.5, 0.0005), DPoint2(0, 0.5) };
    island.OptimizePath(0.01);
    // (1, 0.001) goes; (3, 0.0005) doubles back and stays though it is near the chord.
    EXPECT_EQ(island.points,
              QList<DPoint2>(
                  { DPoint2(0, 0), DPoint2(3, 0.0005), DPoint2(1.5, 0.0005), DPoint2(0, 0.5) }));

    MedialWalker::ISLAND carve;
    carve.points = { DPoint2(0, 0), DPoint2(1, 0), DPoint2(2, 0), DPoint2(3, 0) };
    carve.values = { 0.0f, 1.0f, 1.1f, 3.0f };
    carve.OptimizeVCarve(0.05);
    // Straight in position, but the values bend at 1 and 2.
    EXPECT_EQ(carve.points.size(), 4);
    carve.values = { 0.0f, 1.0f, 2.0f, 3.0f };
    carve.OptimizeVCarve(0.05);
    EXPECT_EQ(carve.points, QList<DPoint2>({ DPoint2(0, 0), DPoint2(3, 0) }));
    EXPECT_EQ(carve.values, QList<float>({ 0.0f, 3.0f }));
}

TEST(MedialWalkerTest, SortIslandsRotatesToTheNearestPointAndBreaksTiesByIndex)
{
    MedialWalker walker;
    MedialWalker::ISLAND far;
    far.points = { DPoint2(10, 0), DPoint2(11, 0), DPoint2(11, 1), DPoint2(10, 0) };
    MedialWalker::ISLAND a; // offset island: no values
    a.points = { DPoint2(2, 2), DPoint2(1, 0), DPoint2(2, -2), DPoint2(2, 2) };
    MedialWalker::ISLAND b;
    b.points = { DPoint2(-1, 0), DPoint2(-2, 1), DPoint2(-1, 0) };
    b.values = { 1.0f, 2.0f, 1.0f };
    QList<MedialWalker::ISLAND> islands { far, a, b };
    DPoint2 cursor(0, 0);
    walker.SortIslands(cursor, islands);
    // a and b are both 1 away: the lower index wins.
    ASSERT_EQ(islands.size(), 3);
    EXPECT_EQ(islands[0].points,
              QList<DPoint2>({ DPoint2(1, 0), DPoint2(2, -2), DPoint2(2, 2), DPoint2(1, 0) }));
    EXPECT_TRUE(islands[0].values.isEmpty());
    EXPECT_EQ(islands[1].points.first(), DPoint2(-1, 0));
    EXPECT_EQ(islands[1].values.size(), islands[1].points.size());
    EXPECT_EQ(islands[2].points.first(), DPoint2(10, 0));
    // The last island needs no choice: the cursor stays at the second entry point.
    EXPECT_EQ(cursor, DPoint2(-1, 0));
}

TEST(MedialWalkerTest, VCarveDepthIsTheDistanceToTheBoundary)
{
    const auto outer = Circle(0, 0, 10);
    const auto hole = Circle(3, 0, 2);
    const auto rect = Rectangle(0, 0, 10, 4);
    const auto l = LShape();
    for (const auto &[outerPath, holePath] :
         { std::pair<const PathShape *, const PathShape *>(rect.get(), nullptr),
           std::pair<const PathShape *, const PathShape *>(l.get(), nullptr),
           std::pair<const PathShape *, const PathShape *>(outer.get(), hole.get()) }) {
        QList<const PathShape *> holes;
        if (holePath)
            holes.append(holePath);
        MedialAxis axis = walkerAxis(outerPath, holes);
        MedialWalker walker;
        walker.Init(axis);
        QList<MedialWalker::ISLAND> islands;
        bool clamped = true;
        walker.BuildVCarve(0, 0.05, islands, clamped);
        EXPECT_FALSE(clamped);
        ASSERT_FALSE(islands.isEmpty());
        qsizetype checked = 0;
        for (const MedialWalker::ISLAND &island : islands) {
            ASSERT_EQ(island.values.size(), island.points.size());
            for (qsizetype i = 0; i < island.points.size(); ++i) {
                EXPECT_NEAR(island.values[i], BoundaryDistance(axis, island.points[i]), 1e-4);
                ++checked;
            }
        }
        EXPECT_GT(checked, 5);
    }
}

TEST(MedialWalkerTest, VCarveWithALimitFollowsTheInsetWhereTheRegionIsDeeper)
{
    const auto rect = Rectangle(0, 0, 10, 4);
    MedialAxis axis = walkerAxis(rect.get());
    MedialWalker walker;
    walker.Init(axis);
    QList<MedialWalker::ISLAND> islands;
    bool clamped = false;
    walker.BuildVCarve(1.0, 0.05, islands, clamped);
    EXPECT_TRUE(clamped);
    ASSERT_EQ(islands.size(), 1);
    const MedialWalker::ISLAND &island = islands.first();
    ASSERT_EQ(island.values.size(), island.points.size());
    int atLimit = 0;
    for (qsizetype i = 0; i < island.points.size(); ++i) {
        const DPoint2 p = island.points[i];
        EXPECT_LE(island.values[i], 1.0f + 1e-6f);
        EXPECT_NEAR(island.values[i], BoundaryDistance(axis, p), 1e-6);
        if (island.values[i] == 1.0f) {
            ++atLimit;
            EXPECT_TRUE(std::fabs(p.y - 1) < 1e-6 || std::fabs(p.y - 3) < 1e-6
                        || std::fabs(p.x - 1) < 1e-6 || std::fabs(p.x - 9) < 1e-6);
        }
    }
    EXPECT_GE(atLimit, 4);

    // A limit above every radius: the axis itself, nothing clamped.
    islands.clear();
    walker.BuildVCarve(5.0, 0.05, islands, clamped);
    EXPECT_FALSE(clamped);
    ASSERT_EQ(islands.size(), 1);
    float deepest = 0;
    for (float v : islands.first().values)
        deepest = std::max(deepest, v);
    EXPECT_NEAR(deepest, 2.0f, 1e-5);
}

TEST(MedialWalkerTest, CentrelineFormsAgreeAndNameTheirEdges)
{
    const auto shape = LShape();
    MedialAxis axis = walkerAxis(shape.get());
    MedialWalker walker;
    walker.Init(axis);
    QList<MedialWalker::ISLAND> plain;
    walker.BuildCenterline(0.01, plain);
    QList<MedialWalker::ISLAND> withEdges;
    QList<QList<int>> edgeLists;
    walker.BuildCenterline(123.0, withEdges, edgeLists);
    ASSERT_EQ(plain.size(), 1);
    ASSERT_EQ(withEdges.size(), 1);
    ASSERT_EQ(edgeLists.size(), 1);
    EXPECT_EQ(plain.first().points, withEdges.first().points);
    ASSERT_EQ(edgeLists.first().size(), withEdges.first().points.size());
    // Every edge is walked once on each side.
    QList<int> sides(axis.edges.size(), 0);
    const QList<int> &edges = edgeLists.first();
    for (qsizetype i = 1; i < edges.size(); ++i)
        if (edges[i] != edges[i - 1] || i == 1)
            ++sides[edges[i]];
    for (qsizetype e = 0; e < sides.size(); ++e)
        EXPECT_GE(sides[e], 1) << "edge " << e;
    // Parabolic stretches stay within 0.01 of their curve.
    for (qsizetype i = 0; i < withEdges.first().points.size(); ++i)
        EXPECT_NEAR(withEdges.first().values[i],
                    BoundaryDistance(axis, withEdges.first().points[i]), 1e-5);
}

TEST(MedialWalkerTest, StepQueriesOnAHandMadeAxis)
{
    // One straight segment-segment edge whose ends have equal radii, and a
    // point-point edge, between three vertices.
    MedialAxis axis;
    axis.sites = { { DPoint2(0, 0), DPoint2(10, 0) },
                   { DPoint2(10, 2), DPoint2(0, 2) },
                   { DPoint2(0, -1), DPoint2(5, -1) },
                   { DPoint2(5, 3), DPoint2(0, 3) } };
    axis.vertices = { { DPoint2(0, 1), 1.0, { 0 }, {}, 0 },
                      { DPoint2(10, 1), 1.0, { 0, 1 }, {}, 0 },
                      { DPoint2(10, 5), 3.0, { 1 }, {}, 0 } };
    Segment2D straight;
    straight.vertex0 = 0;
    straight.vertex1 = 1;
    straight.site0 = 0;
    straight.site1 = 1;
    straight.kind = 1;
    Segment2D points;
    points.vertex0 = 1;
    points.vertex1 = 2;
    points.site0 = 2;
    points.site1 = 3;
    points.kind = 2;
    points.pointA = DPoint2(5, -1);
    points.pointB = DPoint2(5, 3);
    axis.edges = { straight, points };
    Step flat;
    flat.edge = 0;
    flat.startVertex = 0;
    flat.endVertex = 1;
    EXPECT_EQ(flat.FindCrossingT(axis, 1.0), -1.0);
    EXPECT_EQ(flat.FindCrossingT(axis, 0.5), -1.0);
    EXPECT_FALSE(flat.WithinOffset(axis, 1.0));
    EXPECT_TRUE(flat.WithinOffset(axis, 0.5));
    EXPECT_EQ(flat.Perp(axis), DPoint2(0, -1));
    EXPECT_EQ(flat.RightSideContact(axis, DPoint2(4, 1)), DPoint2(4, 0));
    Step degenerate = flat;
    degenerate.endVertex = 0;
    EXPECT_EQ(degenerate.RightSideContact(axis, DPoint2(4, 1)), DPoint2(4, 1));
    Step missing = flat;
    missing.edge = 7;
    EXPECT_EQ(missing.MidRadius(axis, 0.5), 0.0);
    EXPECT_EQ(missing.FindCrossingT(axis, 0.5), -1.0);

    // evalParabolicArc: a focus on its directrix, and a directrix of no length.
    EXPECT_EQ(evalParabolicArc(DPoint2(1, 0.00005), DPoint2(0, 0), DPoint2(2, 0), 0, 1, 0.25),
              DPoint2(0.5, 0));
    EXPECT_EQ(evalParabolicArc(DPoint2(2, 2), DPoint2(0, 0), DPoint2(0, 0), 0, 1, 0.5),
              DPoint2(1, 1));
    const DPoint2 apex = evalParabolicArc(DPoint2(1, 2), DPoint2(0, 0), DPoint2(2, 0), 0, 1, 0.5);
    EXPECT_NEAR((apex - DPoint2(1, 1)).Length(), 0, 1e-12);
}
