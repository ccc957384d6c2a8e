#include "geometry/Offsetter.h"

#include "GeometryOracle.h"

#include "geometry/Core_Clipper.h"
#include "geometry/PathTree.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"
#include "core/ProgressReporter.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QSemaphore>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <future>
#include <thread>
#include <utility>

namespace {

// The input shapes of one test, deleted at its end.
struct OffsetInput {
    ~OffsetInput() { qDeleteAll(shapes); }
    PathShape *add(PathShape *path)
    {
        shapes.append(path);
        return path;
    }
    QList<Shape *> shapes;
};

// The result paths of an offsetter, taken over.
QList<PathShape *> takePaths(Offsetter &offsetter)
{
    QList<Shape *> taken;
    offsetter.TransferResultsTo(taken);
    QList<PathShape *> paths;
    for (Shape *shape : std::as_const(taken))
        paths.append(static_cast<PathShape *>(shape));
    return paths;
}

double signedAreaSum(const QList<PathShape *> &paths)
{
    double sum = 0.0;
    for (PathShape *path : paths)
        sum += path->ComputeArea(nullptr);
    return sum;
}

struct SquareCase {
    const char *name;
    unsigned corner;
    float distance;
    double area;
};

class OffsetterSquareTest : public testing::TestWithParam<SquareCase> { };

const double kChamferCut = 4.0 * std::pow(2.0 * (std::sqrt(2.0) - 1.0), 2.0);

const SquareCase kSquareCases[] = {
    { "RoundOut", Offsetter::CornerRound, 2.0f, 100.0 + 80.0 + M_PI * 4.0 },
    { "MiterOut", Offsetter::CornerMiter, 2.0f, 196.0 },
    { "SquareOut", Offsetter::CornerSquare, 2.0f, 196.0 - kChamferCut },
    { "RoundIn", Offsetter::CornerRound, -2.0f, 36.0 },
    { "MiterIn", Offsetter::CornerMiter, -2.0f, 36.0 },
    { "ZeroIsUnion", Offsetter::CornerMiter, 0.0f, 100.0 },
};

TEST_P(OffsetterSquareTest, AreaMatchesGeometry)
{
    const SquareCase &c = GetParam();
    OffsetInput input;
    input.add(PolygonKit::Rect(0, 0, 10, 10));
    Offsetter offsetter;
    offsetter.offset = c.distance;
    offsetter.corner = c.corner;
    offsetter.shapes = input.shapes;
    ASSERT_TRUE(offsetter.Compute(false, false, nullptr)) << offsetter.errorString().toStdString();
    ASSERT_NE(offsetter.result, nullptr);
    EXPECT_EQ(offsetter.result->GetType(), ShapeType::Path);
    const QList<PathShape *> paths = takePaths(offsetter);
    EXPECT_NEAR(signedAreaSum(paths), c.area, 0.01);
    for (PathShape *path : paths) {
        EXPECT_TRUE(path->IsClosed());
        EXPECT_TRUE(path->AllPrimsAreLines());
    }
    qDeleteAll(paths);
}

INSTANTIATE_TEST_SUITE_P(All, OffsetterSquareTest, testing::ValuesIn(kSquareCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Both outlines of a ring drawn counter-clockwise: the inner one is a hole by
// containment, so growing the ring shrinks the hole.
TEST(OffsetterTest, NestedOutlineBecomesHole)
{
    OffsetInput input;
    input.add(PolygonKit::Rect(0, 0, 20, 20));
    input.add(PolygonKit::Rect(5, 5, 10, 10));
    input.add(PolygonKit::Rect(8, 8, 4, 4)); // an island inside the hole
    Offsetter offsetter;
    offsetter.offset = 1.0f;
    offsetter.corner = Offsetter::CornerMiter;
    offsetter.shapes = input.shapes;
    ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
    ASSERT_NE(offsetter.result, nullptr);
    ASSERT_EQ(offsetter.result->GetType(), ShapeType::Group);
    const QList<PathShape *> paths = takePaths(offsetter);
    ASSERT_EQ(paths.size(), 3);
    int holes = 0;
    for (PathShape *path : paths)
        holes += path->ComputeArea(nullptr) < 0.0f ? 1 : 0;
    EXPECT_EQ(holes, 1);
    // 22² outer, 8² hole, 6² island.
    EXPECT_NEAR(signedAreaSum(paths), 484.0 - 64.0 + 36.0, 1e-3);
    qDeleteAll(paths);
}

TEST(OffsetterTest, OverlappingOutlinesMergeAndApartOnesStayApart)
{
    struct Case {
        const char *name;
        float secondX;
        int paths;
        double area;
    };
    const Case cases[] = { { "overlap", 5.0f, 1, 175.0 }, { "apart", 20.0f, 2, 200.0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetInput input;
        input.add(PolygonKit::Rect(0, 0, 10, 10));
        input.add(PolygonKit::Rect(c.secondX, 5, 10, 10, true)); // orientation must not matter
        Offsetter offsetter;
        offsetter.offset = 0.0f;
        offsetter.corner = Offsetter::CornerMiter;
        offsetter.shapes = input.shapes;
        ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
        const QList<PathShape *> paths = takePaths(offsetter);
        EXPECT_EQ(paths.size(), c.paths);
        EXPECT_NEAR(signedAreaSum(paths), c.area, 1e-3);
        qDeleteAll(paths);
    }
}

TEST(OffsetterTest, WorksInWorldCoordinates)
{
    OffsetInput input;
    PathShape *rect = input.add(PolygonKit::Rect(0, 0, 5, 5));
    rect->XForm = Matrix2(2.0f); // 10 × 10 in the world
    Offsetter offsetter;
    offsetter.offset = 1.0f;
    offsetter.corner = Offsetter::CornerMiter;
    offsetter.shapes = input.shapes;
    ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
    const QList<PathShape *> paths = takePaths(offsetter);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_NEAR(paths.first()->ComputeArea(nullptr), 144.0, 1e-3);
    EXPECT_TRUE(paths.first()->XForm.IsIdentity());
    qDeleteAll(paths);
}

TEST(OffsetterTest, OpenPathEndsFollowTheCorner)
{
    struct Case {
        const char *name;
        unsigned corner;
        double area;
    };
    const Case cases[] = { { "round", Offsetter::CornerRound, 20.0 + M_PI },
                           { "butt", Offsetter::CornerMiter, 20.0 },
                           { "square", Offsetter::CornerSquare, 24.0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetInput input;
        PathShape *line = input.add(new PathShape);
        line->verts.append(VERT(0, 0));
        line->verts.append(VERT(10, 0));
        line->prims.append(PRIM(PRIM_LINE, 0, 1));
        Offsetter offsetter;
        offsetter.offset = 1.0f;
        offsetter.corner = c.corner;
        offsetter.shapes = input.shapes;
        ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
        const QList<PathShape *> paths = takePaths(offsetter);
        ASSERT_EQ(paths.size(), 1);
        EXPECT_NEAR(std::fabs(paths.first()->ComputeArea(nullptr)), c.area, 0.01);
        qDeleteAll(paths);
    }
}

// Curves are flattened before offsetting: a circle of four arcs grows by the
// distance in radius.
TEST(OffsetterTest, BezierCircleIsFlattened)
{
    OffsetInput input;
    PathShape *circle = input.add(new PathShape);
    const float k = 0.5522847f * 5.0f;
    const Point2 p[4] = { Point2(5, 0), Point2(0, 5), Point2(-5, 0), Point2(0, -5) };
    const Point2 t[4] = { Point2(0, 1), Point2(-1, 0), Point2(0, -1), Point2(1, 0) };
    for (int i = 0; i < 4; ++i)
        circle->verts.append(VERT(p[i], p[i] + t[i] * k, p[i] - t[i] * k));
    for (int i = 0; i < 4; ++i)
        circle->prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % 4));
    Offsetter offsetter;
    offsetter.offset = 1.0f;
    offsetter.shapes = input.shapes;
    ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
    const QList<PathShape *> paths = takePaths(offsetter);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_NEAR(paths.first()->ComputeArea(nullptr), M_PI * 36.0, 0.3); // chords of the flattening
    qDeleteAll(paths);
}

// Round corners come back as arcs when asked, and only then.
TEST(OffsetterTest, ArcFitRefitsRoundCorners)
{
    struct Case {
        const char *name;
        bool fast;
        bool arcFit;
        bool curves;
    };
    const Case cases[] = { { "refit", false, true, true },
                           { "no refit", false, false, false },
                           { "fast skips the refit", true, true, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetInput input;
        input.add(PolygonKit::Rect(0, 0, 10, 10));
        Offsetter offsetter;
        offsetter.offset = 2.0f;
        offsetter.shapes = input.shapes;
        ASSERT_TRUE(offsetter.Compute(c.fast, c.arcFit, nullptr));
        const QList<PathShape *> paths = takePaths(offsetter);
        ASSERT_EQ(paths.size(), 1);
        EXPECT_EQ(!paths.first()->AllPrimsAreLines(), c.curves);
        EXPECT_TRUE(paths.first()->IsClosed());
        qDeleteAll(paths);
    }
}

TEST(OffsetterTest, ArcToleranceFollowsTheDistance)
{
    struct Case {
        float offset;
        double set;
        double expected;
    };
    const Case cases[]
        = { { 0.1f, 0.0, 0.8 }, { 0.2f, 0.0, 2.0 }, { -5.0f, 0.0, 0.8 }, { 0.1f, 4.0, 4.0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        Offsetter offsetter;
        offsetter.offset = c.offset;
        offsetter.arcTolerance = c.set;
        EXPECT_DOUBLE_EQ(offsetter.EffectiveArcTolerance(), c.expected);
    }
}

// Each vertex of a square-cornered offset comes from the corner it squares.
TEST(OffsetterTest, VertexTagsNameTheSourceCorner)
{
    OffsetInput input;
    input.add(PolygonKit::Rect(0, 0, 10, 10));
    Offsetter offsetter;
    offsetter.offset = 1.0f;
    offsetter.corner = Offsetter::CornerSquare;
    offsetter.shapes = input.shapes;
    QList<QList<int>> tags { { 42 } }; // appended after what the list holds
    ASSERT_TRUE(offsetter.Compute(false, false, &tags));
    const QList<PathShape *> paths = takePaths(offsetter);
    ASSERT_EQ(paths.size(), 1);
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0], QList<int>({ 42 }));
    ASSERT_EQ(tags[1].size(), paths.first()->verts.size());
    std::map<int, int> perCorner;
    for (int i = 0; i < tags[1].size(); ++i) {
        const int tag = tags[1][i];
        ASSERT_EQ(tag >> 16, 0);
        ++perCorner[tag & 0xFFFF];
        // The chamfer points lie just over the distance from their corner.
        const Point2 v = paths.first()->verts[i].Pos();
        const Point2 corner = input.shapes.first()->GetPath()->verts[tag & 0xFFFF].Pos();
        EXPECT_LT((v - corner).Length(), 1.1f);
    }
    EXPECT_EQ(perCorner, (std::map<int, int> { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 } }));
    qDeleteAll(paths);
}

TEST(OffsetterTest, BadInputFailsCleanly)
{
    struct Case {
        const char *name;
        float coordinate;
        float offset;
    };
    const Case cases[] = {
        { "coordinate beyond the engine", 600000.0f, 1.0f }, // 600 m × 2048 > 2^30
        { "offset beyond the engine", 10.0f, 600000.0f },
        { "offset not a number", 10.0f, std::nanf("") },
        { "infinite coordinate", std::numeric_limits<float>::infinity(), 1.0f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetInput input;
        input.add(PolygonKit::Rect(0, 0, c.coordinate, 10));
        Offsetter offsetter;
        offsetter.offset = c.offset;
        offsetter.shapes = input.shapes;
        EXPECT_FALSE(offsetter.Compute(false, false, nullptr));
        EXPECT_EQ(offsetter.result, nullptr);
        EXPECT_FALSE(offsetter.errorString().isEmpty());
    }
}

TEST(OffsetterTest, EmptyInputAndVanishingOffsetGiveNoResult)
{
    Offsetter empty;
    EXPECT_TRUE(empty.Compute(false, false, nullptr));
    EXPECT_EQ(empty.result, nullptr);

    OffsetInput input;
    input.add(PolygonKit::Rect(0, 0, 4, 4));
    Offsetter shrink;
    shrink.offset = -3.0f;
    shrink.shapes = input.shapes;
    EXPECT_TRUE(shrink.Compute(false, false, nullptr));
    EXPECT_EQ(shrink.result, nullptr);
}

TEST(OffsetterTest, CancelledProgressStopsTheRun)
{
    OffsetInput input;
    input.add(PolygonKit::Rect(0, 0, 10, 10));
    ProgressState cancelled;
    cancelled.Cancel();
    Offsetter offsetter;
    offsetter.offset = 1.0f;
    offsetter.shapes = input.shapes;
    offsetter.progress = &cancelled;
    offsetter.progressMax = 50;
    EXPECT_FALSE(offsetter.Compute(false, false, nullptr));
    EXPECT_EQ(offsetter.result, nullptr);
}

// The preparation is kept between runs, the result belongs to whoever takes
// it, and nothing else outlives the offsetter.
TEST(OffsetterTest, OwnershipOfPreparedPathsAndResults)
{
    const int before = g_ShapeCount;
    {
        OffsetInput input;
        input.add(PolygonKit::Rect(0, 0, 10, 10));
        Shape *taken = nullptr;
        {
            Offsetter offsetter;
            offsetter.shapes = input.shapes;
            offsetter.offset = 1.0f;
            ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
            const QList<PathShape *> firstPrepared = offsetter.prepared;
            offsetter.offset = 2.0f;
            ASSERT_TRUE(offsetter.Compute(false, false, nullptr)); // frees the untaken result
            EXPECT_EQ(offsetter.prepared, firstPrepared);
            taken = std::exchange(offsetter.result, nullptr);
            offsetter.offset = 3.0f;
            ASSERT_TRUE(offsetter.Compute(false, false, nullptr)); // left for the destructor
            offsetter.Release();
            EXPECT_TRUE(offsetter.prepared.isEmpty());
            EXPECT_NE(offsetter.result, nullptr);
        }
        ASSERT_NE(taken, nullptr);
        EXPECT_NEAR(static_cast<PathShape *>(taken)->ComputeArea(nullptr), 180.0 + 4.0 * M_PI,
                    0.05);
        delete taken;
    }
    EXPECT_EQ(g_ShapeCount, before);
}

TEST(OffsetterTest, ResultTakesTheMostUsedLayer)
{
    Layer red(1);
    Layer blue(2);
    auto privateBlue = std::make_unique<Layer>(2);
    privateBlue->perShape = true;
    OffsetInput input;
    input.add(PolygonKit::Rect(0, 0, 10, 10))->SetLayer(&red);
    input.add(PolygonKit::Rect(20, 0, 10, 10))->SetLayer(&blue);
    input.add(PolygonKit::Rect(40, 0, 10, 10))
        ->SetLayer(privateBlue.release()); // owned by the shape
    Offsetter offsetter;
    offsetter.offset = 1.0f;
    offsetter.shapes = input.shapes;
    ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
    const QList<PathShape *> paths = takePaths(offsetter);
    ASSERT_EQ(paths.size(), 3);
    for (PathShape *path : paths) {
        ASSERT_NE(path->GetLayer(), nullptr);
        EXPECT_EQ(path->GetLayer()->index, 2);
    }
    qDeleteAll(paths); // private layer records are per path: no double delete
}

} // namespace

namespace {

// The tags of one run, with the result paths.
struct TaggedRun {
    QList<PathShape *> paths;
    QList<QList<int>> tags;
    ~TaggedRun() { qDeleteAll(paths); }
};

void runTagged(Offsetter &offsetter, TaggedRun &run)
{
    ASSERT_TRUE(offsetter.Compute(false, false, &run.tags))
        << offsetter.errorString().toStdString();
    run.paths = takePaths(offsetter);
    ASSERT_EQ(run.tags.size(), run.paths.size());
    for (qsizetype i = 0; i < run.paths.size(); ++i)
        ASSERT_EQ(run.tags[i].size(), run.paths[i]->verts.size());
}

double pointSegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0
        ? std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length2, 0.0, 1.0)
        : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

} // namespace

// A tab vertex in the middle of a side: the offset side runs between the
// vertices tagged with the side's corners, 3 away from the tab.
TEST(OffsetterTest, TagsLocateATabOnTheOffsetSide)
{
    OffsetInput input;
    input.add(PolygonKit::Polygon(
        { Point2(0, 0), Point2(10, 0), Point2(20, 0), Point2(20, 10), Point2(0, 10) }));
    Offsetter offsetter;
    offsetter.offset = 3.0f;
    offsetter.shapes = input.shapes;
    TaggedRun run;
    runTagged(offsetter, run);
    ASSERT_EQ(run.paths.size(), 1);
    const PathShape *path = run.paths.first();
    const QList<int> &tags = run.tags.first();
    int found = 0;
    for (int i = 0; i < path->verts.size(); ++i) {
        const int j = (i + 1) % int(path->verts.size());
        if (tags[i] != 0 || tags[j] != 2)
            continue; // the offset of the bottom side runs from corner 0 to corner 2
        const Point2 a = path->verts[i].Pos();
        const Point2 b = path->verts[j].Pos();
        EXPECT_NEAR(pointSegmentDistance(Point2(10, 0), a, b), 3.0, 1e-3);
        EXPECT_NEAR(pointSegmentDistance(Point2(10, -3), a, b), 0.0, 1e-3);
        ++found;
    }
    EXPECT_EQ(found, 1);
    for (int tag : tags)
        EXPECT_NE(tag & 0xFFFF, 1) << "the tab vertex makes no output vertex";
}

// Round joins: every output vertex lies at the distance from the source
// vertex its tag names (a join point), or on the offset of an edge that
// ends there (a crossing); ordinals count the offset paths.
TEST(OffsetterTest, TagsNameTheSourceOfEveryVertex)
{
    struct Case {
        const char *name;
        float offset;
    };
    const Case cases[] = { { "grow", 2.5f }, { "shrink", -0.7f }, { "grow a little", 0.3f } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetInput input;
        input.add(PolygonKit::Star(0, 0, 10, 4, 7));
        input.add(PolygonKit::Regular(30, 0, 3, 40)); // short edges
        Offsetter offsetter;
        offsetter.offset = c.offset;
        offsetter.shapes = input.shapes;
        TaggedRun run;
        runTagged(offsetter, run);
        ASSERT_FALSE(run.paths.isEmpty());
        for (qsizetype p = 0; p < run.paths.size(); ++p) {
            for (qsizetype v = 0; v < run.tags[p].size(); ++v) {
                const int tag = run.tags[p][v];
                ASSERT_GE(tag, 0);
                const int ordinal = tag >> 16;
                ASSERT_LT(ordinal, 2);
                const PathShape *source = offsetter.prepared[ordinal];
                const int index = tag & 0xFFFF;
                ASSERT_LT(index, source->verts.size());
                const Point2 q = run.paths[p]->verts[v].Pos();
                const int n = int(source->verts.size());
                const Point2 corner = source->verts[index].Pos();
                const double toCorner = (q - corner).Length();
                const double toEdges = std::min(
                    pointSegmentDistance(q, corner, source->verts[(index + 1) % n].Pos()),
                    pointSegmentDistance(q, source->verts[(index + n - 1) % n].Pos(), corner));
                EXPECT_TRUE(std::fabs(toCorner - std::fabs(c.offset)) < 2e-3
                            || std::fabs(toEdges - std::fabs(c.offset)) < 2e-3)
                    << "vertex " << v << " of path " << p << " tagged " << ordinal << ":" << index;
            }
        }
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST(OffsetterTest, RingOrientationOuterOnlyAndNoTree)
{
    struct Case {
        const char *name;
        bool outerOnly;
        bool noTree;
        int paths;
        double area;
    };
    // Both circles drawn counter-clockwise; radii 10 and 5, grown by 1.
    const double outer = M_PI * 121.0;
    const double hole = M_PI * 16.0;
    const Case cases[] = {
        { "hole shrinks", false, false, 2, outer - hole },
        { "outer only", true, false, 1, outer },
        { "no tree: both grow, the inner one is swallowed", false, true, 1, outer },
        { "no tree ignores outer only", true, true, 1, outer },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetInput input;
        input.add(PolygonKit::Regular(0, 0, 10, 720));
        input.add(PolygonKit::Regular(0, 0, 5, 720));
        Offsetter offsetter;
        offsetter.offset = 1.0f;
        offsetter.outerOnly = c.outerOnly;
        offsetter.noTree = c.noTree;
        offsetter.shapes = input.shapes;
        ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
        const QList<PathShape *> paths = takePaths(offsetter);
        EXPECT_EQ(paths.size(), c.paths);
        EXPECT_NEAR(signedAreaSum(paths), c.area, 0.5);
        EXPECT_EQ(offsetter.prepared[1]->ComputeArea(nullptr) < 0.0f, !c.noTree)
            << "the inner circle is reversed only with the tree";
        qDeleteAll(paths);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(OffsetterTest, DropVanishingLeavesOutThinShapes)
{
    struct Case {
        float offset;
        int paths;
    };
    const Case cases[] = { { -0.6f, 1 }, { 0.6f, 2 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        OffsetInput input;
        input.add(PolygonKit::Rect(0, 0, 1, 10));
        input.add(PolygonKit::Rect(5, 0, 10, 10));
        Offsetter offsetter;
        offsetter.offset = c.offset;
        offsetter.dropVanishing = true;
        offsetter.corner = Offsetter::CornerMiter;
        offsetter.shapes = input.shapes;
        ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
        const QList<PathShape *> paths = takePaths(offsetter);
        EXPECT_EQ(paths.size(), c.paths);
        if (c.offset < 0)
            EXPECT_NEAR(signedAreaSum(paths), 8.8 * 8.8, 0.01); // 0.6 mm is not a whole engine unit
        qDeleteAll(paths);
    }
}

// Concentric rings of a square: 0, -1, ..., -4 (the -5 ring is empty),
// each nested in the one before.
TEST(OffsetterTest, RepeatModeMakesNestedRings)
{
    OffsetInput input;
    input.add(PolygonKit::Rect(0, 0, 10, 10));
    Offsetter offsetter;
    offsetter.offset = -1.0f;
    offsetter.repeat = true;
    offsetter.corner = Offsetter::CornerMiter;
    offsetter.shapes = input.shapes;
    QList<QList<int>> tags;
    ASSERT_TRUE(offsetter.Compute(false, false, &tags));
    EXPECT_EQ(offsetter.result, nullptr);
    ASSERT_EQ(offsetter.sortedResults.size(), 5);
    ASSERT_NE(offsetter.sortedTree, nullptr);
    std::unique_ptr<PathTree> tree(std::exchange(offsetter.sortedTree, nullptr));
    EXPECT_EQ(tags.size(), 5);
    std::map<int, double> areaAtDepth;
    for (Shape *ring : std::as_const(offsetter.sortedResults)) {
        const PathTree::INFO *entry = tree->Find(ring);
        ASSERT_NE(entry, nullptr);
        areaAtDepth[entry->depth] = std::fabs(static_cast<PathShape *>(ring)->ComputeArea(nullptr));
    }
    EXPECT_EQ(areaAtDepth,
              (std::map<int, double> { { 0, 100 }, { 1, 64 }, { 2, 36 }, { 3, 16 }, { 4, 4 } }));
    qDeleteAll(offsetter.sortedResults);

    // Round rings of a circle shrink the radius ring by ring (each one is
    // chained from the one before, thinned within the arc tolerance).
    OffsetInput circle;
    circle.add(PolygonKit::Regular(0, 0, 10, 720));
    Offsetter round;
    round.offset = -1.0f;
    round.repeat = true;
    round.shapes = circle.shapes;
    ASSERT_TRUE(round.Compute(false, false, nullptr));
    ASSERT_EQ(round.sortedResults.size(), 10);
    std::unique_ptr<PathTree> roundTree(std::exchange(round.sortedTree, nullptr));
    int checked = 0;
    for (Shape *ring : std::as_const(round.sortedResults)) {
        const int depth = roundTree->Find(ring)->depth;
        const double radius = 10.0 - depth;
        EXPECT_NEAR(static_cast<PathShape *>(ring)->ComputeArea(nullptr), M_PI * radius * radius,
                    0.002 * M_PI * 100.0)
            << "ring " << depth;
        ++checked;
    }
    EXPECT_EQ(checked, 10);
    qDeleteAll(round.sortedResults);

    // A distance that never shrinks would ring forever: refused.
    Offsetter outward;
    outward.offset = 1.0f;
    outward.repeat = true;
    outward.shapes = input.shapes;
    EXPECT_FALSE(outward.Compute(false, false, nullptr));
    EXPECT_FALSE(outward.errorString().isEmpty());
}

TEST(OffsetterTest, IndividualOffsetsAlwaysGroup)
{
    for (int count : { 1, 2 }) {
        SCOPED_TRACE(count);
        OffsetInput input;
        input.add(PolygonKit::Rect(0, 0, 10, 10));
        if (count == 2)
            input.add(PolygonKit::Rect(5, 5, 10, 10)); // overlapping, yet kept apart
        Offsetter offsetter;
        offsetter.offset = 1.0f;
        offsetter.corner = Offsetter::CornerMiter;
        offsetter.shapes = input.shapes;
        ASSERT_TRUE(offsetter.ComputeIndividually(false, false));
        ASSERT_NE(offsetter.result, nullptr);
        EXPECT_EQ(offsetter.result->GetType(), ShapeType::Group);
        EXPECT_EQ(offsetter.shapes, input.shapes);
        const QList<PathShape *> paths = takePaths(offsetter);
        EXPECT_EQ(paths.size(), count);
        EXPECT_NEAR(signedAreaSum(paths), 144.0 * count, 1e-3);
        qDeleteAll(paths);
    }
}

// Stretched ends: a single point's square cap and a line's butt ends
// scale per axis by (sin t, cos t), t = angle × π / 90.
TEST(OffsetterTest, EndAngleStretchesCapsAndButtEnds)
{
    const double t = 30.0 * M_PI / 90.0;
    struct Case {
        const char *name;
        Point2 end;
        float angle;
        double area;
    };
    const Case cases[] = {
        { "point, none", Point2(3, 4), -1000.0f, 4.0 },
        { "point, stretched", Point2(3, 4), 30.0f, 4.0 * std::sin(t) * std::cos(t) },
        { "line, none", Point2(13, 4), 500.0f, 20.0 },
        { "line, stretched", Point2(13, 4), 30.0f, 20.0 * std::cos(t) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetInput input;
        PathShape *path = input.add(new PathShape);
        path->verts = QSVector<VERT> { VERT(3, 4), VERT(c.end) };
        path->prims.append(PRIM(PRIM_LINE, 0, 1));
        Offsetter offsetter;
        offsetter.offset = 1.0f;
        offsetter.corner = Offsetter::CornerMiter;
        offsetter.endAngle = c.angle;
        offsetter.shapes = input.shapes;
        ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
        const QList<PathShape *> paths = takePaths(offsetter);
        ASSERT_EQ(paths.size(), 1);
        EXPECT_NEAR(std::fabs(paths.first()->ComputeArea(nullptr)), c.area, 1e-3);
        qDeleteAll(paths);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(OffsetterTest, SimplifyWithClipperSplitsAFigureEight)
{
    QPainterPath eight;
    eight.setFillRule(Qt::WindingFill);
    eight.moveTo(0, 0);
    eight.lineTo(10, 10);
    eight.lineTo(10, 0);
    eight.lineTo(0, 10);
    eight.closeSubpath();
    const QPainterPath simple = SimplifyWithClipper(eight);
    EXPECT_EQ(simple.fillRule(), Qt::WindingFill);
    EXPECT_EQ(simple.toSubpathPolygons().size(), 2);
    EXPECT_TRUE(SimplifyWithClipper(QPainterPath()).isEmpty());
}

namespace {

// Holds the worker at its first progress report until the test thread has
// cancelled, so the cancel crosses threads at a known point of the run.
class OffsetterCancelGate : public ProgressState {
public:
    void SetValue(int value) override
    {
        ProgressState::SetValue(value);
        if (!m_reported.exchange(true)) {
            m_firstReport.set_value();
            m_release.acquire();
        }
    }

    std::promise<void> m_firstReport;
    QSemaphore m_release;

private:
    std::atomic<bool> m_reported { false };
};

} // namespace

TEST(OffsetterTest, CancelFromAnotherThreadStopsAWorkerRun)
{
    OffsetInput input;
    for (int i = 0; i < 20; ++i)
        input.add(PolygonKit::Rect(i * 20.0, 0, 10, 10));
    OffsetterCancelGate gate;
    std::future<void> reported = gate.m_firstReport.get_future();
    Offsetter offsetter;
    offsetter.offset = 1.0f;
    offsetter.shapes = input.shapes;
    offsetter.progress = &gate;
    offsetter.progressMin = 10;
    offsetter.progressMax = 90;

    bool computed = true;
    std::thread worker([&]() { computed = offsetter.Compute(false, false, nullptr); });
    ASSERT_EQ(reported.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    gate.Cancel();
    gate.m_release.release();
    worker.join();

    EXPECT_FALSE(computed);
    EXPECT_EQ(offsetter.result, nullptr);
    EXPECT_TRUE(offsetter.errorString().contains(QStringLiteral("cancelled")));
    EXPECT_GE(gate.Value(), 10);
    EXPECT_LE(gate.Value(), 90);
}
