// Tour steps of the machine panels: the Move dock in the main window,
// connected to the scripted controller, on its Jog, Go To and Override
// pages, then the work-origin editor and the saved-positions editor.

#include "ui/mainwindow/MainWindow.h"

#include "MachineControlRig.h"
#include "ScreensFolder.h"

#include "ui/control/CNCControlDock.h"
#include "ui/control/CNCControlWidget.h"
#include "ui/control/CNCPositionWidget.h"
#include "ui/control/CNCZeroWidget.h"

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

QString shotPath(const QString &name)
{
    return OstraneTest::ScreensFolder(QStringLiteral("tour")) + QLatin1Char('/') + name;
}

class TourMachinePanelsTest : public OstraneTest::MachineControlRig {
protected:
    void SetUp() override
    {
        MachineControlRig::SetUp();
        if (HasFatalFailure())
            return;
        rig().device.UserCoords = { { QStringLiteral("Vise corner"), 10, 20, -3, true, true },
                                    { QStringLiteral("Park"), 250, 150, 0, false, false } };
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_window = std::make_unique<MainWindow>();
        PublishRig();
        m_dock = new CNCControlDock(m_window.get());
        m_window->addDockWidget(Qt::RightDockWidgetArea, m_dock);
        CNCControlWidget *panel = m_dock->widget();
        panel->SetupControl();
        panel->setCurrentDevice(&rig().device);
        panel->ConfigureUnits();
        panel->UpdateToolSettings(nullptr);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        fake().ReportOffset("2.000,2.000,0.000");
        fake().ReportPosition("10.000,20.000,-5.000");
        ASSERT_TRUE(waitForMachineX(10));
        panel->refreshPositionDisplays();
    }

    void TearDown() override
    {
        WithdrawRig();
        m_window.reset();
        MachineControlRig::TearDown();
    }

    void shoot(QWidget *widget, const QString &name)
    {
        const QString file = shotPath(name);
        EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
    }

    std::unique_ptr<MainWindow> m_window;
    CNCControlDock *m_dock = nullptr; // owned by the window
};

TEST_F(TourMachinePanelsTest, MoveDockPagesAndEditors)
{
    CNCControlWidget *panel = m_dock->widget();
    const struct {
        int tab;
        const char *name;
    } pages[] = { { panel->jogTab(), "40-move-dock-jog.png" },
                  { panel->goToTab(), "41-move-dock-go-to.png" },
                  { panel->overrideTab(), "42-move-dock-override.png" } };
    for (const auto &page : pages) {
        panel->tabs()->setCurrentIndex(page.tab);
        QCoreApplication::processEvents();
        shoot(m_window.get(), QString::fromLatin1(page.name));
    }

    bool originShown = false;
    m_responder.AnswerDialog(QStringLiteral("Workpiece Origin"), [&](QDialog &dialog) {
        originShown = true;
        shoot(&dialog, QStringLiteral("43-work-origin-editor.png"));
    });
    QTest::mouseClick(panel->zeroWidget()->edit(), Qt::LeftButton);
    EXPECT_TRUE(originShown);

    bool savedShown = false;
    m_responder.AnswerDialog(QStringLiteral("Saved Positions"), [&](QDialog &dialog) {
        savedShown = true;
        shoot(&dialog, QStringLiteral("44-saved-positions-editor.png"));
    });
    panel->tabs()->setCurrentIndex(panel->goToTab());
    QTest::mouseClick(panel->positionWidget()->manage(), Qt::LeftButton);
    EXPECT_TRUE(savedShown);
}

} // namespace
