#include "geometry/RasterFill.h"

#include "CapturedLog.h"

#include "GeometryOracle.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <memory>
#include <random>

namespace {

namespace bg = boost::geometry;

// The inputs of one fill, deleted at the end.
struct RasterInput {
    ~RasterInput() { qDeleteAll(shapes); }
    QList<Shape *> shapes;
    QList<PathShape *> paths() const
    {
        QList<PathShape *> out;
        for (Shape *s : shapes)
            out.append(static_cast<PathShape *>(s));
        return out;
    }
};

// Every vertex and every segment midpoint of the outputs lies in the
// region (within tolerance of it); returns the number of points checked.
int expectInsideRegion(const QList<PathShape *> &outputs, const QList<PathShape *> &region,
                       double tolerance = 1e-3)
{
    const GeometryOracle::MultiPolygon shape = GeometryOracle::EvenOddRegion(region);
    int checked = 0;
    for (const PathShape *path : outputs) {
        for (const PRIM &prim : path->prims) {
            const Point2 a = path->verts[prim.p0].Pos();
            const Point2 b = path->verts[prim.p1].Pos();
            for (const Point2 &p : { a, (a + b) * 0.5f }) {
                const GeometryOracle::Point q(p.x, p.y);
                EXPECT_LE(bg::distance(q, shape), tolerance) << p.x << ", " << p.y;
                ++checked;
            }
        }
    }
    return checked;
}

} // namespace

TEST(RasterFillTest, SquareGivesOneZigZagUpTheSides)
{
    RasterInput input;
    input.shapes.append(PolygonKit::Rect(0, 0, 10, 10));
    CapturedLog log;
    RasterFill fill;
    fill.inputs = input.shapes;
    ASSERT_TRUE(fill.Execute(1.0f, 0.0f));
    EXPECT_EQ(fill.rows.size(), 10);
    EXPECT_TRUE(log.lines().filter("boom:").size() >= 1) << "the top edge's row does not exist";
    ASSERT_EQ(fill.outputs.size(), 1);
    const PathShape *path = fill.outputs.first();
    ASSERT_EQ(path->verts.size(), 20);
    ASSERT_EQ(path->prims.size(), 19);
    // Row r runs from vertex 2r to 2r + 1; the link from row r lands at
    // vertex 2r + 2, straight up a side.
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        const VERT &start = path->verts[2 * row];
        const VERT &end = path->verts[2 * row + 1];
        EXPECT_FLOAT_EQ(start.vy, float(row));
        EXPECT_FLOAT_EQ(end.vy, float(row));
        EXPECT_FLOAT_EQ(std::fabs(end.vx - start.vx), 10.0f);
        if (row == 9)
            break;
        const VERT &landing = path->verts[2 * row + 2];
        EXPECT_EQ(landing.vx, end.vx);
        EXPECT_TRUE(end.vx == 0.0f || end.vx == 10.0f);
        EXPECT_FLOAT_EQ(landing.vy, float(row + 1));
        EXPECT_EQ(landing.sm, uint8_t(row & 1)) << "parity of the row the link left";
    }
    EXPECT_EQ(path->verts[0].sm, 0);
    EXPECT_EQ(path->verts[1].sm, 0);
    expectInsideRegion(fill.outputs, input.paths());
}

TEST(RasterFillTest, HoleSplitsTheFillAndNothingLeavesTheRegion)
{
    RasterInput input;
    input.shapes.append(PolygonKit::Rect(0, 0, 20, 20));
    input.shapes.append(PolygonKit::Rect(6, 6, 8, 8, true));
    RasterFill fill;
    fill.inputs = input.shapes;
    ASSERT_TRUE(fill.Execute(0.5f, 0.0f));
    EXPECT_GE(fill.outputs.size(), 2);
    // Rows through the hole hold four crossings, and every one is used: the
    // pieces along the rows add up to the region's width there.
    double rowLength = 0.0;
    for (const PathShape *path : std::as_const(fill.outputs)) {
        for (const PRIM &prim : path->prims) {
            const Point2 a = path->verts[prim.p0].Pos();
            const Point2 b = path->verts[prim.p1].Pos();
            if (a.y == b.y)
                rowLength += std::fabs(b.x - a.x);
        }
    }
    // 40 rows at y = 0 .. 19.5; those within the hole's height (y 6 .. 14,
    // its edges included) lose 8 of their 20.
    const double expected = 40 * 20.0 - 17 * 8.0;
    EXPECT_NEAR(rowLength, expected, 1e-3);
    EXPECT_GT(expectInsideRegion(fill.outputs, input.paths()), 100);
}

TEST(RasterFillTest, AngledAndSimpleModes)
{
    RasterInput input;
    input.shapes.append(PolygonKit::Rect(0, 0, 10, 10));
    struct Case {
        const char *name;
        bool simple;
        bool unrotate;
        bool inSquare; // outputs in the square's own frame
    };
    const Case cases[] = {
        { "full mode rotates back", false, true, true },
        { "pieces rotated back", true, true, true },
        { "pieces left in the scan frame", true, false, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RasterFill fill;
        fill.inputs = input.shapes;
        ASSERT_TRUE(c.simple ? fill.ExecuteSimple(0.7f, 45.0f, c.unrotate)
                             : fill.Execute(0.7f, 45.0f));
        ASSERT_FALSE(fill.outputs.isEmpty());
        int pieces = 0;
        for (const PathShape *path : std::as_const(fill.outputs)) {
            if (c.simple) {
                EXPECT_EQ(path->verts.size() % 2, 0);
                EXPECT_EQ(path->prims.size(), path->verts.size() / 2);
            }
            for (const PRIM &prim : path->prims) {
                const Point2 d = path->verts[prim.p1].Pos() - path->verts[prim.p0].Pos();
                if (c.simple && c.unrotate) // along the scan angle
                    EXPECT_NEAR(std::fabs(d.x), std::fabs(d.y), 1e-3);
                if (c.simple && !c.unrotate) // horizontal in the scan frame
                    EXPECT_NEAR(d.y, 0.0f, 1e-4);
                ++pieces;
            }
        }
        EXPECT_GT(pieces, 10);
        if (c.inSquare)
            expectInsideRegion(fill.outputs, input.paths());
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST(RasterFillTest, TouchingVerticesCancel)
{
    RasterInput input;
    input.shapes.append(
        PolygonKit::Polygon({ Point2(0, -5), Point2(5, 0), Point2(0, 5), Point2(-5, 0) }));
    RasterFill fill;
    fill.inputs = input.shapes;
    fill.spacing = 1.0f;
    ASSERT_TRUE(fill.Init());
    fill.FindCrossings();
    ASSERT_EQ(fill.rows.size(), 10);
    EXPECT_TRUE(fill.rows[0].isEmpty()) << "the bottom vertex only touches row 0";
    EXPECT_EQ(fill.rows[5].size(), 2) << "the side vertices lie on row 5: one crossing each";
}

TEST(RasterFillTest, BadSpacingIsRefused)
{
    RasterInput input;
    input.shapes.append(PolygonKit::Rect(0, 0, 10, 10));
    RasterFill fill;
    fill.inputs = input.shapes;
    for (float spacing : { 0.0f, -1.0f, std::nanf(""), 1e-9f }) {
        SCOPED_TRACE(spacing);
        EXPECT_FALSE(fill.Execute(spacing, 0.0f));
        EXPECT_TRUE(fill.outputs.isEmpty());
    }
    RasterFill empty;
    EXPECT_TRUE(empty.Execute(1.0f, 0.0f));
    EXPECT_TRUE(empty.outputs.isEmpty());
}

// Stars and combs of random shape at random angles: the boundary walks
// turn back and land on row ends, yet nothing leaves the region and every
// row piece is emitted once.
TEST(RasterFillTest, RandomOutlinesStayInside)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> radius(3.0f, 20.0f);
    std::uniform_real_distribution<float> angle(0.0f, 180.0f);
    int checked = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        QList<Point2> points;
        const int tips = 5 + round % 9;
        for (int i = 0; i < 2 * tips; ++i) {
            const double a = M_PI * i / tips;
            const float r = radius(random);
            points.append(Point2(float(r * std::cos(a)), float(r * std::sin(a))));
        }
        RasterInput input;
        input.shapes.append(PolygonKit::Polygon(points));
        RasterFill fill;
        fill.inputs = input.shapes;
        ASSERT_TRUE(fill.Execute(0.37f, angle(random)));
        checked += expectInsideRegion(fill.outputs, input.paths(), 2e-3);
        for (const QList<RasterFill::CROSS> &row : std::as_const(fill.rows))
            EXPECT_TRUE(row.isEmpty());
    }
    EXPECT_GT(checked, 1000);
}
