#include "core/WorkspaceProperties.h"

#include "ToolEventRecorder.h"

#include <gtest/gtest.h>

#include <vector>

class WorkspacePropertiesFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_workspace.SetDesignViewPanner([this](const Point2 &d) { m_pans.push_back(d); });
    }

    ToolEventRecorder m_recorder;
    WorkspaceProperties m_workspace;
    std::vector<Point2> m_pans;
};

TEST_F(WorkspacePropertiesFixture, SizesFollowTheShownView)
{
    m_workspace.SetWorkpieceSize(Point2(300, 200));
    EXPECT_EQ(m_workspace.CurrentSize(), Point2(300, 200));
    EXPECT_EQ(m_recorder.codes(), std::vector<int> { LE_ZOOM_TO_PAGE });

    m_recorder.clear();
    m_workspace.SetMachineSize(Point2(800, 600));
    EXPECT_EQ(m_workspace.CurrentSize(), Point2(300, 200)) << "workpiece view still shown";
    EXPECT_EQ(m_workspace.MachineSize(), Point2(800, 600));
    EXPECT_EQ(m_recorder.codes(), std::vector<int> { LE_WORKSPACE_CHANGED });

    m_workspace.SetWorkspaceOffset(QPointF(50, 40));
    m_recorder.clear();
    m_workspace.ShowMachineView();
    EXPECT_TRUE(m_workspace.IsMachineViewShown());
    EXPECT_EQ(m_workspace.CurrentSize(), Point2(800, 600));
    EXPECT_EQ(m_workspace.ViewOrigin(), QPointF(50, 40));
    EXPECT_EQ(m_recorder.codes(), std::vector<int> { LE_ZOOM_TO_PAGE });

    m_recorder.clear();
    m_workspace.SetWorkpieceSize(Point2(100, 100));
    EXPECT_EQ(m_workspace.CurrentSize(), Point2(800, 600));
    EXPECT_EQ(m_workspace.WorkpieceSize(), Point2(100, 100));
    m_workspace.SetMachineSize(Point2(900, 700));
    EXPECT_EQ(m_workspace.CurrentSize(), Point2(900, 700));
    EXPECT_EQ(m_recorder.codes(), (std::vector<int> { LE_WORKSPACE_CHANGED, LE_ZOOM_TO_PAGE }));

    m_recorder.clear();
    m_workspace.ShowWorkpieceView();
    EXPECT_FALSE(m_workspace.IsMachineViewShown());
    EXPECT_EQ(m_workspace.CurrentSize(), Point2(100, 100));
    EXPECT_EQ(m_workspace.ViewOrigin(), QPointF(0, 0));
    EXPECT_EQ(m_recorder.codes(), std::vector<int> { LE_ZOOM_TO_PAGE });
    EXPECT_TRUE(m_pans.empty());
}

TEST_F(WorkspacePropertiesFixture, OffsetPansTheMachineViewByWholeMillimetres)
{
    m_workspace.ShowMachineView();
    m_recorder.clear();

    m_workspace.SetWorkspaceOffset(QPointF(10.7, -3.2));
    ASSERT_EQ(m_pans.size(), 1u);
    EXPECT_EQ(m_pans[0], Point2(10, -3));
    EXPECT_EQ(m_workspace.ViewOrigin(), QPointF(10.7, -3.2));
    EXPECT_EQ(m_recorder.codes(), std::vector<int> { LE_WORKSPACE_CHANGED });

    // Equal within the toolkit's fuzzy comparison: nothing happens.
    m_workspace.SetWorkspaceOffset(QPointF(10.7 + 1e-13, -3.2));
    EXPECT_EQ(m_pans.size(), 1u);
    EXPECT_EQ(m_recorder.codes().size(), 1u);

    // Truncation is toward zero for a negative change too.
    m_workspace.SetWorkspaceOffset(QPointF(9.8, -0.5));
    ASSERT_EQ(m_pans.size(), 2u);
    EXPECT_EQ(m_pans[1], Point2(0, 2));
}

TEST_F(WorkspacePropertiesFixture, OffsetInTheWorkpieceViewIsOnlyStored)
{
    m_workspace.SetWorkspaceOffset(QPointF(25, 35));
    EXPECT_EQ(m_workspace.WorkspaceOffset(), QPointF(25, 35));
    EXPECT_EQ(m_workspace.ViewOrigin(), QPointF(0, 0));
    EXPECT_TRUE(m_pans.empty());
    EXPECT_TRUE(m_recorder.received().empty());

    // Without a design view the offset still applies; only the pan is skipped.
    m_workspace.SetDesignViewPanner({});
    m_workspace.ShowMachineView();
    m_workspace.SetWorkspaceOffset(QPointF(30, 35));
    EXPECT_EQ(m_workspace.ViewOrigin(), QPointF(30, 35));
    EXPECT_TRUE(m_pans.empty());
}
