#include "geometry/PathWalker.h"

#include "CapturedLog.h"

#include "shapes/PathShape.h"

#include "core/BezierGeometry.h"
#include "core/GeometryTolerances.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <memory>

namespace {

// A closed square of side 10 from the origin, counter-clockwise.
std::unique_ptr<PathShape> walkerSquare()
{
    auto path = std::make_unique<PathShape>();
    path->verts = QSVector<VERT> { VERT(0, 0), VERT(10, 0), VERT(10, 10), VERT(0, 10) };
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

// A quarter circle of radius 10 about the origin from (10, 0) to (0, 10).
std::unique_ptr<PathShape> walkerQuarterArc()
{
    const float k = 4.0f / 3.0f * std::tan(float(PI) / 8.0f) * 10.0f;
    auto path = std::make_unique<PathShape>();
    path->verts = QSVector<VERT> { VERT(Point2(10, 0), Point2(10, k), Point2(1, 0)),
                                   VERT(Point2(0, 10), Point2(1, 0), Point2(k, 10)) };
    path->prims.append(PRIM(PRIM_BEZIER, 0, 1));
    return path;
}

void expectWalkerAt(const PathWalker &walker, const Point2 &expected, float tolerance = 1e-4f)
{
    Point2 p(-1e9f, -1e9f);
    walker.GetPoint(p);
    EXPECT_NEAR(p.x, expected.x, tolerance);
    EXPECT_NEAR(p.y, expected.y, tolerance);
}

} // namespace

TEST(PathWalkerTest, WalksAClosedSquareAndStopsAtItsEnd)
{
    std::unique_ptr<PathShape> square = walkerSquare();
    PathWalker walker;
    walker.SetShape(square.get());
    EXPECT_TRUE(walker.jumped);
    expectWalkerAt(walker, Point2(0, 0));

    ASSERT_TRUE(walker.AdvanceBy(25.0f, false));
    EXPECT_EQ(walker.primIndex, 2);
    EXPECT_NEAR(walker.primT, 0.5f, 1e-6f);
    EXPECT_NEAR(walker.walkedDist, 25.0f, 1e-5f);
    expectWalkerAt(walker, Point2(5, 10));
    Point2 pos;
    Point2 dir;
    walker.GetPoint(pos, dir);
    EXPECT_EQ(dir, Point2(-10, 0));

    // Past the end without wrap: back at the start, and false.
    EXPECT_FALSE(walker.AdvanceBy(20.0f, false));
    EXPECT_EQ(walker.primIndex, 0);
    EXPECT_EQ(walker.primT, 0.0f);
    expectWalkerAt(walker, Point2(0, 0));

    // A distance ending on a corner moves on to the next side.
    walker.SetShape(square.get());
    ASSERT_TRUE(walker.AdvanceBy(10.0f, false));
    EXPECT_EQ(walker.primIndex, 1);
    EXPECT_EQ(walker.primT, 0.0f);
}

TEST(PathWalkerTest, WrapGoesOnAtTheStart)
{
    std::unique_ptr<PathShape> square = walkerSquare();
    PathWalker walker;
    walker.wrap = true;
    walker.SetShape(square.get());
    EXPECT_TRUE(walker.wrap);
    ASSERT_TRUE(walker.AdvanceBy(45.0f, false));
    EXPECT_EQ(walker.primIndex, 0);
    expectWalkerAt(walker, Point2(5, 0));
    EXPECT_NEAR(walker.walkedDist, 45.0f, 1e-5f);

    // A path without length cannot use the distance up, yet the walk ends.
    PathShape point;
    point.verts = QSVector<VERT> { VERT(1, 1), VERT(1, 1) };
    point.prims = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 0) };
    walker.SetShape(&point);
    EXPECT_FALSE(walker.AdvanceBy(5.0f, false));
}

TEST(PathWalkerTest, NegativeAndZeroAdvances)
{
    std::unique_ptr<PathShape> square = walkerSquare();
    PathWalker walker;
    walker.SetShape(square.get());
    ASSERT_TRUE(walker.AdvanceBy(3.0f, false));
    EXPECT_FALSE(walker.AdvanceBy(-1.0f, false));
    EXPECT_TRUE(walker.AdvanceBy(-1.0f, true));
    EXPECT_TRUE(walker.AdvanceBy(1e-10f, false));
    expectWalkerAt(walker, Point2(3, 0));

    // Zero skips primitives without length; a Bézier counts only with
    // collapsed handles too.
    PathShape path;
    path.verts
        = QSVector<VERT> { VERT(Point2(0, 0), Point2(0, 0), Point2(0, 0)),
                           VERT(Point2(0, 0), Point2(0, 0), Point2(0, 0)), VERT(Point2(5, 0)) };
    path.prims
        = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_BEZIER, 1, 0), PRIM(PRIM_LINE, 0, 2) };
    walker.SetShape(&path);
    EXPECT_TRUE(walker.AdvanceBy(0.0f, false));
    EXPECT_EQ(walker.primIndex, 2);

    path.verts[1].SetOut(Point2(1, 1));
    walker.SetShape(&path);
    EXPECT_TRUE(walker.AdvanceBy(0.0f, false));
    EXPECT_EQ(walker.primIndex, 1);

    // Only empty primitives: stepping past the last wraps to 0 and fails.
    PathShape empty;
    empty.verts = QSVector<VERT> { VERT(2, 2) };
    empty.prims = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 0) };
    walker.SetShape(&empty);
    EXPECT_FALSE(walker.AdvanceBy(0.0f, false));
    EXPECT_EQ(walker.primIndex, 0);
}

TEST(PathWalkerTest, MeasuresAndWalksBeziersByArcLength)
{
    std::unique_ptr<PathShape> arc = walkerQuarterArc();
    const float quarter = float(PI) * 5.0f;
    EXPECT_NEAR(PathWalker::BezierLength(Point2(10, 0), arc->verts[0].Out(), arc->verts[1].In(),
                                         Point2(0, 10)),
                quarter, 0.01f);

    PathWalker walker;
    walker.SetShape(arc.get());
    EXPECT_NEAR(walker.NextPrimLength(), quarter, 0.01f);
    ASSERT_TRUE(walker.AdvanceBy(quarter / 2.0f, false));
    EXPECT_NEAR(walker.walkedDist, quarter / 2.0f, 1e-4f);
    EXPECT_NEAR(walker.primDist, quarter / 2.0f, 1e-4f);
    const float h = 10.0f * std::sqrt(0.5f);
    expectWalkerAt(walker, Point2(h, h), 0.01f);
    Point2 pos;
    Point2 dir;
    walker.GetPoint(pos, dir);
    // Travelling counter-clockwise: the tangent at 45° points up and left.
    EXPECT_NEAR(dir.Normalized().x, -std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(dir.Normalized().y, std::sqrt(0.5f), 1e-3f);

    // The walker measures under the path's transform.
    Matrix2 doubled;
    doubled.Scale(2.0f);
    arc->XForm = doubled;
    walker.SetShape(arc.get());
    EXPECT_NEAR(walker.NextPrimLength(), 2.0f * quarter, 0.02f);
    ASSERT_TRUE(walker.AdvanceBy(quarter, false));
    expectWalkerAt(walker, Point2(2 * h, 2 * h), 0.02f);
}

TEST(PathWalkerTest, DirectionNearACollapsedEndHandle)
{
    PathShape curve;
    curve.verts = QSVector<VERT> { VERT(Point2(0, 0), Point2(0, 10), Point2(1, 0)),
                                   VERT(Point2(10, 0), Point2(1, 0), Point2(10, 0)) };
    curve.prims.append(PRIM(PRIM_BEZIER, 0, 1));
    PathWalker walker;
    walker.SetShape(&curve);
    walker.primT = 0.99f;
    Point2 pos;
    Point2 dir;
    walker.GetPoint(pos, dir);
    const Point2 expected = GetNormalOnBezier(Point2(0, 0), Point2(0, 10), Point2(10, 0),
                                              Point2(10, 0), WalkerEndDirectionT);
    EXPECT_NEAR(dir.x, expected.x, 1e-4f);
    EXPECT_NEAR(dir.y, expected.y, 1e-4f);
    EXPECT_GT(dir.Length(), 1.0f);
}

TEST(PathWalkerTest, GetPointReportsABadCursor)
{
    PathShape path;
    path.verts = QSVector<VERT> { VERT(0, 0), VERT(1, 0) };
    path.prims = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 0, 5) };
    PathWalker walker;
    walker.SetShape(&path);
    struct Case {
        const char *name;
        int primIndex;
        const char *message;
    };
    const Case cases[] = {
        { "index past the end", 2, "void PathWalker::GetPoint(Point2 &) bad primIndex" },
        { "bad end vertex", 1, "void PathWalker::GetPoint(Point2 &) bad prim.p1 index" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        walker.primIndex = c.primIndex;
        Point2 pos(7, 7);
        CapturedLog log;
        walker.GetPoint(pos);
        EXPECT_EQ(pos, Point2(7, 7));
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_EQ(log.lines().first(), QString::fromLatin1(c.message));
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

// The two flavours differ only at the end of the walk.
TEST(PathWalkerTest, FastAdvanceStopsAtTheEnd)
{
    struct Case {
        const char *name;
        bool wrap;
        float first, second;
        bool secondResult;
        int primIndex;
        float primT;
        float walked;
    };
    const Case cases[] = {
        { "open walk ends on the last side", false, 25, 20, false, 3, 1.0f, 40.0f },
        { "wrapped walk goes round", true, 25, 20, false, 0, 0.5f, 45.0f },
        { "short walk stays inside", false, 25, 4, true, 2, 0.9f, 29.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> square = walkerSquare();
        PathWalker walker;
        walker.SetShape(square.get());
        walker.wrap = c.wrap;
        EXPECT_TRUE(walker.AdvanceBy_fast(c.first, false));
        EXPECT_FALSE(walker.jumped);
        EXPECT_EQ(walker.primIndex, 2);
        EXPECT_EQ(walker.AdvanceBy_fast(c.second, false), c.secondResult);
        EXPECT_EQ(walker.primIndex, c.primIndex);
        EXPECT_NEAR(walker.primT, c.primT, 1e-5f);
        EXPECT_NEAR(walker.walkedDist, c.walked, 1e-4f);
        ++ran;
    }
    EXPECT_EQ(ran, 3);

    std::unique_ptr<PathShape> square = walkerSquare();
    PathWalker walker;
    walker.SetShape(square.get());
    EXPECT_FALSE(walker.AdvanceBy_fast(-1, false));
    EXPECT_TRUE(walker.AdvanceBy_fast(-1, true));
    EXPECT_TRUE(walker.AdvanceBy_fast(0, false));
    EXPECT_TRUE(walker.jumped) << "a zero advance changes nothing";
    EXPECT_EQ(walker.walkedDist, 0.0f);
}

TEST(PathWalkerTest, NextPrimAndGaps)
{
    // Two pieces: a side of the square, then a separate line.
    auto path = std::make_unique<PathShape>();
    path->verts = QSVector<VERT> { VERT(0, 0),  VERT(10, 0), VERT(10, 0),
                                   VERT(10, 5), VERT(20, 0), VERT(20, 8) };
    path->prims.append(PRIM(PRIM_LINE, 0, 1));
    path->prims.append(PRIM(PRIM_LINE, 2, 3)); // same position, other index: no gap
    path->prims.append(PRIM(PRIM_LINE, 4, 5)); // a gap
    struct Step {
        bool fast;
        bool result;
        bool jumped;
        int index;
        float walked;
    };
    for (bool fast : { false, true }) {
        SCOPED_TRACE(fast ? "fast" : "exact");
        PathWalker walker;
        walker.SetShape(path.get());
        walker.jumped = false;
        const Step steps[] = {
            { fast, true, false, 1, 10.0f },
            { fast, true, true, 2, 15.0f },
            { fast, false, true, 0, 23.0f },
        };
        int ran = 0;
        for (const Step &s : steps) {
            const bool result = fast ? walker.AdvanceToNextPrim_fast() : walker.AdvanceToNextPrim();
            EXPECT_EQ(result, s.result) << ran;
            EXPECT_EQ(walker.jumped, s.jumped) << ran;
            EXPECT_EQ(walker.primIndex, s.index) << ran;
            EXPECT_NEAR(walker.walkedDist, s.walked, 1e-4f) << ran;
            ++ran;
        }
        EXPECT_EQ(ran, 3);
    }

    std::unique_ptr<PathShape> square = walkerSquare();
    PathWalker walker;
    walker.SetShape(square.get());
    walker.AdvanceBy(25, false);
    Point2 end, dir;
    walker.GetEndPoint(end, dir);
    EXPECT_EQ(end, Point2(0, 0));
    EXPECT_EQ(dir, Point2(0, -10));
}
