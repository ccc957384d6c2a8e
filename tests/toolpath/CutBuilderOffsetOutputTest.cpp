#include "toolpath/CutBuilder.h"

#include "ToolpathTestKit.h"

#include "core/ProgressReporter.h"
#include "operations/Cut_Profile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ToolpathTestKit;

// A record of an operation starting 1 below a stock top at 0; the areas
// are cleared 2 deeper, at Z -3.
class CutBuilderOffsetOutputTest : public testing::Test {
protected:
    void SetUp() override
    {
        op = std::make_unique<Cut_Profile>();
        op->startDepth = 1.0f;
        op->finalDepth = 3.0f;
        op->tool.diameterMm = 2.0f;
        op->feedRate = 20.0f;
        op->plungeRate = 5.0f;
        record = std::make_shared<OP_INFO>();
        record->op = op.get();
        record->stockTopZ = 0.0f;
        record->safeZ = 10.0f;
        record->retractZ = 3.0f;
        record->plungeClearance = 0.5f;
    }

    std::unique_ptr<Cut_Profile> op;
    std::shared_ptr<OP_INFO> record;
    CutBuilder builder;
};

TEST_F(CutBuilderOffsetOutputTest, ClearsTheAreasAtTheirDepthAndFreesTheGroups)
{
    std::unique_ptr<PathShape> area(Rect(0, 0, 20, 20));
    QList<Shape *> areas { area.get() };
    QList<Shape *> boundary { area.get() };
    const int shapesBefore = g_ShapeCount;
    builder.OutputOffsetPathsFor(record, areas, boundary, 0.0, 2.0, 1.0, 2.0, false, -1, 0);
    ASSERT_FALSE(record->paths.isEmpty());
    // Only the toolpaths are left of what the call made.
    EXPECT_EQ(g_ShapeCount - int(record->paths.size()), shapesBefore);
    float lowest = 0.0f;
    int cutting = 0;
    for (const VERT &v : Moves(*record)) {
        if (Toolpath::Feed(v) <= 0.0f || !Toolpath::HasXY(v))
            continue;
        lowest = std::min(lowest, Toolpath::Z(v));
        EXPECT_GE(Toolpath::Z(v), -3.0f - 1e-4f);
        EXPECT_GE(v.vx, -1e-3f);
        EXPECT_LE(v.vx, 20.0f + 1e-3f);
        EXPECT_GE(v.vy, -1e-3f);
        EXPECT_LE(v.vy, 20.0f + 1e-3f);
        ++cutting;
    }
    EXPECT_GT(cutting, 8);
    EXPECT_NEAR(lowest, -3.0f, 1e-4f);
}

TEST_F(CutBuilderOffsetOutputTest, NothingForNoAreasOrACancel)
{
    const int shapesBefore = g_ShapeCount;
    QList<Shape *> none;
    builder.OutputOffsetPathsFor(record, none, none, 0.0, 2.0, 1.0, 2.0, false, -1, 0);
    EXPECT_TRUE(record->paths.isEmpty());

    // A cancel (seen with progress reporting) leaves the record without
    // these offsets; the groups are freed all the same.
    std::unique_ptr<PathShape> area(Rect(0, 0, 20, 20));
    QList<Shape *> areas { area.get() };
    ProgressState state;
    state.Cancel();
    builder.progress = &state;
    builder.OutputOffsetPathsFor(record, areas, areas, 0.0, 2.0, 1.0, 2.0, false, 0, 100);
    builder.progress = nullptr;
    EXPECT_TRUE(record->paths.isEmpty());
    EXPECT_EQ(g_ShapeCount, shapesBefore + 1);
}

} // namespace
