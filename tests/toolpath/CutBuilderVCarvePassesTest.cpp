#include "ToolpathTestKit.h"

#include "geometry/MedialOffsetter.h"
#include "shapes/GroupShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace ToolpathTestKit;

// A 90° V-bit carve whose V offset equals the depth, on a record with the
// stock top at 0, a 1 mm start depth and a 0.6 mm plunge clearance.
class CutBuilderVCarvePassesTest : public testing::Test {
protected:
    void SetUp() override
    {
        MakeVBit(m_carve.tool, 90.0f, 12.0f);
        m_carve.stepOver = 1.0f;
        m_carve.finishStepOver = 0.25f;
        m_carve.startDepth = 1.0f;
        m_record = makeRecord(&m_carve);
    }

    void TearDown() override { CutBuilder::FreeOffsetPasses(m_passes); }

    static std::shared_ptr<OP_INFO> makeRecord(Cut_Cnc *op)
    {
        auto record = std::make_shared<OP_INFO>();
        record->op = op;
        record->opType = op->GetCutType();
        record->stockTopZ = 0.0f;
        record->plungeClearance = 0.6f;
        record->retractZ = 3.0f;
        record->safeZ = 10.0f;
        return record;
    }

    // A medial axis over a w × h rectangle.
    MedialOffsetter &area(float w, float h, float y = 0.0f)
    {
        m_paths.emplace_back(Rect(0, y, w, h));
        m_offsetters.push_back(std::make_unique<MedialOffsetter>());
        QList<PathShape *> paths { m_paths.back().get() };
        EXPECT_GT(m_offsetters.back()->Init(paths), 0);
        return *m_offsetters.back();
    }

    bool build(MedialOffsetter &offsetter, double maxOffset, double passDepth, bool clearLinked,
               double extraOffset = 0.0, const std::shared_ptr<OP_INFO> &record = nullptr)
    {
        bool produced = true;
        m_builder.BuildVCarveOffsetPasses(record ? record : m_record, &m_carve, offsetter,
                                          maxOffset, extraOffset, passDepth, 0.0f, clearLinked,
                                          produced, -1, 0, m_passes);
        return produced;
    }

    static double AreaOf(const QList<Shape *> &shapes)
    {
        double area = 0.0;
        for (Shape *shape : shapes)
            area += std::fabs(shape->GetPath()->ComputeArea());
        return area;
    }

    static QList<Shape *> GroupChildren(const CutBuilder::OFFSET_PASS &pass)
    {
        QList<Shape *> children;
        for (GroupShape *group : pass.groups)
            children.append(group->GetAllChildren());
        return children;
    }

    CutBuilder m_builder;
    Cut_VCarve m_carve;
    std::shared_ptr<OP_INFO> m_record;
    std::vector<std::unique_ptr<PathShape>> m_paths;
    std::vector<std::unique_ptr<MedialOffsetter>> m_offsetters;
    QList<CutBuilder::OFFSET_PASS> m_passes;
};

TEST_F(CutBuilderVCarvePassesTest, EachPassTracesTheContourTheToolReachesAtItsDepth)
{
    // 9 mm wide: the contours at 1 to 4 mm exist, the one at 5 mm does not.
    EXPECT_TRUE(build(area(40, 9), 0.0, 1.0, false));
    ASSERT_EQ(m_passes.size(), 4);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const CutBuilder::OFFSET_PASS &pass = m_passes.at(k - 1);
        const CutBuilder::OFFSET_EMIT &e = pass.emission;
        EXPECT_NEAR(AreaOf(pass.areas), (40.0 - 2 * k) * (9.0 - 2 * k), 0.05);
        EXPECT_FLOAT_EQ(e.cutZ, -1.0f - k);
        EXPECT_FLOAT_EQ(e.rampTopZ, -1.0f - (k - 1));
        EXPECT_FLOAT_EQ(e.linkBaseZ, e.rampTopZ);
        // The first pass drops from above the stock, later ones into the cut.
        EXPECT_FLOAT_EQ(e.rapidZ, k == 1 ? 0.6f : -0.4f);
        EXPECT_FLOAT_EQ(pass.finalDepth, 1.0f + k);
        EXPECT_DOUBLE_EQ(e.maxDirectLink, 1.5);
        // A 90° bit leaves a 0.5 mm ridge between loops 1 mm apart.
        EXPECT_NEAR(e.linkLift, 0.5f, 1e-4f);
        EXPECT_TRUE(e.retractAtEnd);
        // The contour is cut with the loops inside it, which clear the rest
        // (the last contour is too narrow for a loop inside).
        const QList<Shape *> children = GroupChildren(pass);
        for (Shape *outline : pass.areas)
            EXPECT_TRUE(children.contains(outline));
        if (k < 4)
            EXPECT_GT(children.size(), pass.areas.size());
        EXPECT_TRUE(pass.ownedShapes.isEmpty());
    }
}

TEST_F(CutBuilderVCarvePassesTest, AFlatBottomEndsThePassesAtItsOffset)
{
    m_carve.useFinishStepover = true;
    EXPECT_TRUE(build(area(40, 9), 2.5, 1.0, false));
    ASSERT_EQ(m_passes.size(), 3);
    const CutBuilder::OFFSET_PASS &last = m_passes.last();
    EXPECT_NEAR(AreaOf(last.areas), 35.0 * 4.0, 0.05);
    EXPECT_FLOAT_EQ(last.emission.cutZ, -4.0f);
    EXPECT_DOUBLE_EQ(last.emission.maxDirectLink, 1.5 * 0.25);
    // The finishing walk cuts the flat-bottom outline: the pass owns it but
    // does not cut it.
    EXPECT_EQ(last.ownedShapes, last.areas);
    for (Shape *outline : last.areas)
        EXPECT_FALSE(GroupChildren(last).contains(outline));
    EXPECT_FALSE(last.groups.isEmpty());

    // A first pass already past the flat bottom gives exactly that one pass.
    CutBuilder::FreeOffsetPasses(m_passes);
    EXPECT_TRUE(build(area(40, 9), 0.5, 1.0, false));
    ASSERT_EQ(m_passes.size(), 1);
    EXPECT_NEAR(AreaOf(m_passes.first().areas), 39.0 * 8.0, 0.05);
}

TEST_F(CutBuilderVCarvePassesTest, ZeroPassDepthMakesOnePassAtTheSurface)
{
    EXPECT_TRUE(build(area(40, 9), 0.0, 0.0, false));
    ASSERT_EQ(m_passes.size(), 1);
    EXPECT_NEAR(AreaOf(m_passes.first().areas), 360.0, 0.05);
    EXPECT_FLOAT_EQ(m_passes.first().emission.cutZ, -1.0f);
}

TEST_F(CutBuilderVCarvePassesTest, ALinkedClearingLeavesOnlyTheContours)
{
    EXPECT_TRUE(build(area(40, 9), 2.5, 1.0, true));
    ASSERT_EQ(m_passes.size(), 3);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(GroupChildren(m_passes.at(k)), m_passes.at(k).areas);
        EXPECT_FLOAT_EQ(m_passes.at(k).emission.linkLift, 0.0f);
    }
    EXPECT_TRUE(m_passes.last().groups.isEmpty());
}

TEST_F(CutBuilderVCarvePassesTest, AreasOfDifferentDepthsShareTheLevelRecords)
{
    EXPECT_TRUE(build(area(40, 9), 0.0, 1.0, false));
    EXPECT_TRUE(build(area(40, 3, 20), 0.0, 1.0, false));
    ASSERT_EQ(m_passes.size(), 4);
    EXPECT_EQ(m_passes.at(0).areas.size(), 2);
    EXPECT_NEAR(AreaOf(m_passes.at(0).areas), 38.0 * 7.0 + 38.0 * 1.0, 0.05);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(m_passes.at(k).areas.size(), 1);
    // Nothing is left inside an area narrower than the first contour.
    EXPECT_FALSE(build(area(40, 1.5f, 40), 0.0, 1.0, false));
}

TEST_F(CutBuilderVCarvePassesTest, TheClearingToolRunsItsRadiusInsideTheContours)
{
    Cut_VCarveClear clear;
    clear.tool.type = cncToolDef::EndMill;
    clear.tool.diameterMm = 2.0f;
    clear.stepOver = 0.8f;
    const auto record = makeRecord(&clear);
    EXPECT_TRUE(build(area(40, 9), 0.0, 1.0, false, 1.0, record));
    ASSERT_EQ(m_passes.size(), 3);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const CutBuilder::OFFSET_PASS &pass = m_passes.at(k - 1);
        EXPECT_NEAR(AreaOf(pass.areas), (40.0 - 2 * (k + 1)) * (9.0 - 2 * (k + 1)), 0.05);
        EXPECT_DOUBLE_EQ(pass.emission.maxDirectLink, 25.0);
        EXPECT_FLOAT_EQ(pass.emission.linkLift, 0.0f);
        EXPECT_FLOAT_EQ(pass.emission.cutZ, -float(k));
    }
}

} // namespace
