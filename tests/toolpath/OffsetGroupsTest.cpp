#include "ToolpathTestKit.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "geometry/PathTree.h"
#include "operations/Cut_Pocket.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ToolpathTestKit::Polygon;

PathShape *LoopSquare(float x, float y, float size)
{
    return ToolpathTestKit::Rect(x, y, size, size);
}

GroupShape *GroupOf(std::initializer_list<PathShape *> paths)
{
    auto *group = new GroupShape;
    for (PathShape *path : paths)
        group->AddShape(path, false);
    return group;
}

QList<PathShape *> GroupChildren(GroupShape *group)
{
    QList<PathShape *> children;
    for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
        children.append(static_cast<PathShape *>(child));
    return children;
}

QList<VERT> EveryMove(const OP_INFO &record)
{
    QList<VERT> moves;
    for (Shape *shape : record.paths)
        moves.append(static_cast<PathShape *>(shape)->verts);
    return moves;
}

class OffsetGroupsTest : public testing::Test {
protected:
    void SetUp() override
    {
        setup.pocketLift = 5.0f;
        setup.retractHeightZ = 3.0f;
        builder.projectSetup = &setup;
        op.tool.diameterMm = 6.0f;
        op.cutEntryType = 0;
        op.feedRate = 100.0f;
        op.plungeRate = 20.0f;
        op.startDepth = 0.0f;
        op.finalDepth = 6.0f;
        op.passDepth = 6.0f;
        record = std::make_shared<OP_INFO>();
        record->op = &op;
        record->stockTopZ = 0.0f;
        record->retractZ = 4.0f;
        record->safeZ = 10.0f;
        record->plungeClearance = 0.5f;
        emission.cutZ = -6.0f;
        emission.rapidZ = 0.5f;
        emission.rampTopZ = 0.0f;
        emission.linkBaseZ = -6.0f;
        emission.maxDirectLink = 25.0;
        emission.linkLift = 0.3f;
        emission.dupPointDistSq = -1.0f;
    }
    void TearDown() override { qDeleteAll(groups); }

    void emitGroups(const QList<Shape *> &boundary)
    {
        PathOutputHelper out;
        out.SetOperation(record);
        builder.EmitOffsetGroups(record, out, groups, boundary, emission);
        out.EndPath();
    }
    // The highest Z between the end of the first loop and the start of the second.
    float highestLinkZ(float secondStartX) const
    {
        const QList<VERT> moves = EveryMove(*record);
        float highest = -1e9f;
        bool between = false;
        for (qsizetype i = 1; i < moves.size(); ++i) {
            const VERT &v = moves.at(i);
            if (!between && Toolpath::Z(moves.at(i - 1)) == emission.cutZ
                && Toolpath::Feed(v) == 0.0f)
                between = true;
            if (v.vx == secondStartX && v.vy == 0.0f && Toolpath::Z(v) == emission.cutZ)
                break;
            if (between)
                highest = std::max(highest, Toolpath::Z(v));
        }
        return highest;
    }

    CNCProjectSetup setup;
    CutBuilder builder;
    Cut_Pocket op;
    std::shared_ptr<OP_INFO> record;
    CutBuilder::OFFSET_EMIT emission;
    QList<GroupShape *> groups;
    std::vector<std::unique_ptr<PathShape>> owned;
};

TEST_F(OffsetGroupsTest, SortOffsetsChainsNestedLoops)
{
    for (bool insideOut : { true, false }) {
        SCOPED_TRACE(insideOut ? "inside out" : "outside in");
        qDeleteAll(groups);
        groups.clear();
        PathShape *outer = LoopSquare(0, 0, 30);
        PathShape *middle = LoopSquare(5, 5, 20);
        PathShape *inner = LoopSquare(10, 10, 10);
        PathTree tree;
        tree.BuildFrom({ outer, middle, inner }, false, false, false, nullptr, 0, 0);
        // Links inside the outer loop cross nothing, however long.
        builder.SortOffsets(&tree, groups, 1.0f, { outer }, insideOut);
        EXPECT_TRUE(tree.entries.isEmpty());
        ASSERT_EQ(groups.size(), 1);
        const QList<PathShape *> order = GroupChildren(groups.first());
        EXPECT_EQ(order,
                  insideOut ? QList<PathShape *>({ inner, middle, outer })
                            : QList<PathShape *>({ outer, middle, inner }));
        EXPECT_TRUE(inner->HasFlag(ShapeFlag::innermostLoop));
        EXPECT_FALSE(middle->HasFlag(ShapeFlag::innermostLoop | ShapeFlag::outermostLoop));
        EXPECT_TRUE(outer->HasFlag(ShapeFlag::outermostLoop));
    }
}

TEST_F(OffsetGroupsTest, SortOffsetsStartsNewGroupsForBranchesAndLongBlockedLinks)
{
    // Two branches inside one loop: each branch is a chain of its own.
    PathShape *outer = LoopSquare(0, 0, 60);
    PathShape *left = LoopSquare(5, 5, 20);
    PathShape *right = LoopSquare(35, 5, 20);
    PathTree tree;
    tree.BuildFrom({ outer, left, right }, false, false, false, nullptr, 0, 0);
    builder.toolPos = Point2(0, 0);
    builder.SortOffsets(&tree, groups, 100.0f, {}, true);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(GroupChildren(groups.at(0)).size(), 1);
    // The second chain climbs to the common parent once its last child is done.
    EXPECT_EQ(GroupChildren(groups.at(1)).size(), 2);
    EXPECT_EQ(GroupChildren(groups.at(1)).last(), outer);

    // Within one chain a link longer than the limit that crosses the
    // boundary splits the group; a short one never does.
    for (float limit : { 1.0f, 100.0f }) {
        SCOPED_TRACE(limit);
        qDeleteAll(groups);
        groups.clear();
        PathShape *big = LoopSquare(0, 0, 40);
        PathShape *small = LoopSquare(15, 15, 10);
        PathTree chain;
        chain.BuildFrom({ big, small }, false, false, false, nullptr, 0, 0);
        // A boundary that every link crosses.
        std::unique_ptr<PathShape> far(LoopSquare(100, 100, 5));
        builder.SortOffsets(&chain, groups, limit, { far.get() }, true);
        EXPECT_EQ(groups.size(), limit < 10.0f ? 2 : 1);
    }
}

TEST_F(OffsetGroupsTest, FollowingClosedLoopStartsNearestThePreviousEnd)
{
    PathShape *outer = LoopSquare(0, 0, 30);
    PathShape *inner = Polygon({ Point2(10, 10), Point2(20, 10), Point2(20, 20), Point2(10, 20) });
    PathTree tree;
    tree.BuildFrom({ outer, inner }, false, false, false, nullptr, 0, 0);
    builder.SortOffsets(&tree, groups, 100.0f, {}, true);
    ASSERT_EQ(groups.size(), 1);
    // The first loop of the call keeps its start; the outer one turns to
    // start at (0, 0), its corner nearest (10, 10).
    EXPECT_EQ(inner->verts.at(inner->prims.first().p0).Pos().x, 10.0f);
    const Point2 start = outer->verts.at(outer->prims.first().p0).Pos();
    EXPECT_EQ(start.x, 0.0f);
    EXPECT_EQ(start.y, 0.0f);

    // Rotate the outer loop first; the walk must bring it back.
    qDeleteAll(groups);
    groups.clear();
    outer = LoopSquare(0, 0, 30);
    outer->Shift(2);
    inner = LoopSquare(10, 10, 10);
    tree.BuildFrom({ outer, inner }, false, false, false, nullptr, 0, 0);
    builder.SortOffsets(&tree, groups, 100.0f, {}, true);
    const Point2 moved = outer->verts.at(outer->prims.first().p0).Pos();
    EXPECT_EQ(moved.x, 0.0f);
    EXPECT_EQ(moved.y, 0.0f);
}

TEST_F(OffsetGroupsTest, LinksBetweenGroupsStayDownLiftOrRetract)
{
    struct Case {
        const char *name;
        float gap;
        float pocketLift;
        bool obstacle;
        int toolpaths;
        float linkZ;
    };
    const Case cases[] = {
        { "short clear link stays down", 20.0f, 5.0f, false, 1, -6.0f },
        { "long clear link lifts above the floor", 30.0f, 5.0f, false, 2, -1.0f },
        { "long link without pocket lift retracts", 30.0f, 0.0f, false, 2, 3.0f },
        { "blocked link retracts", 20.0f, 5.0f, true, 2, 4.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qDeleteAll(groups);
        groups = { GroupOf({ LoopSquare(0, 0, 5) }), GroupOf({ LoopSquare(c.gap, 0, 5) }) };
        qDeleteAll(record->paths);
        record->paths.clear();
        setup.pocketLift = c.pocketLift;
        std::unique_ptr<PathShape> area(LoopSquare(-5, -5, 50));
        std::unique_ptr<PathShape> wall(LoopSquare(10, -2, 2));
        QList<Shape *> boundary { area.get() };
        if (c.obstacle)
            boundary.append(wall.get());
        emitGroups(boundary);
        EXPECT_EQ(record->paths.size(), c.toolpaths);
        if (c.toolpaths == 1) {
            // Every move after the first plunge is at the cut level.
            const QList<VERT> moves = EveryMove(*record);
            qsizetype firstCut = 0;
            while (Toolpath::Z(moves.at(firstCut)) != -6.0f)
                ++firstCut;
            for (qsizetype i = firstCut; i < moves.size(); ++i)
                EXPECT_EQ(Toolpath::Z(moves.at(i)), -6.0f) << i;
        } else {
            EXPECT_FLOAT_EQ(highestLinkZ(c.gap), c.linkZ);
        }
        EXPECT_EQ(builder.toolPos.x, c.gap);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(OffsetGroupsTest, EntriesReachTheCutLevelAndEndWhereAsked)
{
    struct Case {
        const char *name;
        int entry;
    };
    // Spiral (2) has no move of its own here and must plunge, not cut in the air.
    const Case cases[] = { { "plunge", 0 }, { "ramp", 1 }, { "spiral", 2 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qDeleteAll(groups);
        groups = { GroupOf({ LoopSquare(0, 0, 20) }) };
        qDeleteAll(record->paths);
        record->paths.clear();
        record->settings.reset();
        op.cutEntryType = c.entry;
        emission.retractAtEnd = true;
        emission.useEndRetractZ = true;
        emission.endRetractZ = 10.0f;
        emitGroups({});
        const QList<VERT> moves = EveryMove(*record);
        ASSERT_GE(moves.size(), 6);
        // The first move is at the safe height (nothing cut before).
        EXPECT_EQ(Toolpath::Z(moves.first()), 10.0f);
        EXPECT_EQ(Toolpath::Z(moves.last()), 10.0f);
        // Every corner of the square is visited at the cut level.
        int corners = 0;
        for (const VERT &v : moves) {
            if (Toolpath::Z(v) == -6.0f && Toolpath::Feed(v) == 100.0f)
                ++corners;
        }
        EXPECT_GE(corners, 4);
        for (const VERT &v : moves)
            EXPECT_GE(Toolpath::Z(v), -6.0f);
    }
}

TEST_F(OffsetGroupsTest, DuplicatePointsAndInnermostFeed)
{
    for (float dup : { -1.0f, 0.0004f }) {
        SCOPED_TRACE(dup);
        qDeleteAll(groups);
        PathShape *loop = Polygon(
            { Point2(0, 0), Point2(0.01f, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) });
        loop->SetFlags(ShapeFlag::innermostLoop);
        groups = { GroupOf({ loop }) };
        qDeleteAll(record->paths);
        record->paths.clear();
        emission.dupPointDistSq = dup;
        emission.firstLoopFeedScale = 0.5f;
        emitGroups({});
        int cutting = 0;
        for (const VERT &v : EveryMove(*record)) {
            if (Toolpath::Z(v) == -6.0f && Toolpath::Feed(v) == 50.0f)
                ++cutting;
        }
        // Unfiltered: the start again at cutting feed, the four other
        // corners and the closing point. Filtered: the start (where the
        // plunge ended) and the 0.01 mm step go, the closing point stays.
        EXPECT_EQ(cutting, dup < 0.0f ? 6 : 4);
    }
}

TEST_F(OffsetGroupsTest, RestDescentDropsIntoClearedSpaceNearby)
{
    std::unique_ptr<PathShape> cleared(LoopSquare(0, 0, 10));
    QList<Shape *> clearedList { cleared.get() };
    emission.restDescentAreas = &clearedList;
    Point2 drop;
    ASSERT_TRUE(builder.FindRestDescent(Point2(5, 5), emission, drop));
    EXPECT_EQ(drop.x, 5.0f);
    EXPECT_EQ(drop.y, 5.0f);
    ASSERT_TRUE(builder.FindRestDescent(Point2(30, 5), emission, drop));
    EXPECT_FLOAT_EQ(drop.x, 10.0f);
    EXPECT_FLOAT_EQ(drop.y, 5.0f);
    EXPECT_FALSE(builder.FindRestDescent(Point2(36, 5), emission, drop));
    // The sideways move must stay inside the rest tool's boundary.
    std::unique_ptr<PathShape> narrow(LoopSquare(20, 0, 20));
    QList<Shape *> boundary { narrow.get() };
    emission.restBoundary = &boundary;
    EXPECT_FALSE(builder.FindRestDescent(Point2(30, 5), emission, drop));

    // Emitted: the tool drops at the cleared edge and enters sideways at depth.
    emission.restBoundary = nullptr;
    groups = { GroupOf({ LoopSquare(15, 5, 4) }) };
    emitGroups({});
    const QList<VERT> moves = EveryMove(*record);
    qsizetype firstDeep = 0;
    while (Toolpath::Z(moves.at(firstDeep)) != -6.0f)
        ++firstDeep;
    EXPECT_FLOAT_EQ(moves.at(firstDeep).vx, 10.0f);
    EXPECT_FLOAT_EQ(moves.at(firstDeep + 1).vx, 15.0f);
    EXPECT_EQ(Toolpath::Feed(moves.at(firstDeep + 1)), 100.0f);
}

TEST_F(OffsetGroupsTest, PassesCutGroupsOutsideEveryAreaWithTheFirst)
{
    std::unique_ptr<PathShape> area(LoopSquare(0, 0, 10));
    QList<CutBuilder::OFFSET_PASS> passes(2);
    for (int i = 0; i < 2; ++i) {
        passes[i].areas = { area.get() };
        passes[i].emission = emission;
        passes[i].emission.cutZ = -3.0f * (i + 1);
        passes[i].finalDepth = 3.0f * (i + 1);
        passes[i].groups = { GroupOf({ LoopSquare(100, 100, 5) }) };
    }
    builder.EmitOffsetPasses(record, passes, CutBuilder::AreaByArea);
    EXPECT_EQ(builder.prevRegion, nullptr);
    float deepest = 0.0f;
    int atFirst = 0;
    for (const VERT &v : EveryMove(*record)) {
        deepest = std::min(deepest, Toolpath::Z(v));
        atFirst += Toolpath::Z(v) == -3.0f && Toolpath::Feed(v) == 100.0f;
    }
    EXPECT_EQ(deepest, -6.0f);
    EXPECT_GE(atFirst, 4);
    EXPECT_EQ(record->Settings()->finalDepth, 6.0f);
    CutBuilder::FreeOffsetPasses(passes);
    EXPECT_TRUE(passes.isEmpty());
}

} // namespace

namespace {

TEST_F(OffsetGroupsTest, BuildOffsetGroupsForMakesInsideOutGroupsPerArea)
{
    // Two areas, one with a hole.
    std::unique_ptr<PathShape> first(LoopSquare(0, 0, 20));
    std::unique_ptr<PathShape> hole(LoopSquare(8, 8, 4));
    std::unique_ptr<PathShape> second(LoopSquare(40, 0, 10));
    QList<Shape *> areas { first.get(), hole.get(), second.get() };
    QList<QList<GroupShape *>> out;
    builder.BuildOffsetGroupsFor(record, areas, areas, 0.0, 1.0, true, -1, 0, out);
    ASSERT_EQ(out.size(), 2);
    for (const QList<GroupShape *> &list : std::as_const(out)) {
        ASSERT_FALSE(list.isEmpty());
        for (GroupShape *group : list) {
            const QList<PathShape *> loops = GroupChildren(group);
            ASSERT_FALSE(loops.isEmpty());
            // Inside out: each group ends on its outermost loop.
            EXPECT_TRUE(loops.last()->HasFlag(ShapeFlag::outermostLoop)
                        || !loops.first()->HasFlag(ShapeFlag::outermostLoop));
            for (PathShape *loop : loops) {
                for (const VERT &v : loop->verts) {
                    const bool inFirst = v.vx >= -1e-3f && v.vx <= 20.001f && v.vy >= -1e-3f
                        && v.vy <= 20.001f
                        && !(v.vx > 8.001f && v.vx < 11.999f && v.vy > 8.001f && v.vy < 11.999f);
                    const bool inSecond
                        = v.vx >= 39.999f && v.vx <= 50.001f && v.vy >= -1e-3f && v.vy <= 10.001f;
                    EXPECT_TRUE(inFirst || inSecond) << v.vx << "," << v.vy;
                }
            }
        }
        groups.append(list);
    }
    // The 10 mm square: loops at 0 to 5 mm in, about five of them.
    int loopsInSecond = 0;
    for (GroupShape *group : std::as_const(groups)) {
        for (PathShape *loop : GroupChildren(group))
            loopsInSecond += loop->GetBounds()->x >= 39.0f;
    }
    EXPECT_GE(loopsInSecond, 4);
    EXPECT_LE(loopsInSecond, 6);
    EXPECT_EQ(areas.size(), 3);
}

} // namespace
