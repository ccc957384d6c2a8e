#include "trochoid/TrochoidPathRecords.h"

#include "geometry/PathRTree.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<PathShape> nearestPolyline(const QList<Point2> &points)
{
    auto path = std::make_unique<PathShape>();
    for (const Point2 &p : points)
        path->verts.append(VERT(p.x, p.y));
    for (int i = 0; i + 1 < points.size(); ++i)
        path->prims.append(PRIM(PRIM_LINE, i, i + 1));
    return path;
}

Rect2 around(const Point2 &p, float half)
{
    return Rect2(Point2(p.x - half, p.y - half), Point2(p.x + half, p.y + half));
}

Point2 unitAt(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return Point2(float(std::cos(a)), float(std::sin(a)));
}

TEST(TrochoidPathRecordsTest, NearestPointOnChords)
{
    // A zero-length primitive first, then a horizontal and a vertical chord.
    auto path = nearestPolyline({ Point2(0, 0), Point2(0, 0), Point2(10, 0), Point2(10, 10) });
    PathRTree tree(path.get(), 8);

    struct Case {
        const char *name;
        Point2 p;
        float best;
        bool found;
        int prim;
        float t;
        Point2 foot;
    };
    const Case cases[] = {
        { "inside the first real chord", Point2(4, 3), 1e6f, true, 1, 0.4f, Point2(4, 0) },
        { "beyond the start snaps to t 0", Point2(-3, -1), 1e6f, true, 1, 0.0f, Point2(0, 0) },
        { "within 1e-6 of the end snaps to t 1", Point2(10.0f - 5e-6f, -2), 1e6f, true, 1, 1.0f,
          Point2(10, 0) },
        { "second chord", Point2(13, 6), 1e6f, true, 2, 0.6f, Point2(10, 6) },
        { "not nearer than the best passed in", Point2(4, 3), 9.0f, false, -1, 0, Point2() },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        float best = c.best;
        PathPosition hit { -1, -1.0f, Point2(-1, -1) };
        EXPECT_EQ(FindNearestSegmentPoint(c.p, around(c.p, 20), tree, *path, best, hit), c.found);
        if (c.found) {
            EXPECT_EQ(hit.prim, c.prim);
            EXPECT_NEAR(hit.t, c.t, 1e-5);
            EXPECT_NEAR(hit.point.x, c.foot.x, 1e-4);
            EXPECT_NEAR(hit.point.y, c.foot.y, 1e-4);
            EXPECT_NEAR(best, (c.p - c.foot).LengthSquared(), 1e-3);
        } else {
            EXPECT_EQ(best, c.best);
            EXPECT_EQ(hit.prim, -1);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 5);

    // A box that meets no primitive finds nothing and leaves the outputs.
    float best = 1e6f;
    PathPosition hit { -1, -1.0f, Point2() };
    EXPECT_FALSE(
        FindNearestSegmentPoint(Point2(50, 50), around(Point2(50, 50), 1), tree, *path, best, hit));
    EXPECT_EQ(best, 1e6f);
    EXPECT_EQ(hit.prim, -1);
}

TEST(TrochoidPathRecordsTest, DirectionAndExcludedPointFilters)
{
    struct Case {
        const char *name;
        double chordDegrees; // the chord's direction against the filter (x axis)
        double connectionDegrees; // from the foot to the point, against the filter
        bool atEnd; // the foot is the chord's end (else its middle)
        bool found;
    };
    // A foot inside a chord is square to it, so the lean of the connection
    // shows only past the chord's end.
    const Case cases[] = {
        { "chord at 20 degrees is accepted", 20, 90 + 20, false, true },
        { "chord at 30 degrees is rejected", 30, 90 + 30, false, false },
        { "connection at 80 degrees is accepted", 0, 80, true, true },
        { "connection at 60 degrees is rejected", 0, 60, true, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Point2 a(0, 0);
        const Point2 b = unitAt(c.chordDegrees) * 20.0f;
        auto path = nearestPolyline({ a, b });
        PathRTree tree(path.get(), 8);
        const Point2 foot = c.atEnd ? b : b * 0.5f;
        const Point2 p = foot + unitAt(c.connectionDegrees) * 2.0f;
        float best = 1e6f;
        PathPosition hit;
        EXPECT_EQ(FindNearestSegmentPoint(p, around(p, 30), tree, *path, best, hit, Point2(1, 0)),
                  c.found);
        ++ran;
    }
    EXPECT_EQ(ran, 4);

    // On the chord itself the connection's direction does not matter.
    auto line = nearestPolyline({ Point2(0, 0), Point2(20, 0) });
    PathRTree lineTree(line.get(), 8);
    float best = 1e6f;
    PathPosition hit;
    EXPECT_TRUE(FindNearestSegmentPoint(Point2(5, 0), around(Point2(5, 0), 1), lineTree, *line,
                                        best, hit, Point2(1, 0)));

    // A foot on the excluded point moves the hit to the other chord.
    auto corner = nearestPolyline({ Point2(0, 0), Point2(10, 0), Point2(10, 1) });
    PathRTree cornerTree(corner.get(), 8);
    best = 1e6f;
    const Point2 p(5, 0.2f);
    ASSERT_TRUE(FindNearestSegmentPoint(p, around(p, 20), cornerTree, *corner, best, hit,
                                        std::nullopt, Point2(5, 0)));
    EXPECT_EQ(hit.prim, 1);
    EXPECT_NEAR(hit.point.x, 10.0f, 1e-5);
}

TEST(TrochoidPathRecordsTest, RecordsMeasureChords)
{
    auto path = nearestPolyline({ Point2(0, 0), Point2(3, 4), Point2(3, 4), Point2(3, 0) });
    auto empty = std::make_unique<PathShape>();
    QList<TrochoidPathRecord> records(5);
    BuildTrochoidPathRecords({ path.get(), empty.get() }, records);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].path, path.get());
    ASSERT_EQ(records[0].primLengths.size(), 3);
    EXPECT_FLOAT_EQ(records[0].primLengths[0], 5.0f);
    EXPECT_FLOAT_EQ(records[0].primLengths[1], 0.0f);
    EXPECT_FLOAT_EQ(records[0].length, 9.0f);
    EXPECT_FLOAT_EQ(records[0].primDirs[0].x, 0.6f);
    EXPECT_FLOAT_EQ(records[0].primDirs[2].y, -1.0f);
    EXPECT_EQ(records[1].length, 0.0f);
    EXPECT_TRUE(records[1].primDirs.isEmpty());
}

} // namespace
