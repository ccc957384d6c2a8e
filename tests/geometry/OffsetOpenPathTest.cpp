#include "geometry/OffsetOpenPath.h"

#include "GeometryOracle.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

namespace bg = boost::geometry;
using Linestring = bg::model::linestring<GeometryOracle::Point>;

std::unique_ptr<PathShape> openPolyline(const QList<Point2> &points)
{
    auto path = std::make_unique<PathShape>();
    for (int i = 0; i < points.size(); ++i) {
        path->verts.append(VERT(points[i]));
        if (i > 0)
            path->prims.append(PRIM(PRIM_LINE, i - 1, i));
    }
    return path;
}

QList<Point2> pointsOf(const PathShape &path)
{
    QList<Point2> out;
    for (const VERT &v : path.verts)
        out.append(v.Pos());
    return out;
}

// The side of the stroke outline (Boost.Geometry buffer, flat ends, round
// joins) that the one-sided offset must follow: every vertex and every
// chord midpoint lies on the buffer's boundary, so cut loops (which lie
// inside the buffer) cannot survive.
void expectOnBufferBoundary(const PathShape &source, const PathShape &result, double distance,
                            double tolerance)
{
    Linestring line;
    for (const VERT &v : source.verts)
        line.push_back(GeometryOracle::Point(v.vx, v.vy));
    bg::model::multi_polygon<GeometryOracle::Polygon> buffer;
    bg::buffer(line, buffer, bg::strategy::buffer::distance_symmetric<double>(std::fabs(distance)),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(720),
               bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_circle(36));
    ASSERT_FALSE(buffer.empty());
    bg::model::multi_linestring<Linestring> boundary;
    for (const GeometryOracle::Polygon &polygon : buffer) {
        boundary.push_back(Linestring(polygon.outer().begin(), polygon.outer().end()));
        for (const auto &inner : polygon.inners())
            boundary.push_back(Linestring(inner.begin(), inner.end()));
    }
    for (int i = 0; i < result.verts.size(); ++i) {
        const Point2 p = result.verts[i].Pos();
        EXPECT_LE(bg::distance(GeometryOracle::Point(p.x, p.y), boundary), tolerance)
            << "vertex " << i << " at " << p.x << ", " << p.y;
        if (i + 1 < result.verts.size()) {
            const Point2 m = (p + result.verts[i + 1].Pos()) * 0.5f;
            EXPECT_LE(bg::distance(GeometryOracle::Point(m.x, m.y), boundary), tolerance)
                << "midpoint after " << i;
        }
    }
}

const QList<Point2> kLeftTurnL { Point2(0, 0), Point2(10, 0), Point2(10, 10) };

} // namespace

TEST(OffsetOpenPathTest, StraightLineShiftsLeft)
{
    auto line = openPolyline({ Point2(0, 0), Point2(10, 0) });
    std::unique_ptr<PathShape> result(OffsetOpenPath(*line, 1.0, OFFSET_CORNER_ROUND, 0.002, 2));
    ASSERT_TRUE(result);
    EXPECT_EQ(pointsOf(*result), QList<Point2>({ Point2(0, 1), Point2(10, 1) }));
    EXPECT_FALSE(result->IsClosed());
}

// An L turning left: offset +1 lies inside the turn, -1 outside.
TEST(OffsetOpenPathTest, LShapeCorners)
{
    auto l = openPolyline(kLeftTurnL);
    struct Case {
        const char *name;
        double offset;
        OFFSET_CORNER corner;
        int vertices; // -1: more than 4 (a rounded corner)
        Point2 corner0;
    };
    const Case cases[] = {
        { "inside meets at the intersection", 1.0, OFFSET_CORNER_ROUND, 3, Point2(9, 1) },
        { "outside round", -1.0, OFFSET_CORNER_ROUND, -1, Point2(10, -1) },
        { "outside miter", -1.0, OFFSET_CORNER_MITER, 3, Point2(11, -1) },
        { "outside flat", -1.0, OFFSET_CORNER_FLAT, 4, Point2(10, -1) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> result(OffsetOpenPath(*l, c.offset, c.corner, 0.002, 2));
        ASSERT_TRUE(result);
        const QList<Point2> points = pointsOf(*result);
        if (c.vertices > 0)
            EXPECT_EQ(points.size(), c.vertices);
        else
            EXPECT_GT(points.size(), 10);
        EXPECT_EQ(points.first(), Point2(0, float(c.offset)));
        EXPECT_EQ(points.last(), Point2(10 - float(c.offset), 10));
        EXPECT_NEAR(points[1].x, c.corner0.x, 1e-5);
        EXPECT_NEAR(points[1].y, c.corner0.y, 1e-5);
        if (c.corner == OFFSET_CORNER_ROUND)
            expectOnBufferBoundary(*l, *result, c.offset, 0.004);
        ++ran;
    }
    EXPECT_EQ(ran, 4);

    // A hairpin has no miter point: it falls back to the flat corner.
    auto hairpin = openPolyline({ Point2(0, 0), Point2(10, 0), Point2(2, 0) });
    std::unique_ptr<PathShape> folded(
        OffsetOpenPath(*hairpin, -1.0, OFFSET_CORNER_MITER, 0.002, 2));
    ASSERT_TRUE(folded);
    EXPECT_EQ(pointsOf(*folded),
              QList<Point2>({ Point2(0, -1), Point2(10, -1), Point2(10, 1), Point2(2, 1) }));
}

// Teeth narrower than twice the offset, offset to their inside: the loops at
// the teeth are cut; a figure-eight keeps the loop its source makes.
TEST(OffsetOpenPathTest, LoopsCutUnlessTheSourceCrosses)
{
    QList<Point2> zigzag;
    for (int i = 0; i <= 8; ++i)
        zigzag.append(Point2(float(i), i % 2 ? 3.0f : 0.0f));
    auto teeth = openPolyline(zigzag);
    for (double offset : { -0.8, 0.8 }) {
        SCOPED_TRACE(offset);
        std::unique_ptr<PathShape> result(
            OffsetOpenPath(*teeth, offset, OFFSET_CORNER_ROUND, 0.002, 2));
        ASSERT_TRUE(result);
        QList<openpathoffset_detail::Crossing> crossings;
        QList<DPoint2> points;
        for (const VERT &v : result->verts)
            points.append(DPoint2(v.vx, v.vy));
        openpathoffset_detail::FindCrossings(points, crossings);
        EXPECT_TRUE(crossings.isEmpty()) << crossings.size() << " loops left";
        expectOnBufferBoundary(*teeth, *result, offset, 0.004);
    }

    // A stroke that crosses itself: the offset crosses itself there too.
    auto eight = openPolyline({ Point2(0, 0), Point2(10, 10), Point2(10, 0), Point2(0, 10) });
    std::unique_ptr<PathShape> result(OffsetOpenPath(*eight, 0.5, OFFSET_CORNER_ROUND, 0.002, 2));
    ASSERT_TRUE(result);
    QList<openpathoffset_detail::Crossing> crossings;
    QList<DPoint2> points;
    for (const VERT &v : result->verts)
        points.append(DPoint2(v.vx, v.vy));
    openpathoffset_detail::FindCrossings(points, crossings);
    EXPECT_EQ(crossings.size(), 1);
}

// Random open polylines at random distances against the stroke outline.
TEST(OffsetOpenPathTest, RandomPolylinesFollowTheBufferBoundary)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    int compared = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // A gently wandering walk keeps the source free of self-crossings.
        QList<Point2> points { Point2(0, 0) };
        float heading = 0.0f;
        for (int i = 0; i < 6; ++i) {
            heading += 1.2f * step(random);
            points.append(points.last()
                          + Point2(5.0f * std::cos(heading), 5.0f * std::sin(heading)));
        }
        auto source = openPolyline(points);
        const double offset = (round % 2 ? 1.0 : -1.0) * (0.3 + 0.1 * (round % 7));
        std::unique_ptr<PathShape> result(
            OffsetOpenPath(*source, offset, OFFSET_CORNER_ROUND, 0.002, 2));
        ASSERT_TRUE(result);
        expectOnBufferBoundary(*source, *result, offset, 0.005);
        ++compared;
    }
    EXPECT_EQ(compared, 20);
}

TEST(OffsetOpenPathTest, RefusedInputs)
{
    auto closed = openPolyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 0) });
    auto single = openPolyline({ Point2(1, 1), Point2(1, 1) });
    auto curved = openPolyline({ Point2(0, 0), Point2(10, 0) });
    curved->prims[0].T = PRIM_BEZIER;
    PathShape empty;
    struct Case {
        const char *name;
        const PathShape *path;
    };
    const Case cases[] = {
        { "closed", closed.get() },
        { "one point", single.get() },
        { "curve", curved.get() },
        { "empty", &empty },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OffsetOpenPath(*c.path, 1.0, OFFSET_CORNER_ROUND, 0.002, 2), nullptr);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}
