#include "toolpath/PathOutputHelper.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"
#include "toolpath/OP_INFO.h"

#include <gtest/gtest.h>

namespace {

PathShape *PathAt(const OP_INFO &record, int i)
{
    return static_cast<PathShape *>(record.paths.at(i));
}

TEST(PathOutputHelperTest, PathsWithoutPrimitivesAreDropped)
{
    auto record = std::make_shared<OP_INFO>();
    PathOutputHelper out;
    out.SetOperation(record);
    out.NewPath();
    out.SetXY(1.0f, 2.0f);
    out.AppendMove(false);
    out.AppendMove(false); // an exact repeat adds nothing
    EXPECT_EQ(out.path->verts.size(), 1);
    out.EndPath();
    EXPECT_TRUE(record->paths.isEmpty());

    out.NewPath();
    out.AppendMove(false);
    out.AppendMove(true); // forced: a second vertex and a primitive
    out.EndPath();
    ASSERT_EQ(record->paths.size(), 1);
    EXPECT_EQ(PathAt(*record, 0)->verts.size(), 2);
    ASSERT_EQ(PathAt(*record, 0)->prims.size(), 1);
    EXPECT_EQ(PathAt(*record, 0)->prims.at(0).p0, 0);
    EXPECT_EQ(PathAt(*record, 0)->prims.at(0).p1, 1);
}

TEST(PathOutputHelperTest, ReplaceLastVertTouchesOnlyTheLastVertex)
{
    auto record = std::make_shared<OP_INFO>();
    {
        PathOutputHelper idle;
        idle.SetOperation(record);
        idle.ReplaceLastVert(); // no path: nothing happens
    }
    EXPECT_TRUE(record->paths.isEmpty()); // destroyed right away: nothing added

    PathOutputHelper out;
    out.SetOperation(record);
    out.NewPath();
    out.ReplaceLastVert(); // a path without vertices stays empty
    EXPECT_TRUE(out.path->verts.isEmpty());
    out.SetXY(1.0f, 2.0f);
    out.AppendMove(false);
    out.SetXY(3.0f, 4.0f);
    out.SetZ(-1.0f);
    out.AppendMove(false);
    out.SetXY(5.0f, 6.0f);
    out.SetZ(-2.0f);
    out.SetFeed(7.0f);
    out.ReplaceLastVert();
    ASSERT_EQ(out.path->verts.size(), 2);
    ASSERT_EQ(out.path->prims.size(), 1);
    EXPECT_EQ(out.path->verts.at(0).Pos(), Point2(1.0f, 2.0f));
    const VERT &last = out.path->verts.at(1);
    EXPECT_EQ(last.Pos(), Point2(5.0f, 6.0f));
    EXPECT_EQ(Toolpath::Z(last), -2.0f);
    EXPECT_EQ(Toolpath::Feed(last), 7.0f);
}

TEST(PathOutputHelperTest, RapidAfterCutAddsAVertexAndFieldsLandInTheirSlots)
{
    auto record = std::make_shared<OP_INFO>();
    {
        PathOutputHelper out;
        out.SetOperation(record);
        out.NewPath();
        out.SetXY(5.0f, 6.0f);
        out.SetZ(-2.0f);
        out.SetSpindle(12000.0f);
        out.SetFeed(30.0f);
        out.AppendMove(false);
        EXPECT_TRUE(out.SameXYZ());
        out.AppendRapid(); // only the feed differs, still a new vertex
        out.SetXY(8.0f, 10.0f);
        EXPECT_FALSE(out.SameXY(24.0f));
        EXPECT_TRUE(out.SameXY(25.0f));
        EXPECT_FALSE(out.SameXY(0.0f));
    } // the destructor ends the path
    ASSERT_EQ(record->paths.size(), 1);
    const PathShape *path = PathAt(*record, 0);
    ASSERT_EQ(path->verts.size(), 2);
    EXPECT_EQ(Toolpath::Z(path->verts.at(0)), -2.0f);
    EXPECT_EQ(Toolpath::Spindle(path->verts.at(0)), 12000.0f);
    EXPECT_EQ(Toolpath::Feed(path->verts.at(0)), 30.0f);
    EXPECT_EQ(Toolpath::Feed(path->verts.at(1)), 0.0f);
    EXPECT_EQ(path->verts.at(1).c1y, 0.0f);
    EXPECT_EQ(path->verts.at(1).sm, 0);
}

TEST(PathOutputHelperTest, FirstSafeMoveGoesInFrontOnlyWhenThereArePaths)
{
    CNCProjectSetup setup;
    setup.safeZ = 15.0f;
    setup.UpdateComputedValues();
    auto record = std::make_shared<OP_INFO>();
    CutBuilder::PrependFirstSafeZ(setup, record);
    EXPECT_TRUE(record->paths.isEmpty());

    PathOutputHelper out;
    out.SetOperation(record);
    for (int i = 0; i < 3; ++i) {
        out.NewPath();
        out.SetXY(float(i), 0.0f);
        out.AppendMove(false);
        out.SetXY(float(i), 1.0f);
        out.AppendMove(false);
    }
    out.EndPath();
    CutBuilder::PrependFirstSafeZ(setup, record);
    ASSERT_EQ(record->paths.size(), 4);
    const PathShape *first = PathAt(*record, 0);
    ASSERT_EQ(first->verts.size(), 2);
    EXPECT_EQ(first->prims.size(), 1);
    EXPECT_EQ(first->verts.at(0).vx, ToolpathNoXY);
    EXPECT_EQ(Toolpath::Z(first->verts.at(1)), setup.safeHeightZ);
    EXPECT_EQ(Toolpath::Feed(first->verts.at(1)), 0.0f);
}

} // namespace
