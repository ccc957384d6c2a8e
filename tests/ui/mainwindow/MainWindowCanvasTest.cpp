#include "ui/mainwindow/MainWindow.h"

#include "PureProtocol.h"
#include "TestSupport.h"

#include "core/Engine.h"
#include "ui/mainwindow/EditWindow.h"

#include <QAction>
#include <QDockWidget>

#include <memory>

namespace {

// A protocol with every special mode, each switchable by the test.
class ModesProtocol : public OstraneTest::PureProtocol {
public:
    bool SupportsSplitMarking() override { return true; }
    bool SupportsCylinderCorrection() override { return true; }
    bool GetRotaryEnabled(bool &on) override
    {
        ++rotaryQueries;
        on = rotary;
        return true;
    }
    bool SetRotaryEnabled(bool on) override
    {
        rotary = on;
        return true;
    }
    bool GetSplitMarkingEnabled(bool &on) override
    {
        on = split;
        return true;
    }
    bool SetSplitMarkingEnabled(bool on) override
    {
        split = on;
        return true;
    }
    bool GetCylinderCorrectionEnabled(bool &on) const override
    {
        on = cylinder;
        return true;
    }
    bool SetCylinderCorrectionEnabled(bool on) override
    {
        cylinder = on;
        return true;
    }
    bool rotary = false;
    bool split = false;
    bool cylinder = false;
    int rotaryQueries = 0;
};

class MainWindowCanvasTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
    }
    void TearDown() override
    {
        // The tests' protocols are their own: the window must not release them.
        ENG.protocol = nullptr;
        window.reset();
        TempFolderTest::TearDown();
    }
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowCanvasTest, SidePanelsHideAndComeBackInTheirSizes)
{
    window = std::make_unique<MainWindow>();
    window->resize(1400, 900);
    window->show();
    QList<QDockWidget *> showing;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        if (dock->isVisible() && !dock->visibleRegion().isEmpty())
            showing.append(dock);
    }
    ASSERT_FALSE(showing.isEmpty());
    QList<QSize> sizes;
    for (QDockWidget *dock : showing)
        sizes.append(dock->size());

    action("actionToggle_Side_Panels")->trigger();
    EXPECT_TRUE(window->SidePanelsHidden());
    for (QDockWidget *dock : showing)
        EXPECT_FALSE(dock->isVisible()) << dock->objectName().toStdString();
    // A second hide finds nothing to hide and keeps what the first one took.
    window->SetSidePanelVisibility(false);

    action("actionToggle_Side_Panels")->trigger();
    EXPECT_FALSE(window->SidePanelsHidden());
    QCoreApplication::processEvents();
    for (int i = 0; i < showing.size(); ++i) {
        SCOPED_TRACE(showing[i]->objectName().toStdString());
        EXPECT_TRUE(showing[i]->isVisible());
        EXPECT_NEAR(showing[i]->width(), sizes[i].width(), 2);
    }
}

TEST_F(MainWindowCanvasTest, SpecialModesLineNamesTheModesInForce)
{
    window = std::make_unique<MainWindow>();
    window->SetupSpecialModes();
    EXPECT_EQ(window->SpecialModesText(), QString());

    ModesProtocol protocol;
    ENG.protocol = &protocol;
    protocol.rotary = true;
    protocol.cylinder = true;
    window->SetupSpecialModes();
    EXPECT_EQ(window->SpecialModesText(),
              QStringLiteral("Enabled Mode(s): Rotary, Cylinder Correction"));

    action("actionAlign_Output_to_Targets")->setChecked(true);
    protocol.split = true;
    window->SetupSpecialModes();
    EXPECT_EQ(window->SpecialModesText(),
              QStringLiteral(
                  "Enabled Mode(s): Rotary, Split Marking, Cylinder Correction, Print and Cut"));

    // Print and cut going off takes split marking, cylinder correction and
    // the alignment with it; coming on, it switches the others off.
    window->HandleSpecialModeExclusivity(0);
    window->SetupSpecialModes();
    EXPECT_EQ(window->SpecialModesText(), QStringLiteral("Enabled Mode(s): Rotary"));
    EXPECT_FALSE(action("actionAlign_Output_to_Targets")->isChecked());
    window->HandleSpecialModeExclusivity(1);
    EXPECT_FALSE(protocol.rotary);
}

TEST_F(MainWindowCanvasTest, ModeActionsChooseTheCanvasTool)
{
    window = std::make_unique<MainWindow>();
    EXPECT_EQ(window->EditMode(), EditTool_Select);
    action("actionPan_Drag_View")->trigger();
    EXPECT_EQ(window->Canvas()->EditToolCode(), EditTool_ViewDrag);
    EXPECT_STREQ(window->Canvas()->Tool()->GetToolId(), "ViewDrag");
    action("actionPathTree_Debug")->trigger();
    EXPECT_STREQ(window->Canvas()->Tool()->GetToolId(), "PathTree");
    action("actionEditNodes")->trigger();
    EXPECT_EQ(window->EditMode(), EditTool_EditNodes);

    action("actionDebug_Drawing")->setCheckable(true);
    action("actionDebug_Drawing")->trigger();
    EXPECT_TRUE(EditWindow::s_debugDrawing);
    action("actionDebug_Drawing")->trigger();
    EXPECT_FALSE(EditWindow::s_debugDrawing);
    EXPECT_FALSE(action("actionDebug_BoundingBox")->isVisible());
}

} // namespace
