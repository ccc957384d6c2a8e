#include "PathShapeTestUtil.h"

#include "shapes/PathShape.h"

#include "core/BezierGeometry.h"

#include <gtest/gtest.h>

#include <QList>

#include <chrono>
#include <cmath>
#include <memory>

using PathTestUtil::Curve;
using PathTestUtil::Polyline;
using PathTestUtil::RegularPolygon;

namespace {

// Points on a circle from angle a0 to a1 (degrees), count segments.
QList<Point2> fitArcPoints(const Point2 &centre, float radius, double a0, double a1, int count)
{
    QList<Point2> points;
    for (int i = 0; i <= count; ++i) {
        const double a = (a0 + (a1 - a0) * i / count) * PI / 180.0;
        points.append(centre + Point2(float(radius * std::cos(a)), float(radius * std::sin(a))));
    }
    return points;
}

// The turn (radians) between a Bézier's ends as seen from centre.
double fitSweep(const PathShape &path, const PRIM &prim, const Point2 &centre)
{
    const Point2 a = path.verts[prim.p0].Pos() - centre;
    const Point2 b = path.verts[prim.p1].Pos() - centre;
    return std::fabs(std::atan2(double(a.Cross(b)), double(a.Dot(b))));
}

int fitRunCount(const PathShape &path)
{
    int runs = 0;
    for (qsizetype i = 0; i < path.prims.size(); ++i) {
        if (i == 0 || path.prims[i].p0 != path.prims[i - 1].p1)
            ++runs;
    }
    return runs;
}

// A closed rectangle with every side cut into `pieces` lines.
std::unique_ptr<PathShape> fitSubdividedRectangle(float w, float h, int pieces)
{
    const Point2 corners[4] = { Point2(0, 0), Point2(w, 0), Point2(w, h), Point2(0, h) };
    QList<Point2> points;
    for (int side = 0; side < 4; ++side) {
        const Point2 a = corners[side];
        const Point2 b = corners[(side + 1) % 4];
        for (int i = 0; i < pieces; ++i)
            points.append(a + (b - a) * (float(i) / float(pieces)));
    }
    return Polyline(points, true);
}

} // namespace

TEST(PathShapeFitTest, ArcFitOfARegularPolygonMakesACircle)
{
    // The chords of a 64-gon of radius 20 lie 0.024 inside the circle.
    auto polygon = RegularPolygon(Point2(0, 0), 20, 64);
    ASSERT_TRUE(polygon->ArcFit(0.05f));
    ASSERT_TRUE(polygon->IsClosed());
    ASSERT_GE(polygon->prims.size(), 4);
    for (const PRIM &prim : std::as_const(polygon->prims)) {
        EXPECT_EQ(prim.T, PRIM_BEZIER);
        EXPECT_LE(fitSweep(*polygon, prim, Point2(0, 0)), PI / 2 + 1e-4);
        Point2 pts[4];
        ASSERT_TRUE(polygon->BezierPoints(int(&prim - polygon->prims.constData()), pts));
        Point2 centre;
        float radius = 0.0f;
        ASSERT_TRUE(IsBezierArc(pts[0], pts[1], pts[2], pts[3], centre, radius));
        EXPECT_NEAR(radius, 20.0f, 0.01f);
    }
    // The last arc ends on the first vertex rather than a copy of it.
    EXPECT_EQ(polygon->prims.last().p1, polygon->prims.first().p0);
    EXPECT_EQ(polygon->verts.size(), polygon->prims.size());
    EXPECT_TRUE(polygon->IsCircle());
}

TEST(PathShapeFitTest, ArcFitLeavesWhatIsNoArc)
{
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
    };
    Case cases[] = {
        { "two lines", Polyline({ Point2(0, 0), Point2(10, 1), Point2(20, 0) }, false) },
        { "radius 0.05", RegularPolygon(Point2(0, 0), 0.05f, 32) },
        { "radius 6000", RegularPolygon(Point2(0, 0), 6000, 512) },
        { "zig-zag",
          Polyline({ Point2(0, 0), Point2(1, 1), Point2(2, 0), Point2(3, 1), Point2(4, 0),
                     Point2(5, 1) },
                   false) },
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PRIM> prims = c.path->prims;
        const QList<VERT> verts = c.path->verts;
        EXPECT_FALSE(c.path->ArcFit(0.01f));
        EXPECT_EQ(c.path->prims, prims);
        EXPECT_EQ(c.path->verts, verts);
    }
}

TEST(PathShapeFitTest, ArcFitKeepsOpenEndsAndGaps)
{
    // Two dashes of one circle, stored as two subpaths with a gap between.
    // The tolerance would let one arc run over the gap if runs could jump it.
    QList<Point2> first = fitArcPoints(Point2(0, 0), 10, 0, 40, 8);
    QList<Point2> second = fitArcPoints(Point2(0, 0), 10, 50, 90, 8);
    auto path = Polyline(first, false);
    const int base = int(path->verts.size());
    for (int i = 0; i < second.size(); ++i) {
        path->verts.append(VERT(second[i]));
        if (i > 0)
            path->prims.append(PRIM(PRIM_LINE, base + i - 1, base + i));
    }
    ASSERT_TRUE(path->ArcFit(0.05f));
    EXPECT_EQ(fitRunCount(*path), 2);
    for (const PRIM &prim : std::as_const(path->prims)) {
        EXPECT_EQ(prim.T, PRIM_BEZIER);
        // No primitive bridges the gap between 40° and 50°.
        EXPECT_LE(fitSweep(*path, prim, Point2(0, 0)), 40.0 * PI / 180.0 + 1e-4);
    }
    // The dashes still start and end where they did.
    EXPECT_EQ(path->verts[path->prims.first().p0].Pos(), first.first());
    EXPECT_EQ(path->verts[path->prims.last().p1].Pos(), second.last());
    EXPECT_NEAR(path->Length(), 2.0 * 10.0 * 40.0 * PI / 180.0, 0.01);
}

TEST(PathShapeFitTest, LineFitOfASubdividedRectangleGivesFourLines)
{
    auto rectangle = fitSubdividedRectangle(30, 20, 5);
    ASSERT_TRUE(rectangle->LineFit(0.001f));
    ASSERT_EQ(rectangle->prims.size(), 4);
    EXPECT_TRUE(rectangle->IsClosed());
    EXPECT_EQ(rectangle->prims.last().p1, rectangle->prims.first().p0);
    QList<Point2> corners;
    for (const PRIM &prim : std::as_const(rectangle->prims)) {
        EXPECT_EQ(prim.T, PRIM_LINE);
        corners.append(rectangle->verts[prim.p0].Pos());
    }
    for (const Point2 &corner : { Point2(0, 0), Point2(30, 0), Point2(30, 20), Point2(0, 20) })
        EXPECT_TRUE(corners.contains(corner)) << corner.x << "," << corner.y;
    EXPECT_FLOAT_EQ(rectangle->ComputeArea(), 600.0f);
}

TEST(PathShapeFitTest, LineFitNeedsNoVertexOrderAlongThePath)
{
    // The same subdivided rectangle with its vertices stored in reverse.
    auto rectangle = fitSubdividedRectangle(30, 20, 5);
    const int n = int(rectangle->verts.size());
    QList<VERT> reversed(rectangle->verts.rbegin(), rectangle->verts.rend());
    rectangle->verts = reversed;
    for (PRIM &prim : rectangle->prims) {
        prim.p0 = n - 1 - prim.p0;
        prim.p1 = n - 1 - prim.p1;
    }
    ASSERT_TRUE(rectangle->LineFit(0.001f));
    EXPECT_EQ(rectangle->prims.size(), 4);
    EXPECT_FLOAT_EQ(rectangle->ComputeArea(), 600.0f);
    EXPECT_FLOAT_EQ(float(rectangle->Length()), 100.0f);
}

TEST(PathShapeFitTest, LineFitStraightensFlatCurves)
{
    auto flat = Curve(Point2(0, 0), Point2(3, 0), Point2(7, 0), Point2(10, 0));
    EXPECT_TRUE(flat->LineFit(0.0f));
    EXPECT_EQ(flat->prims[0].T, PRIM_LINE);

    auto bulging = Curve(Point2(0, 0), Point2(3, 2), Point2(7, 2), Point2(10, 0));
    EXPECT_FALSE(bulging->LineFit(0.5f));
    EXPECT_EQ(bulging->prims[0].T, PRIM_BEZIER);

    auto run = Polyline(
        { Point2(0, 0), Point2(1, 0), Point2(2, 0.0004f), Point2(3, 0), Point2(3, 5) }, false);
    EXPECT_TRUE(run->LineFit(0.001f));
    ASSERT_EQ(run->prims.size(), 2);
    EXPECT_EQ(run->verts[run->prims[0].p1].Pos(), Point2(3, 0));
}

TEST(PathShapeFitTest, LimitPrimLength)
{
    auto line = Polyline({ Point2(0, 0), Point2(5, 0) }, false);
    line->LimitPrimLength(2);
    ASSERT_EQ(line->prims.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(line->PrimLength(i), 5.0 / 3.0, 1e-5);
    EXPECT_EQ(line->verts[line->prims.last().p1].Pos(), Point2(5, 0));

    auto exact = Polyline({ Point2(0, 0), Point2(2, 0) }, false);
    exact->LimitPrimLength(2);
    EXPECT_EQ(exact->prims.size(), 1);
    // Limits that are no length, or would split into a hundred million
    // pieces, leave the path alone.
    exact->LimitPrimLength(0);
    exact->LimitPrimLength(-1);
    exact->LimitPrimLength(std::nanf(""));
    exact->LimitPrimLength(2e-8f);
    EXPECT_EQ(exact->prims.size(), 1);
}

TEST(PathShapeFitTest, RemoveDegeneratePrimsRemovesShortOnes)
{
    // A square with a zero-length primitive at (10, 0).
    auto path = Polyline(
        { Point2(0, 0), Point2(10, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) }, true);
    QList<int> map { 0, 1, 2, 3, 4 };
    EXPECT_TRUE(path->RemoveDegeneratePrims(1e-4f, &map));
    EXPECT_EQ(path->prims.size(), 4);
    EXPECT_EQ(map, QList<int>({ 0, 2, 3, 4 }));
    EXPECT_TRUE(path->IsClosed());
    EXPECT_FLOAT_EQ(path->ComputeArea(), 100.0f);

    // The same with StartV on the short primitive's start: it stays.
    auto kept = Polyline(
        { Point2(0, 0), Point2(10, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) }, true);
    kept->StartV = 1;
    kept->RemoveDegeneratePrims(1e-4f);
    EXPECT_EQ(kept->prims.size(), 5);
}

// Many collapsed subpaths (bars of zero width, as bar codes can make)
// after a real one: every collapsed one goes, the real square stays whole,
// and the work grows with the path, not with its square.
TEST(PathShapeFitTest, RemoveDegeneratePrimsDropsRunsOfCollapsedSubpaths)
{
    for (const int collapsed : { 3, 60000 }) {
        auto path = Square(0, 0, 10);
        for (int k = 0; k < collapsed; ++k) {
            const int first = int(path->verts.size());
            for (int i = 0; i < 4; ++i)
                path->verts.append(VERT(Point2(5, 5)));
            for (int i = 0; i < 4; ++i)
                path->prims.append(PRIM(PRIM_LINE, first + i, first + (i + 1) % 4));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(path->RemoveDegeneratePrims(1e-4f));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        ASSERT_EQ(path->prims.size(), 4) << collapsed;
        EXPECT_FLOAT_EQ(path->ComputeArea(), 100.0f);
    }
}

TEST(PathShapeFitTest, RemoveDegeneratePrimsKeepsTwo)
{
    // Three zero-length curves: the first phase stops at two.
    auto path = std::make_unique<PathShape>();
    for (int i = 0; i < 3; ++i)
        path->verts.append(VERT(Point2(1, 1), Point2(2, 2), Point2(0, 0)));
    for (int i = 0; i < 3; ++i)
        path->prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % 3));
    path->RemoveDegeneratePrims(1e-3f);
    EXPECT_EQ(path->prims.size(), 2);
}

TEST(PathShapeFitTest, RemoveDegeneratePrimsMergesOnlyStraightLines)
{
    auto lines = Polyline({ Point2(0, 0), Point2(5, 0), Point2(10, 0), Point2(10, 5) }, false);
    QList<int> map { 7, 8, 9 };
    EXPECT_TRUE(lines->RemoveDegeneratePrims(1e-4f, &map));
    ASSERT_EQ(lines->prims.size(), 2);
    EXPECT_EQ(map, QList<int>({ 7, 9 }));
    EXPECT_EQ(lines->verts[lines->prims[0].p1].Pos(), Point2(10, 0));
    // The middle vertex stays, unreferenced.
    EXPECT_EQ(lines->verts.size(), 4);

    // Two curves meeting on the chord of their outer ends but bulging: a
    // merge would flatten them, so they stay.
    auto curves = std::make_unique<PathShape>();
    curves->verts.append(VERT(Point2(0, 0), Point2(0, 5), Point2(1, 0)));
    curves->verts.append(VERT(Point2(5, 0), Point2(5, -5), Point2(5, 5)));
    curves->verts.append(VERT(Point2(10, 0), Point2(1, 0), Point2(10, -5)));
    curves->prims.append(PRIM(PRIM_BEZIER, 0, 1));
    curves->prims.append(PRIM(PRIM_BEZIER, 1, 2));
    const double length = curves->Length();
    EXPECT_FALSE(curves->RemoveDegeneratePrims(1e-4f));
    EXPECT_EQ(curves->prims.size(), 2);
    EXPECT_DOUBLE_EQ(curves->Length(), length);
}

TEST(PathShapeFitTest, ArcFitKeepsStraightEndsOfAnOpenPath)
{
    // A line, a clockwise half circle of radius 10 over (-10, 0), a line.
    QList<Point2> points { Point2(-30, 0) };
    points.append(fitArcPoints(Point2(-10, 0), 10, 180, 0, 32));
    points.append(Point2(10, 0));
    auto path = Polyline(points, false);
    ASSERT_TRUE(path->ArcFit(0.05f));
    ASSERT_GE(path->prims.size(), 4);
    EXPECT_EQ(path->prims.first().T, PRIM_LINE);
    EXPECT_EQ(path->prims.last().T, PRIM_LINE);
    EXPECT_EQ(path->verts[path->prims.first().p0].Pos(), Point2(-30, 0));
    EXPECT_EQ(path->verts[path->prims.last().p1].Pos(), Point2(10, 0));
    for (qsizetype i = 1; i + 1 < path->prims.size(); ++i) {
        const PRIM &prim = path->prims[i];
        ASSERT_EQ(prim.T, PRIM_BEZIER);
        EXPECT_EQ(prim.p0, path->prims[i - 1].p1);
        EXPECT_LE(fitSweep(*path, prim, Point2(-10, 0)), PI / 2 + 1e-4);
    }
    EXPECT_NEAR(path->Length(), 20.0 + PI * 10.0, 0.01);
    // The arcs bulge upward, as the polygon did.
    EXPECT_GT(path->GetBounds()->GetMax().y, 9.99f);
}
