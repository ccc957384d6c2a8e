#include "GeometryOracle.h"
#include "PathShapeTestUtil.h"

#include "shapes/PathShape.h"

#include "core/BezierGeometry.h"

#include <gtest/gtest.h>

// Boost.Geometry's rescale policy trips a false maybe-uninitialized warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include <QList>

#include <memory>
#include <string>

using PathTestUtil::Circle;
using PathTestUtil::Curve;
using PathTestUtil::Polyline;
using PathTestUtil::Square;

namespace {

namespace cutbg = boost::geometry;
using CutOracleLine = cutbg::model::linestring<GeometryOracle::Point>;
using CutOracleLines = cutbg::model::multi_linestring<CutOracleLine>;

// The length of what CutWith hands back for one side: the new path, the
// uncut path when all of it went there, nothing otherwise.
double cutSideLength(PathShape *side) { return side ? side->Length() : 0.0; }

// Connected runs of primitives in list order.
int cutRunCount(const PathShape &path)
{
    int runs = 0;
    for (qsizetype i = 0; i < path.prims.size(); ++i) {
        if (i == 0 || path.prims[i].p0 != path.prims[i - 1].p1)
            ++runs;
    }
    return runs;
}

const GeometryOracle::Rings kCutSquare { GeometryOracle::RectRing(0, 0, 10, 10) };
const GeometryOracle::Rings kCutRing { GeometryOracle::RectRing(0, 0, 20, 20),
                                       GeometryOracle::RectRing(5, 5, 15, 15) };
const GeometryOracle::Rings kCutU { { Point2(0, 0), Point2(15, 0), Point2(30, 0), Point2(30, 20),
                                      Point2(20, 20), Point2(20, 5), Point2(10, 5), Point2(10, 20),
                                      Point2(0, 20) } };

GeometryOracle::Rings cutStar()
{
    QList<Point2> points;
    for (int i = 0; i < 10; ++i) {
        const double a = PI * i / 5 + PI / 2;
        const double r = i % 2 == 0 ? 10.0 : 4.0;
        points.append(Point2(float(r * std::cos(a)), float(r * std::sin(a))));
    }
    return { points };
}

// Deletes what CutWith made, never the path itself.
struct CutResult {
    PathShape *source = nullptr;
    PathShape *inside = nullptr;
    PathShape *outside = nullptr;
    bool divided = false;
    ~CutResult()
    {
        if (inside != source)
            delete inside;
        if (outside != source)
            delete outside;
    }
};

} // namespace

TEST(PathShapeCutTest, LengthsAgreeWithTheOracle)
{
    struct Case {
        std::string name;
        GeometryOracle::Rings cutter;
        QList<Point2> path;
    };
    const QList<Case> cases {
        { "line across a square", kCutSquare, { Point2(-5, 5), Point2(15, 5) } },
        { "line across a ring and its hole", kCutRing, { Point2(-2, 10), Point2(22, 10) } },
        { "line across the U notch", kCutU, { Point2(-5, 12), Point2(35, 12) } },
        { "line touching the square's corner", kCutSquare, { Point2(-5, 5), Point2(5, -5) } },
        { "line through the U's inner corner", kCutU, { Point2(5, 10), Point2(15, 0) } },
        { "line along the U notch floor", kCutU, { Point2(5, 5), Point2(25, 5) } },
        { "polyline with a vertex on the edge",
          kCutSquare,
          { Point2(-5, 5), Point2(0, 5), Point2(5, 8), Point2(5, 15) } },
        { "zig-zag through a star",
          cutStar(),
          { Point2(-12, -2), Point2(-3, 6), Point2(0, -12), Point2(3, 6), Point2(12, -2) } },
        { "line through the hole's corners", kCutRing, { Point2(0, 0), Point2(20, 20) } },
        { "chord across the U notch between vertices", kCutU, { Point2(10, 20), Point2(20, 20) } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto cutter = GeometryOracle::PathOfRings(c.cutter);
        auto path = Polyline(c.path, false);
        CutOracleLine line;
        for (const Point2 &p : c.path)
            cutbg::append(line, GeometryOracle::Point(p.x, p.y));
        const GeometryOracle::Polygon region = GeometryOracle::PolygonOfRings(c.cutter);
        CutOracleLines in;
        CutOracleLines out;
        cutbg::intersection(line, region, in);
        cutbg::difference(line, region, out);

        CutResult r;
        r.source = path.get();
        r.divided = path->CutWith(cutter.get(), r.inside, r.outside);
        EXPECT_NEAR(cutSideLength(r.inside), cutbg::length(in), 1e-4);
        EXPECT_NEAR(cutSideLength(r.outside), cutbg::length(out), 1e-4);
        EXPECT_EQ(r.divided, r.inside != path.get() && r.outside != path.get());
        ++ran;
    }
    EXPECT_EQ(ran, 10);
}

TEST(PathShapeCutTest, LineAcrossASquare)
{
    auto cutter = Square(0, 0, 10);
    auto line = Polyline({ Point2(-5, 5), Point2(15, 5) }, false);
    CutResult r;
    r.source = line.get();
    ASSERT_TRUE(line->CutWith(cutter.get(), r.inside, r.outside));
    ASSERT_NE(r.inside, nullptr);
    ASSERT_NE(r.outside, nullptr);
    EXPECT_EQ(r.inside->prims.size(), 1);
    EXPECT_EQ(r.outside->prims.size(), 2);
    EXPECT_EQ(cutRunCount(*r.outside), 2);
    EXPECT_EQ(r.inside->verts[r.inside->prims[0].p0].Pos(), Point2(0, 5));
    EXPECT_EQ(r.inside->verts[r.inside->prims[0].p1].Pos(), Point2(10, 5));
    // The pieces' bounds are their own, not the uncut line's.
    EXPECT_EQ(*r.inside->GetBounds(), Rect2(Point2(0, 5), Point2(10, 5)));
    EXPECT_EQ(*r.outside->GetBounds(), Rect2(Point2(-5, 5), Point2(15, 5)));
    // The source is unchanged.
    EXPECT_EQ(line->prims.size(), 1);
}

TEST(PathShapeCutTest, UndividedPathsComeBackThemselves)
{
    auto cutter = Square(0, 0, 10);
    const int shapesBefore = g_ShapeCount;
    struct Case {
        const char *name;
        QList<Point2> points;
        bool inside;
    };
    const Case cases[] = {
        { "bounds miss", { Point2(20, 20), Point2(30, 20) }, false },
        { "wholly inside", { Point2(2, 2), Point2(8, 2), Point2(8, 8) }, true },
        { "ends on the outline", { Point2(5, 5), Point2(10, 5) }, true },
        { "from the outline outward", { Point2(10, 5), Point2(15, 5) }, false },
        { "along an edge", { Point2(2, 0), Point2(8, 0) }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = Polyline(c.points, false);
        PathShape *inside = reinterpret_cast<PathShape *>(1);
        PathShape *outside = reinterpret_cast<PathShape *>(1);
        EXPECT_FALSE(path->CutWith(cutter.get(), inside, outside));
        EXPECT_EQ(inside, c.inside ? path.get() : nullptr);
        EXPECT_EQ(outside, c.inside ? nullptr : path.get());
    }
    EXPECT_EQ(g_ShapeCount, shapesBefore);

    PathShape empty;
    PathShape *inside = nullptr;
    PathShape *outside = nullptr;
    EXPECT_FALSE(empty.CutWith(cutter.get(), inside, outside));
    EXPECT_EQ(inside, nullptr);
    EXPECT_EQ(outside, nullptr);
}

TEST(PathShapeCutTest, CrossingsTooCloseTogetherCountOnce)
{
    // A sliver 3e-5 of the line's length wide: its two crossings merge into
    // one, and the line, both of whose ends lie outside, stays outside.
    auto cutter = Polyline(
        { Point2(50000, -1), Point2(50003, -1), Point2(50003, 1), Point2(50000, 1) }, true);
    auto line = Polyline({ Point2(0, 0), Point2(100000, 0) }, false);
    PathShape *inside = nullptr;
    PathShape *outside = nullptr;
    EXPECT_FALSE(line->CutWith(cutter.get(), inside, outside));
    EXPECT_EQ(outside, line.get());
    EXPECT_EQ(inside, nullptr);
}

TEST(PathShapeCutTest, CurvesAreSplitOnTheCutter)
{
    auto cutter = Square(0, 0, 10);
    // An arch from outside, over the square's top edge, down inside it.
    auto arch = Curve(Point2(-5, 5), Point2(-5, 15), Point2(5, 15), Point2(5, 5));
    CutResult r;
    r.source = arch.get();
    ASSERT_TRUE(arch->CutWith(cutter.get(), r.inside, r.outside));
    ASSERT_NE(r.inside, nullptr);
    ASSERT_NE(r.outside, nullptr);
    // Every crossing lies on the square's outline, the pieces stay curves,
    // and together they are as long as the arch.
    for (PathShape *side : { r.inside, r.outside }) {
        for (const PRIM &prim : std::as_const(side->prims)) {
            EXPECT_EQ(prim.T, PRIM_BEZIER);
            for (const int v : { prim.p0, prim.p1 }) {
                bool onEdge = false;
                const Point2 p = side->verts[v].Pos();
                if (p == Point2(-5, 5) || p == Point2(5, 5))
                    continue;
                EXPECT_TRUE(cutter->Contains(p, &onEdge));
                EXPECT_TRUE(onEdge) << p.x << "," << p.y;
            }
        }
    }
    EXPECT_NEAR(r.inside->Length() + r.outside->Length(), arch->Length(), 1e-3);
    // One crossing: on the way down through the top edge.
    EXPECT_EQ(r.inside->prims.size(), 1);
    EXPECT_EQ(r.outside->prims.size(), 1);
}

TEST(PathShapeCutTest, CurveBetweenTwoOutlinePointsGoesByItsMiddle)
{
    auto cutter = Square(0, 0, 10);
    struct Case {
        const char *name;
        Point2 c0, c1;
        bool inside;
    };
    const Case cases[] = {
        { "bulging in", Point2(2, 5), Point2(8, 5), true },
        { "bulging out", Point2(2, -5), Point2(8, -5), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = Curve(Point2(0, 0), c.c0, c.c1, Point2(10, 0));
        PathShape *inside = nullptr;
        PathShape *outside = nullptr;
        EXPECT_FALSE(curve->CutWith(cutter.get(), inside, outside));
        EXPECT_EQ(inside, c.inside ? curve.get() : nullptr);
        EXPECT_EQ(outside, c.inside ? nullptr : curve.get());
    }
}

TEST(PathShapeCutTest, PiecesStayInTheShapesOwnCoordinates)
{
    auto cutter = Square(0, 0, 10);
    auto line = Polyline({ Point2(-5, 0), Point2(15, 0) }, false);
    line->SetXForm(Matrix2(Point2(0, 5))); // the line lies at y = 5 in the world
    CutResult r;
    r.source = line.get();
    ASSERT_TRUE(line->CutWith(cutter.get(), r.inside, r.outside));
    EXPECT_EQ(r.inside->verts[r.inside->prims[0].p0].Pos(), Point2(0, 0));
    EXPECT_EQ(r.inside->XForm.dy, 5.0f);
    EXPECT_EQ(*r.inside->GetBounds(), Rect2(Point2(0, 5), Point2(10, 5)));
}

TEST(PathShapeCutTest, CurvedCutter)
{
    auto circle = Circle(Point2(0, 0), 10);
    // A line through the centre and a shallow curve, both crossing twice.
    auto line = Polyline({ Point2(-15, 0), Point2(15, 0) }, false);
    auto arch = Curve(Point2(-15, 0), Point2(-5, -5), Point2(5, -5), Point2(15, 0));
    for (PathShape *path : { line.get(), arch.get() }) {
        SCOPED_TRACE(path == line.get() ? "line" : "arch");
        CutResult r;
        r.source = path;
        ASSERT_TRUE(path->CutWith(circle.get(), r.inside, r.outside));
        EXPECT_EQ(r.inside->prims.size(), 1);
        EXPECT_EQ(r.outside->prims.size(), 2);
        EXPECT_NEAR(r.inside->Length() + r.outside->Length(), path->Length(), 1e-3);
        // The cut points lie on the circle.
        for (const PRIM &prim : std::as_const(r.inside->prims)) {
            for (const int v : { prim.p0, prim.p1 })
                EXPECT_NEAR(r.inside->verts[v].Pos().Length(), 10.0f, 0.01f);
        }
    }
    CutResult r;
    r.source = line.get();
    line->CutWith(circle.get(), r.inside, r.outside);
    EXPECT_NEAR(r.inside->Length(), 20.0, 0.01);
}
