#include "ui/mainwindow/MainWindow.h"

#include "ShapeTestKit.h"
#include "TestSupport.h"
#include "document/Core_Checks.h"
#include "shapes/ShapeTypes.h"

#include <QAction>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class MainWindowActionStateTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        m_window->ReplaceSelection({});
        m_window.reset();
        m_shapes.clear();
        TempFolderTest::TearDown();
    }

    Shape *closedShape(float x)
    {
        m_shapes.push_back(ShapeTestKit::RectPath(x, 0, 10, 10));
        return m_shapes.back().get();
    }
    Shape *openLine(float x)
    {
        m_shapes.push_back(ShapeTestKit::LinePath(Point2(x, 0), Point2(x + 10, 5)));
        return m_shapes.back().get();
    }
    void select(const QList<Shape *> &shapes)
    {
        m_window->ReplaceSelection(shapes);
        m_window->UpdateActionsStatus();
    }
    bool enabled(const char *name) const
    {
        auto *action = m_window->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action && action->isEnabled();
    }

    std::unique_ptr<MainWindow> m_window;
    std::vector<std::unique_ptr<PathShape>> m_shapes;
};

TEST_F(MainWindowActionStateTest, NothingSelectedKeepsOnlyTheSelectionFreeCommands)
{
    select({});
    for (const char *name : { "actionCopy", "actionCut", "actionDelete", "actionDuplicate",
                              "actionGroup", "actionAlign_Left", "actionFlip_Horizontal",
                              "actionUnion", "actionOffset", "actionLock_Selected_Shapes" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(enabled(name));
    }
    EXPECT_TRUE(enabled("actionFrame_Selection"));
    EXPECT_TRUE(enabled("actionUndo_History"));
}

TEST_F(MainWindowActionStateTest, BooleansTakeExactlyTwoClosedShapes)
{
    struct Case {
        const char *name;
        int closed;
        int open;
        bool booleans;
    };
    const Case cases[] = {
        { "one closed", 1, 0, false },
        { "two closed", 2, 0, true },
        { "three closed", 3, 0, false },
        { "a closed and an open one", 1, 1, false },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Shape *> shapes;
        for (int i = 0; i < c.closed; ++i)
            shapes << closedShape(20.0f * float(i));
        for (int i = 0; i < c.open; ++i)
            shapes << openLine(100.0f + 20.0f * float(i));
        select(shapes);
        for (const char *name :
             { "actionBoolean_Tools", "actionUnion", "actionSubtract", "actionIntersection" })
            EXPECT_EQ(enabled(name), c.booleans) << name;
        EXPECT_TRUE(enabled("actionCopy"));
        EXPECT_EQ(enabled("actionGroup"), shapes.size() >= 2);
        EXPECT_EQ(enabled("actionClose_Path"), c.open > 0);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST_F(MainWindowActionStateTest, ALockedShapeCopiesButNeitherMovesNorLocksAgain)
{
    Shape *shape = closedShape(0);
    shape->flags |= ShapeFlag::locked;
    select({ shape });
    EXPECT_TRUE(enabled("actionCopy"));
    EXPECT_FALSE(enabled("actionLock_Selected_Shapes"));
    EXPECT_TRUE(enabled("actionUnlock_Selected_Shapes"));
    EXPECT_FALSE(enabled("actionFlip_Horizontal"));
    EXPECT_FALSE(enabled("actionMove_to_Page_Center"));
}

TEST_F(MainWindowActionStateTest, ControlModeDisablesEditingButNotCopying)
{
    const QList<Shape *> shapes { closedShape(0), closedShape(20) };
    m_window->SetUIToControlOrEdit(true);
    select(shapes);
    EXPECT_TRUE(enabled("actionCopy"));
    EXPECT_FALSE(enabled("actionDelete"));
    EXPECT_FALSE(enabled("actionUnion"));
    EXPECT_TRUE(enabled("actionLock_Selected_Shapes"));
    m_window->SetUIToControlOrEdit(false);
    m_window->UpdateActionsStatus();
    EXPECT_TRUE(enabled("actionDelete"));
    EXPECT_TRUE(enabled("actionUnion"));
}

TEST_F(MainWindowActionStateTest, NodeCountsDecideAlignAndDistribute)
{
    const QList<Shape *> shapes { closedShape(0) };
    struct Case {
        int nodes;
        bool align;
        bool distribute;
    };
    const Case cases[] = { { 1, false, false }, { 2, true, false }, { 3, true, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nodes);
        Core_Checks::SetArrangeableNodeCount(c.nodes);
        select(shapes);
        EXPECT_EQ(enabled("actionAlign_Left"), c.align);
        EXPECT_EQ(enabled("actionDistribute_Vertically"), c.distribute);
        EXPECT_FALSE(enabled("actionAlign_Centers"));
    }
    Core_Checks::SetArrangeableNodeCount(0);
}

} // namespace
