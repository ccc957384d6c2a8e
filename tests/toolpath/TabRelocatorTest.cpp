#include "toolpath/TabRelocator.h"

#include "ToolpathTestKit.h"

#include "../support/CapturedLog.h"

#include "geometry/Offsetter.h"
#include "geometry/PathRTree.h"
#include "shapes/PathShape.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using ToolpathTestKit::Rect;

// Rect paths run counter-clockwise: prim 0 bottom, 1 right, 2 top, 3 left.

TEST(TabRelocatorTest, ProjectPointNearPrim)
{
    std::unique_ptr<PathShape> square(Rect(0, 0, 10, 10));
    // A zero-length prim 1 between the bottom and the right side.
    std::unique_ptr<PathShape> stub(
        ToolpathTestKit::Polygon({ Point2(0, 0), Point2(10, 0), Point2(10, 0), Point2(10, 10) }));
    struct Case {
        const char *name;
        PathShape *path;
        int prim;
        Point2 point;
        float position;
        Point2 moved;
    };
    const Case cases[] = {
        { "prim 0 takes the last prim as previous", square.get(), 0, Point2(-1, 5), 3.5f,
          Point2(0, 5) },
        { "the last prim takes prim 0 as next", square.get(), 3, Point2(5, -1), 0.5f,
          Point2(5, 0) },
        { "past the following segment: (next + 1) mod n", square.get(), 2, Point2(-1, -3), 0.0f,
          Point2(0, 0) },
        { "equal to previous and current: current", square.get(), 0, Point2(2, 2), 0.2f,
          Point2(2, 0) },
        { "current and following equally near: following", square.get(), 0, Point2(8, 2), 1.2f,
          Point2(10, 2) },
        { "a zero-length prim projects to its start; the tie goes to the following prim",
          stub.get(), 1, Point2(10, -0.5f), 2.0f, Point2(10, 0) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2 p = c.point;
        EXPECT_NEAR(TabRelocator::ProjectPointNearPrim(c.prim, *c.path, p), c.position, 1e-5);
        EXPECT_LT((p - c.moved).Length(), 1e-5f);
        ++ran;
    }
    EXPECT_EQ(ran, 6);

    // Squared lengths are used only with one per prim; a short list is ignored.
    Point2 p(5, -1);
    const QList<float> wrong = { 1.0f };
    EXPECT_NEAR(TabRelocator::ProjectPointNearPrim(0, *square, p, &wrong), 0.5f, 1e-5);
}

// A 10 mm square and the square 3 inside it, its prims tagged with the
// source prim each runs beside.
class TabRelocatorKernelTest : public testing::Test {
protected:
    void SetUp() override
    {
        source.reset(Rect(0, 0, 10, 10));
        other.reset(Rect(40, 0, 10, 10));
        inner.reset(Rect(3, 3, 4, 4));
        offsets = { inner.get() };
        ids = { { 0, 1, 2, 3 } };
    }
    std::unique_ptr<PathShape> source;
    std::unique_ptr<PathShape> other;
    std::unique_ptr<PathShape> inner;
    QList<Shape *> offsets;
    QList<QList<int>> ids;
};

TEST_F(TabRelocatorKernelTest, CorrectIndexRecordsSourcePositions)
{
    QList<QList<float>> positions(1);
    ASSERT_TRUE(TabRelocator::correctIndex(0, 3.0f, { source.get() }, offsets, ids, positions));
    ASSERT_EQ(positions[0].size(), 4);
    // (3,3) is as near the left side as the bottom: the bottom (current) wins.
    EXPECT_NEAR(positions[0][0], 0.3f, 1e-5);
    EXPECT_NEAR(positions[0][1], 1.3f, 1e-5);
    EXPECT_NEAR(positions[0][2], 2.3f, 1e-5);
    EXPECT_NEAR(positions[0][3], 3.3f, 1e-5);
    EXPECT_EQ(ids[0], QList<int>({ 0, 1, 2, 3 }));

    // Prims from another source are left alone; their positions stay -1.
    QList<QList<int>> mixed = { { 0, 1, (1 << 16) | 2, 3 } };
    QList<QList<float>> mixedPositions(1);
    ASSERT_TRUE(TabRelocator::correctIndex(0, 3.0f, { source.get(), other.get() }, offsets, mixed,
                                           mixedPositions));
    EXPECT_EQ(mixedPositions[0][2], -1.0f);
    EXPECT_EQ(mixed[0][2], (1 << 16) | 2);

    // An offset path without prims from the source is untouched and passes.
    QList<QList<float>> untouched(1);
    ASSERT_TRUE(TabRelocator::correctIndex(1, 3.0f, { source.get(), other.get() }, offsets, ids,
                                           untouched));
    EXPECT_TRUE(untouched[0].isEmpty());

    QList<QList<int>> none;
    QList<QList<float>> nonePositions;
    EXPECT_TRUE(TabRelocator::correctIndex(0, 3.0f, { source.get() }, {}, none, nonePositions));
}

TEST_F(TabRelocatorKernelTest, CorrectIndexFailures)
{
    struct Case {
        const char *name;
        float d;
        int s;
        QList<int> pathIds;
        bool ok;
    };
    const Case cases[] = {
        { "start 0.005 off the offset distance passes", 3.005f, 0, { 0, 1, 2, 3 }, true },
        { "start 0.02 off fails", 3.02f, 0, { 0, 1, 2, 3 }, false },
        { "a source prim past the source's prims fails", 3.0f, 0, { 0, 1, 2, 7 }, false },
        { "a source index out of range fails", 3.0f, 2, { 0, 1, 2, 3 }, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QList<int>> caseIds = { c.pathIds };
        QList<QList<float>> positions(1);
        EXPECT_EQ(TabRelocator::correctIndex(c.s, c.d, { source.get(), other.get() }, offsets,
                                             caseIds, positions),
                  c.ok);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
    QList<QList<int>> twoLists = { ids[0], ids[0] };
    QList<QList<float>> positions(2);
    EXPECT_FALSE(
        TabRelocator::correctIndex(0, 3.0f, { source.get() }, offsets, twoLists, positions));
}

TEST_F(TabRelocatorKernelTest, StretchOfACornerHoldsTheTabsNearIt)
{
    PathRTreeMap trees;
    TabRelocator state;
    state.inputIds = ids;
    state.offsetShapes = offsets;
    state.sourcePositions.resize(1);
    state.sourcePaths = { source.get() };
    state.d = 3.0f;
    state.reach = 4.5f;
    state.sourceTreeMap = &trees;
    state.cornerCache.resize(1);
    ASSERT_TRUE(TabRelocator::correctIndex(0, 3.0f, state.sourcePaths, offsets, state.inputIds,
                                           state.sourcePositions));

    // The inner corner at (3,3) stands across from 3.7 (left side) to 0.3
    // (bottom): a stretch running across the start of the path.
    struct Case {
        const char *name;
        float tab;
        int result;
    };
    const Case cases[] = {
        { "at the corner", 0.0f, 1 },
        { "on the bottom near it", 0.2f, 1 },
        { "on the left side near it", 3.9f, 1 },
        { "at the stretch's end", 0.3f, 1 },
        { "past the stretch", 0.5f, 0 },
        { "across the square", 2.0f, 0 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2 point(3, 3);
        int sourceOut = -1;
        int primOut = -1;
        float start = 0.0f;
        float end = 0.0f;
        EXPECT_EQ(
            state.TestTabInPrimRange(0, 0, 0, point, sourceOut, c.tab, 4.24f, primOut, start, end),
            c.result);
        EXPECT_EQ(sourceOut, 0);
        EXPECT_NEAR(start, 3.7f, 1e-4);
        EXPECT_NEAR(end, 0.3f, 1e-4);
        ++ran;
    }
    EXPECT_EQ(ran, 6);
    ASSERT_TRUE(state.cornerCache[0].contains(0));
    EXPECT_EQ(state.cornerCache[0][0].prim, 3);
    EXPECT_TRUE(state.cornerCache[0][0].inbound);

    // Farther than 1.5 d, with another offset path holding a prim of the
    // source inside the stretch: ambiguous.
    std::unique_ptr<PathShape> second(Rect(20, 20, 1, 1));
    state.offsetShapes.append(second.get());
    state.inputIds.append({ 0, 2, 2, 2 });
    state.sourcePositions.append(QList<float>());
    state.cornerCache.append(QMap<int, CornerHit>());
    Point2 point(3, 3);
    int sourceOut = -1;
    int primOut = -1;
    float start = 0.0f;
    float end = 0.0f;
    EXPECT_EQ(state.TestTabInPrimRange(0, 0, 0, point, sourceOut, 0.1f, 5.0f, primOut, start, end),
              2);
    EXPECT_EQ(state.TestTabInPrimRange(0, 0, 0, point, sourceOut, 0.1f, 4.4f, primOut, start, end),
              1);
    // A cache entry made for another source means no corner, without a probe.
    state.cornerCache[0][0].shape = 1;
    EXPECT_EQ(state.TestTabInPrimRange(0, 0, 0, point, sourceOut, 0.1f, 4.4f, primOut, start, end),
              0);
    EXPECT_EQ(end, -1.0f);
}

// Two 10 mm squares joined by a neck 4 wide: an inside cut with a 3 mm
// radius cannot enter the neck. Its source runs counter-clockwise from
// (0,0); prim 1 is the short wall (10,0)-(10,3) beside the neck.
QList<Point2> TwoSquaresAndANeck()
{
    return { Point2(0, 0),  Point2(10, 0), Point2(10, 3),  Point2(20, 3),
             Point2(20, 0), Point2(30, 0), Point2(30, 10), Point2(20, 10),
             Point2(20, 7), Point2(10, 7), Point2(10, 10), Point2(0, 10) };
}

TEST(TabRelocatorTest, TabOwnerAlongAPrimAndAtItsCorner)
{
    // The two inside loops, by hand. The left one's corner at (7,3) stands
    // across from the neck's corner (10,3), its id naming the neck's prim,
    // so that corner has no stretch of its own; the short wall below it lies
    // along the bottom prim's stretch, from 0.3 to 2.
    std::unique_ptr<PathShape> source(ToolpathTestKit::Polygon(TwoSquaresAndANeck()));
    std::unique_ptr<PathShape> left(ToolpathTestKit::Polygon(
        { Point2(3, 3), Point2(7, 3), Point2(7.763932f, 5), Point2(7, 7), Point2(3, 7) }));
    std::unique_ptr<PathShape> right(ToolpathTestKit::Polygon(
        { Point2(23, 3), Point2(27, 3), Point2(27, 7), Point2(23, 7), Point2(22.236068f, 5) }));
    PathRTreeMap trees;
    TabRelocator state;
    state.inputIds = { { 0, 2, 2, 9, 10 }, { 4, 5, 6, 7, 8 } };
    state.offsetShapes = { left.get(), right.get() };
    state.sourcePositions.resize(2);
    state.sourcePaths = { source.get() };
    state.d = 3.0f;
    state.reach = 4.5f;
    state.sourceTreeMap = &trees;
    state.cornerCache.resize(2);
    ASSERT_TRUE(TabRelocator::correctIndex(0, 3.0f, state.sourcePaths, state.offsetShapes,
                                           state.inputIds, state.sourcePositions));

    struct Case {
        const char *name;
        Point2 tab;
        float position;
        TabHit hit;
        int verdict;
        int path;
        int prim;
        bool along;
    };
    const Case cases[] = {
        { "short wall: along the bottom prim", Point2(10, 1.5f), 1.5f,
          TabHit { 0, 1.0f, Point2(7, 3) }, 1, 0, 0, true },
        { "upper short wall: its id names the wall, so the corner at (7,7) holds it",
          Point2(10, 8.5f), 9.5f, TabHit { 2, 1.0f, Point2(7, 7) }, 1, 0, 3, false },
        { "the corner of the square: at the loop's first corner", Point2(0, 0), 0.0f,
          TabHit { 4, 1.0f, Point2(3, 3) }, 1, 0, 0, false },
        // The bulge's corner stands across from the neck and the whole right
        // square, where the other loop has prims too.
        { "middle of the neck: ambiguous", Point2(15, 3), 2.5f,
          TabHit { 2, 0.0f, Point2(7.763932f, 5) }, 2, 0, 2, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const float distance = (c.tab - c.hit.point).Length();
        const TabRelocator::TabOwner owner = state.FindTabOwner(0, c.hit, 0, c.position, distance);
        EXPECT_EQ(owner.verdict, c.verdict);
        EXPECT_EQ(owner.path, c.path);
        EXPECT_EQ(owner.prim, c.prim);
        EXPECT_EQ(owner.alongPrim, c.along);
        EXPECT_TRUE(owner.nearHit);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(TabRelocatorTest, ApplyTabHitsSetsTheHitPointsInOrder)
{
    std::unique_ptr<PathShape> a(Rect(0, 0, 10, 10));
    std::unique_ptr<PathShape> b(Rect(20, 0, 10, 10));
    b->SetTabs({ Point2(25, 0) }, true);
    TabAssignment hits;
    hits[0] = { TabHit { 0, 0.5f, Point2(5, 0) }, TabHit { 0, 3.0f, Point2(5, 3) },
                TabHit { 1, 0.5f, Point2(10, 5) }, TabHit { 0, 3.0f, Point2(7, 5) } };
    TabRelocator::ApplyTabHits({ a.get(), b.get() }, hits);
    EXPECT_EQ(a->Tabs(true, false), QList<Point2>({ Point2(5, 0), Point2(10, 5) }));
    EXPECT_EQ(b->Tabs(true, false), QList<Point2>({ Point2(25, 0) }));
}

// A real offset of the sources with its tags, and the relocation over it.
struct RelocationRun {
    ~RelocationRun()
    {
        qDeleteAll(offsets);
        qDeleteAll(inputs);
    }
    TabRelocator::Outcome run(float distance, unsigned corner)
    {
        offsetter.offset = distance;
        offsetter.corner = corner;
        offsetter.arcTolerance = 4.0;
        offsetter.shapes = inputs;
        EXPECT_TRUE(offsetter.Compute(false, false, &tags));
        offsetter.TransferResultsTo(offsets);
        QList<Shape *> sources;
        for (int i = 0; i < offsetter.prepared.size(); ++i) {
            offsetter.prepared[i]->SetTabs(inputs.at(i)->Tabs(false, false), true);
            sources.append(offsetter.prepared[i]);
        }
        std::optional<PathRTreeMap> sourceTrees;
        std::optional<PathRTreeMap> offsetTrees;
        return TabRelocator::Relocate(warnings, sources, offsets, tags, &assignment, sourceTrees,
                                      distance, offsetter.preparedTolerance, offsetTrees);
    }
    QList<Point2> tabsOf(int k) const { return offsets.at(k)->Tabs(true, false); }
    QList<Shape *> inputs;
    Offsetter offsetter;
    QList<Shape *> offsets;
    QList<QList<int>> tags;
    QStringList warnings;
    TabAssignment assignment;
};

TEST(TabRelocatorTest, TabsSurviveOffsets)
{
    struct Case {
        const char *name;
        float distance;
        unsigned corner;
        Point2 tab;
        Point2 expected;
        float hitDistance;
    };
    const Case cases[] = {
        { "outward, middle of a side: straight across", 3.0f, Offsetter::CornerRound, Point2(20, 0),
          Point2(20, -3), 3.0f },
        { "outward round corner: on the arc", 3.0f, Offsetter::CornerRound, Point2(40, 0),
          Point2(40 + 3 * 0.70710678f, -3 * 0.70710678f), 3.0f },
        { "inward, middle of a side", -3.0f, Offsetter::CornerRound, Point2(40, 10), Point2(37, 10),
          3.0f },
        { "inward corner: kept through the corner's stretch", -3.0f, Offsetter::CornerRound,
          Point2(0, 0), Point2(3, 3), 4.2426f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RelocationRun run;
        PathShape *square = Rect(0, 0, 40, 40);
        square->SetTabs({ c.tab }, true);
        run.inputs = { square };
        const TabRelocator::Outcome outcome = run.run(c.distance, c.corner);
        EXPECT_EQ(outcome.notFound, 0);
        EXPECT_EQ(outcome.removed, 0);
        EXPECT_TRUE(run.warnings.isEmpty());
        ASSERT_EQ(run.offsets.size(), 1);
        const QList<Point2> tabs = run.tabsOf(0);
        ASSERT_EQ(tabs.size(), 1);
        // On a flattened arc every chord's middle is about as near: any
        // place on the corner's arc will do.
        const bool onArc = c.corner == Offsetter::CornerRound && c.distance > 0 && c.tab.x == 40.0f
            && c.tab.y == 0.0f;
        if (onArc) {
            EXPECT_NEAR(std::hypot(tabs[0].x - 40.0f, tabs[0].y), 3.0, 0.01);
            EXPECT_GT(tabs[0].x, 40.0f);
            EXPECT_LT(tabs[0].y, 0.0f);
        } else {
            EXPECT_LT((tabs[0] - c.expected).Length(), 0.01f);
        }
        ASSERT_EQ(run.assignment.value(0).size(), 2);
        EXPECT_NEAR(run.assignment.value(0).at(1).param, c.hitDistance, 0.01);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(TabRelocatorTest, TabsOfAVanishedShapeAreDroppedWithAWarning)
{
    // The 2 mm square vanishes at -1.5; its tab reaches the big square's
    // offset, which does not come from it.
    RelocationRun run;
    PathShape *tiny = Rect(0, 0, 2, 2);
    tiny->SetTabs({ Point2(1, 0) }, true);
    PathShape *big = Rect(10, 0, 20, 20);
    big->SetTabs({ Point2(20, 0) }, true);
    run.inputs = { tiny, big };
    const TabRelocator::Outcome outcome = run.run(-1.5f, Offsetter::CornerRound);
    EXPECT_EQ(outcome.notFound, 0);
    EXPECT_EQ(outcome.removed, 1);
    EXPECT_EQ(run.warnings,
              QStringList({ QStringLiteral("Due to shape offsetting, some tabs could not be "
                                           "relocated and will be skipped.") }));
    ASSERT_EQ(run.offsets.size(), 1);
    const QList<Point2> tabs = run.tabsOf(0);
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_NEAR(tabs[0].x, 20.0f, 0.01);
    EXPECT_NEAR(tabs[0].y, 1.5f, 0.01);
}

TEST(TabRelocatorTest, TabsOutOfReachAndUncheckedTags)
{
    RelocationRun far;
    PathShape *tiny = Rect(0, 0, 2, 2);
    tiny->SetTabs({ Point2(1, 0) }, true);
    far.inputs = { tiny, Rect(100, 0, 20, 20) };
    EXPECT_EQ(far.run(-1.5f, Offsetter::CornerRound).notFound, 1);
    EXPECT_TRUE(far.tabsOf(0).isEmpty());

    // Tags that do not match their paths: logged, and the tabs stay where
    // they landed (here a corner tab that would otherwise be checked).
    RelocationRun run;
    PathShape *square = Rect(0, 0, 40, 40);
    square->SetTabs({ Point2(0, 0) }, true);
    run.inputs = { square };
    run.offsetter.offset = -3.0f;
    run.offsetter.shapes = run.inputs;
    ASSERT_TRUE(run.offsetter.Compute(false, false, &run.tags));
    run.offsetter.TransferResultsTo(run.offsets);
    run.tags[0].removeLast();
    run.offsetter.prepared[0]->SetTabs({ Point2(0, 0) }, true);
    CapturedLog log;
    std::optional<PathRTreeMap> sourceTrees = PathRTreeMap();
    std::optional<PathRTreeMap> offsetTrees;
    const TabRelocator::Outcome outcome = TabRelocator::Relocate(
        run.warnings, { run.offsetter.prepared[0] }, run.offsets, run.tags, nullptr, sourceTrees,
        -3.0f, run.offsetter.preparedTolerance, offsetTrees);
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("###Input ids size is not equal")), 1);
    EXPECT_EQ(run.tabsOf(0).size(), 1);
    // The unchecked route builds no source tree.
    EXPECT_TRUE(sourceTrees->isEmpty());
}

TEST(TabRelocatorTest, TabsBesideANeckTheToolCannotEnter)
{
    // Inside by 3 the two squares become two loops. A tab on a short wall
    // beside the neck belongs to the loop corner facing it; tabs in the
    // neck have no place on the cut.
    struct Case {
        const char *name;
        Point2 tab;
        bool kept;
        Point2 expected;
    };
    const Case cases[] = {
        { "left square, lower short wall", Point2(10, 1.5f), true, Point2(7, 3) },
        { "left square, upper short wall", Point2(10, 8.5f), true, Point2(7, 7) },
        { "right square, lower short wall", Point2(20, 1.5f), true, Point2(23, 3) },
        { "right square, upper short wall", Point2(20, 8.5f), true, Point2(23, 7) },
        { "next to the square's corner", Point2(10, 0.2f), true, Point2(7, 3) },
        { "middle of the neck", Point2(15, 3), false, Point2() },
        { "just inside the neck", Point2(10.5f, 3), false, Point2() },
        { "top of the neck, near its end", Point2(19.5f, 7), false, Point2() },
    };
    RelocationRun run;
    PathShape *shape = ToolpathTestKit::Polygon(TwoSquaresAndANeck());
    QList<Point2> tabs;
    for (const Case &c : cases)
        tabs.append(c.tab);
    shape->SetTabs(tabs, true);
    run.inputs = { shape };
    const TabRelocator::Outcome outcome = run.run(-3.0f, Offsetter::CornerRound);
    ASSERT_EQ(run.offsets.size(), 2);
    EXPECT_EQ(outcome.notFound, 0);
    EXPECT_EQ(outcome.removed, 3);
    EXPECT_EQ(run.warnings.size(), 1);

    QList<TabHit> placed; // tab records with their hits
    for (const QList<TabHit> &pairs : std::as_const(run.assignment)) {
        for (int m = 0; m + 1 < pairs.size(); m += 2)
            placed << pairs.at(m + 1) << pairs.at(m);
    }
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int found = -1;
        for (int m = 0; m < placed.size(); m += 2) {
            if ((placed.at(m).point - c.tab).Length() < 0.001f)
                found = m;
        }
        EXPECT_EQ(found >= 0, c.kept);
        if (found >= 0 && c.kept) {
            EXPECT_LT((placed.at(found + 1).point - c.expected).Length(), 0.01f);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 8);
}

TEST(TabRelocatorTest, TabsNearerAnotherShapesPathMoveToTheirOwn)
{
    // Two squares 1 apart, cut inside by 3: the corner tab of each lies 4
    // from the other's path but 4.24 from its own path's corner.
    RelocationRun run;
    PathShape *left = Rect(0, 0, 20, 20);
    left->SetTabs({ Point2(20, 0) }, true);
    PathShape *right = Rect(21, -10, 20, 20);
    right->SetTabs({ Point2(21, 10) }, true);
    run.inputs = { left, right };
    const TabRelocator::Outcome outcome = run.run(-3.0f, Offsetter::CornerRound);
    EXPECT_EQ(outcome.notFound, 0);
    EXPECT_EQ(outcome.removed, 0);
    EXPECT_TRUE(run.warnings.isEmpty());
    ASSERT_EQ(run.offsets.size(), 2);
    // Each path holds one pair: the tab moved onto the start corner of one
    // of its prims, 4.24 from the tab.
    const Point2 corners[] = { Point2(17, 3), Point2(24, 7) };
    const Point2 tabs[] = { Point2(20, 0), Point2(21, 10) };
    int ran = 0;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const QList<TabHit> pairs = run.assignment.value(k);
        ASSERT_EQ(pairs.size(), 2);
        const int which = (pairs[1].point - tabs[0]).Length() < 0.001f ? 0 : 1;
        EXPECT_LT((pairs[1].point - tabs[which]).Length(), 0.001f);
        EXPECT_LT((pairs[0].point - corners[which]).Length(), 0.01f);
        EXPECT_EQ(pairs[0].param, 0.0f);
        EXPECT_NEAR(pairs[1].param, 4.2426, 0.01);
        EXPECT_EQ(run.tabsOf(k).size(), 1);
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

// A close-packed sheet: rectangles and L shapes 2 apart, tabs at the middle
// of sides and on corners, so each tab sees several offset paths and the
// outward offsets merge across the gaps.
QList<Shape *> TabSheet()
{
    QList<Shape *> parts;
    for (int i = 0; i < 30; ++i) {
        const float x = float(i % 6) * 22.0f;
        const float y = float(i / 6) * 14.0f;
        PathShape *part = i % 3 == 2 ? ToolpathTestKit::Polygon(
                              { Point2(x, y), Point2(x + 20, y), Point2(x + 20, y + 5),
                                Point2(x + 8, y + 5), Point2(x + 8, y + 12), Point2(x, y + 12) })
                                     : Rect(x, y, 20, 12);
        part->SetTabs({ Point2(x + 10, y), Point2(x + 20, y + 2.5f), Point2(x + 4, y + 12),
                        Point2(x, y + 6), Point2(x, y), Point2(x + 20, y) },
                      true);
        parts.append(part);
    }
    return parts;
}

// The outcome and every assigned pair, one line each, in a fixed order.
QString DescribeRelocation(float distance, const TabRelocator::Outcome &outcome,
                           const RelocationRun &run)
{
    QString text = QString::asprintf(
        "offset %.2f: %d paths, %d not found, %d removed, %d warnings\n", distance,
        int(run.offsets.size()), outcome.notFound, outcome.removed, int(run.warnings.size()));
    for (auto it = run.assignment.cbegin(); it != run.assignment.cend(); ++it) {
        for (int m = 0; m + 1 < it->size(); m += 2) {
            const TabHit &hit = it->at(m);
            const TabHit &tab = it->at(m + 1);
            text += QString::asprintf("  path %d prim %d t %.4f at %.4f %.4f <- source %d tab %.4f "
                                      "%.4f distance %.4f\n",
                                      it.key(), hit.index, double(hit.param), double(hit.point.x),
                                      double(hit.point.y), tab.index, double(tab.point.x),
                                      double(tab.point.y), double(tab.param));
        }
    }
    return text;
}

TEST(TabRelocatorTest, CloseSheetMatchesTheRecordedRelocation)
{
    QString actual;
    for (float distance : { -3.0f, 0.5f, 3.0f }) {
        RelocationRun run;
        run.inputs = TabSheet();
        const TabRelocator::Outcome outcome = run.run(distance, Offsetter::CornerRound);
        actual += DescribeRelocation(distance, outcome, run);
    }
    QFile file(QStringLiteral(OSTRANE_TEST_DATA_DIR "/toolpath/tab-relocation-sheet.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    const QString expected = QString::fromUtf8(file.readAll());
    if (actual != expected) {
        // Leave the new text beside the test for a look with diff.
        QFile out(QDir::temp().filePath(QStringLiteral("tab-relocation-sheet.actual.txt")));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(actual.toUtf8());
        ADD_FAILURE() << "the relocation differs from the record; this run's is in "
                      << out.fileName().toStdString();
    }
}

} // namespace
