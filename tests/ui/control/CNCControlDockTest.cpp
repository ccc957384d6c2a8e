#include "ui/control/CNCControlDock.h"

#include "MachineControlRig.h"
#include "ToolEventRecorder.h"

#include "ui/control/CNCControlWidget.h"
#include "ui/control/CNCJogWidget.h"
#include "ui/control/CNCPositionWidget.h"
#include "ui/control/CNCZeroWidget.h"
#include "ui/control/PositionDisplayWidget.h"
#include "ui/control/SpeedOverrideWidget.h"
#include "ui/control/StoredCoordinatesEditor.h"
#include "ui/widgets/EasyFloatWidget.h"
#include "ui/widgets/QNumEntry.h"
#include "ui/kit/Core_Style.h"
#include "ui/kit/Toasts.h"
#include "core/Core_Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "ui/kit/QDragTreeWidget.h"

using OstraneTest::FakeGrbl;
using OstraneTest::MachineControlRig;
using OstraneTest::waitUntil;

namespace {

class MoveDockTest : public MachineControlRig {
protected:
    void SetUp() override
    {
        MachineControlRig::SetUp();
        if (HasFatalFailure())
            return;
        rig().protocol->hasCoolant = true;
        rig().protocol->hasVacuum = true;
        rig().protocol->UpdateGCodeBlocks(QStringLiteral("coolant_off"), QStringLiteral("M9"));
        rig().protocol->UpdateGCodeBlocks(QStringLiteral("vacuum_off"), QStringLiteral("M11"));
        m_dock = std::make_unique<CNCControlDock>();
        panel()->SetupControl();
        selectDevice();
        m_dock->show();
        fake().Arm();
    }

    void TearDown() override
    {
        m_dock.reset();
        MachineControlRig::TearDown();
    }

    // What the main window does when the device is selected.
    void selectDevice()
    {
        panel()->setCurrentDevice(&rig().device);
        panel()->ConfigureUnits();
        panel()->setCurrentDevice(&rig().device);
        panel()->UpdateToolSettings(nullptr);
    }

    CNCControlWidget *panel() const { return m_dock->widget(); }
    CNCJogWidget *jog() const { return panel()->jogWidget(); }

    std::unique_ptr<CNCControlDock> m_dock;
};

TEST_F(MoveDockTest, DockIsTheMoveDock)
{
    EXPECT_EQ(m_dock->objectName(), QStringLiteral("Move"));
    EXPECT_EQ(m_dock->windowTitle(), QStringLiteral("Move"));
    const QTabWidget *tabs = panel()->tabs();
    EXPECT_EQ(tabs->tabText(panel()->jogTab()), QStringLiteral("Jog"));
    EXPECT_EQ(tabs->tabText(panel()->goToTab()), QStringLiteral("Go To"));
    EXPECT_EQ(tabs->tabText(panel()->overrideTab()), QStringLiteral("Override"));
    EXPECT_EQ(jog()->xPos()->toolTip(),
              QStringLiteral("Jog X+(Ctrl: 20%, Shift: 500%, Ctrl+Shift: 10%, Alt: 2%)"));
    EXPECT_TRUE(jog()->fast()->isHidden());
}

TEST_F(MoveDockTest, JogButtonsPutTheJogLineOnTheWire)
{
    ASSERT_FLOAT_EQ(jog()->xyDistance()->value(), 10.0f);
    ASSERT_FLOAT_EQ(panel()->xySpeedField()->value(), 20.0f);
    QTest::mouseClick(jog()->xPos(), Qt::LeftButton);
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G91G21  X10 Y0 F1200" }));

    fake().Arm();
    rig().device.MirrorY = true;
    QTest::mouseClick(jog()->yNeg(), Qt::LeftButton);
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G91G21  X0 Y10 F1200" }));
    rig().device.MirrorY = false;

    // The distance field writes the jog settings: the next step is 0.5 mm.
    fake().Arm();
    hold(Qt::ShiftModifier);
    jog()->xyDistance()->spinBox()->setValue(0.5);
    QTest::mouseClick(jog()->zNeg(), Qt::LeftButton);
    QTest::mouseClick(jog()->xNeg(), Qt::LeftButton);
    EXPECT_EQ(linesAfterIdle(),
              QList<QByteArray>({ "$J=G91G21  Z-5 F300", "$J=G91G21  X-2.5 Y0 F1200" }));
}

TEST_F(MoveDockTest, ContinuousFollowsTheDeviceAndTheJogMode)
{
    EXPECT_TRUE(jog()->continuous()->isVisibleTo(jog()));
    jog()->continuous()->click();
    ASSERT_TRUE(Globs::Tool()->settings()->getContinuousJog());
    // The main window answers the settings change by refreshing the panels.
    Globs::Tool()->UpdateToolSettings(Globs::MachineControl());
    EXPECT_FALSE(jog()->xNegYPos()->isEnabled()) << "no diagonals while continuous";
    EXPECT_FALSE(jog()->xyDistance()->isEnabled());
    EXPECT_TRUE(jog()->xPos()->isEnabled());
    EXPECT_TRUE(jog()->zPos()->isEnabled());

    QTest::mousePress(jog()->xPos(), Qt::LeftButton);
    QTest::mouseRelease(jog()->xPos(), Qt::LeftButton);
    EXPECT_TRUE(fake().waitFor([&] { return fake().realtimeBytes().contains('\x85'); }));
    const QByteArray realtime = fake().realtimeBytes();
    EXPECT_GT(realtime.indexOf('?', realtime.indexOf('\x85')), 0) << "then a query";
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G21 G53G90 X299 F1200" }));

    // Without continuous Z the Z buttons rest while continuous is on.
    rig().protocol->continuousJogZ = false;
    Globs::Tool()->UpdateToolSettings(nullptr);
    EXPECT_FALSE(jog()->zPos()->isEnabled());
    EXPECT_TRUE(jog()->xNeg()->isEnabled());

    rig().device.Set(QLatin1StringView("EnableGrblJCommand"), false);
    selectDevice();
    EXPECT_FALSE(jog()->continuous()->isVisibleTo(jog()));
    EXPECT_TRUE(jog()->xNegYPos()->isEnabled()) << "every direction steps again";
    EXPECT_TRUE(jog()->xyDistance()->isEnabled());
}

TEST_F(MoveDockTest, ButtonsFollowTheMachine)
{
    // Without a device only the continuous box goes; the pages are disabled.
    panel()->setCurrentDevice(nullptr);
    EXPECT_FALSE(jog()->isEnabled());
    EXPECT_FALSE(panel()->overridePage()->isEnabled());
    EXPECT_TRUE(panel()->probing()->isEnabled());
    EXPECT_FALSE(jog()->continuous()->isVisibleTo(jog()));
    selectDevice();
    EXPECT_TRUE(jog()->isEnabled());
    EXPECT_TRUE(panel()->zeroWidget()->zeroZ()->isEnabled());
    EXPECT_TRUE(panel()->zeroWidget()->edit()->isEnabled());
}

TEST_F(MoveDockTest, StopGoesToTheJobPanelFirst)
{
    int asked = 0;
    CNCJogWidget::SetExternalStopHandler([&] {
        ++asked;
        return true;
    });
    QTest::mouseClick(jog()->stop(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    CNCJogWidget::SetExternalStopHandler(nullptr);
    EXPECT_TRUE(linesAfterIdle().isEmpty());
    EXPECT_FALSE(fake().realtimeBytes().contains('\x18')) << "the job panel had it";
}

TEST_F(MoveDockTest, FastJogRestsTheSpeedFields)
{
    Globs::Tool()->settings()->setJogFast(true, nullptr);
    Globs::Tool()->settings()->setXYSpeed(30, nullptr);
    panel()->UpdateToolSettings(nullptr);
    EXPECT_FALSE(panel()->xySpeedField()->isEnabled());
    EXPECT_FLOAT_EQ(panel()->xySpeedField()->value(), 20.0f) << "keeps its last value";
    Globs::Tool()->settings()->setJogFast(false, nullptr);
    panel()->UpdateToolSettings(nullptr);
    EXPECT_TRUE(panel()->xySpeedField()->isEnabled());
    EXPECT_FLOAT_EQ(panel()->xySpeedField()->value(), 30.0f);
    panel()->xySpeedField()->spinBox()->setValue(42);
    EXPECT_FLOAT_EQ(Globs::Tool()->settings()->getXYSpeed(), 42.0f);
    EXPECT_FLOAT_EQ(panel()->xySpeed(), 42.0f);
}

TEST_F(MoveDockTest, StatusReportsDriveTheDisplays)
{
    PositionDisplayWidget *machine = panel()->machineDisplay();
    PositionDisplayWidget *work = panel()->workpieceDisplay();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(machine->axisLabel(axis)->text(), QStringLiteral("--")) << "nothing reported";
    fake().ReportOffset("2.000,2.000,0.000");
    fake().ReportPosition("10.000,20.000,-5.000");
    ASSERT_TRUE(waitForMachineX(10));
    panel()->refreshPositionDisplays();
    EXPECT_EQ(machine->titleLabel()->text(), QStringLiteral("Machine (mm):"));
    EXPECT_EQ(machine->axisLabel(0)->text(), QStringLiteral("X: 10.00"));
    EXPECT_EQ(machine->axisLabel(1)->text(), QStringLiteral("Y: 20.00"));
    EXPECT_EQ(machine->axisLabel(2)->text(), QStringLiteral("Z: -5.00"));
    EXPECT_EQ(work->titleLabel()->text(), QStringLiteral("Workpiece (mm):"));
    EXPECT_EQ(work->axisLabel(0)->text(), QStringLiteral("X: 8.00"));
}

class InchReportTest : public MoveDockTest {
protected:
    FakeGrbl::Options grblOptions() const override
    {
        FakeGrbl::Options options;
        options.settings.replace(options.settings.indexOf("$13=0"), "$13=1");
        return options;
    }
};

TEST_F(InchReportTest, InchReportsShowRightInBothUnits)
{
    ToolEventRecorder events;
    fake().ReportPosition("0.3937008,0.7874016,-0.1968504");
    ASSERT_TRUE(waitForMachineX(10));
    panel()->refreshPositionDisplays();
    EXPECT_EQ(panel()->machineDisplay()->axisLabel(0)->text(), QStringLiteral("X: 10.00"));
    EXPECT_EQ(panel()->machineDisplay()->axisLabel(2)->text(), QStringLiteral("Z: -5.00"));

    QComboBox *units = panel()->unitsChoice();
    units->setCurrentIndex(units->findData(int(UNITS_IN_MIN)));
    QList<int> codes;
    for (const auto &received : events.received())
        codes << received.code;
    EXPECT_EQ(codes, QList<int>({ 1052, 1003, 1001, 1050 }));
    EXPECT_EQ(Globs::DesignUnits()->type, UNITS_IN_MIN) << "linked without the device setting";
    panel()->ConfigureUnits(); // the main window's answer to 1052
    EXPECT_EQ(panel()->machineDisplay()->titleLabel()->text(), QStringLiteral("Machine (in):"));
    EXPECT_EQ(panel()->machineDisplay()->axisLabel(0)->text(), QStringLiteral("X: 0.39"));
    EXPECT_EQ(panel()->machineDisplay()->axisLabel(1)->text(), QStringLiteral("Y: 0.79"));

    // Refills never run the handler.
    const size_t before = events.received().size();
    panel()->Retranslate();
    panel()->UpdateToolSettings(nullptr);
    selectDevice();
    EXPECT_EQ(events.received().size(), before);
}

TEST_F(MoveDockTest, UnlinkedDesignUnitsStay)
{
    rig().device.Set(QLatin1StringView("LinkDesignAndControlUnits"), false);
    QComboBox *units = panel()->unitsChoice();
    units->setCurrentIndex(units->findData(int(UNITS_MM_MIN)));
    EXPECT_EQ(Globs::ContUnits()->type, UNITS_MM_MIN);
    EXPECT_EQ(Globs::DesignUnits()->type, UNITS_MM_SEC);
    panel()->ConfigureUnits();
    EXPECT_FLOAT_EQ(panel()->xySpeedField()->value(), 20.0f) << "shown until the next refresh";
    panel()->UpdateToolSettings(nullptr);
    EXPECT_FLOAT_EQ(panel()->xySpeedField()->value(), 1200.0f) << "20 mm/s in mm/min";
}

TEST_F(MoveDockTest, OverridesAndOutputs)
{
    panel()->tabs()->setCurrentIndex(panel()->overrideTab());
    QTest::mouseClick(panel()->feedOverride()->button(2), Qt::LeftButton);
    EXPECT_EQ(panel()->feedOverride()->percentLabel()->text(), QStringLiteral("110%"));
    QTest::mouseClick(panel()->spindleOverride()->button(1), Qt::LeftButton);
    EXPECT_EQ(panel()->spindleOverride()->percentLabel()->text(), QStringLiteral("101%"));
    QTest::mouseClick(panel()->feedOverride()->button(0), Qt::LeftButton);
    EXPECT_EQ(panel()->feedOverride()->percentLabel()->text(), QStringLiteral("100%"));
    ASSERT_TRUE(fake().waitFor([&] { return fake().realtimeBytes().contains('\x90'); }));
    QByteArray bytes = fake().realtimeBytes();
    bytes.replace('?', "");
    EXPECT_EQ(bytes, QByteArray("\x91\x9C\x90"));

    // All outputs off: coolant, then vacuum, then the spindle.
    QTest::mouseClick(panel()->allOutputsOff(), Qt::LeftButton);
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "M9", "M11", "M5" }));

    // A job switches to the overrides and back.
    panel()->tabs()->setCurrentIndex(panel()->jogTab());
    panel()->setIsJobRunning(true);
    EXPECT_EQ(panel()->tabs()->currentIndex(), panel()->overrideTab());
    EXPECT_TRUE(panel()->allOutputsOff()->isHidden());
    panel()->setIsJobRunning(true);
    panel()->setIsJobRunning(false);
    EXPECT_EQ(panel()->tabs()->currentIndex(), panel()->jogTab());
    EXPECT_FALSE(panel()->allOutputsOff()->isHidden());
}

TEST_F(MoveDockTest, GoToClampsToTheTravelAndShowsIt)
{
    CNCPositionWidget *position = panel()->positionWidget();
    ASSERT_TRUE(position->workpiece()->isChecked());
    position->target(0)->setValue(500);
    QTest::mouseClick(position->goToX(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(position->target(0)->value(), 299.0);
    const QList<QByteArray> lines = linesAfterIdle();
    EXPECT_TRUE(lines.contains("G1 X299F1200")) << lines.join('|').constData();
    EXPECT_FALSE(lines.join('|').contains("G53")) << "a work target";

    QSignalSpy refused(&control(), &Core_MachineControl::commandRefused);
    rig().thread()->busy = true;
    QTest::mouseClick(position->goToY(), Qt::LeftButton);
    rig().thread()->busy = false;
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("The machine is busy with a job."));
}

TEST_F(MoveDockTest, SavedPositionsFillTheTarget)
{
    rig().device.UserCoords = { { QStringLiteral("Vise"), 10, 20, -3, true, true },
                                { QStringLiteral("Park"), 250, 150, 0, false, false } };
    CNCPositionWidget *position = panel()->positionWidget();
    selectDevice();
    QComboBox *saved = position->savedPositions();
    ASSERT_EQ(saved->count(), 2);
    EXPECT_EQ(saved->itemText(0), QStringLiteral("W: Vise {Z}"));
    EXPECT_EQ(saved->itemText(1), QStringLiteral("M: Park"));
    EXPECT_EQ(saved->currentIndex(), -1);

    saved->setCurrentIndex(1);
    emit saved->activated(1);
    EXPECT_FALSE(position->workpiece()->isChecked());
    EXPECT_EQ(Globs::Tool()->settings()->getFromOrigin(), OriginMachine);
    EXPECT_DOUBLE_EQ(position->target(0)->value(), 250.0);

    // Manage: the editor deletes "Park" (the chosen one) and adds a position.
    bool ran = false;
    m_responder.AnswerDialog(QStringLiteral("Saved Positions"), [&](QDialog &dialog) {
        ran = true;
        auto *editor = qobject_cast<StoredCoordinatesEditor *>(&dialog);
        ASSERT_NE(editor, nullptr);
        editor->twList->setCurrentItem(editor->twList->topLevelItem(1));
        QTest::mouseClick(editor->pbDelete, Qt::LeftButton);
        QTest::mouseClick(editor->pbAddNew, Qt::LeftButton);
        editor->leName->setText(QStringLiteral("Here"));
        QTest::mouseClick(editor->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(position->manage(), Qt::LeftButton);
    ASSERT_TRUE(ran);
    ASSERT_EQ(saved->count(), 2);
    EXPECT_EQ(saved->itemText(1), QStringLiteral("M: Here")) << "the Workpiece box was off";
    EXPECT_EQ(saved->currentIndex(), -1) << "the chosen entry is gone";
    EXPECT_EQ(rig().device.UserCoords.at(1).name, QStringLiteral("Here"));
}

TEST_F(MoveDockTest, ARefusedCommandShowsAToast)
{
    Core_Theme *previousTheme = Globs::Style()->theme();
    ASSERT_TRUE(Globs::Theme()->loadTheme(Core_Theme::Light));
    Globs::Style()->setTheme(Globs::Theme());
    const QString style
        = writeFile(QStringLiteral("toasts.vsstyle"),
                    R"({"Name": "Toasts", "Features": {"ToastNotifications": true}})"
                    "STYLEBEGIN");
    ASSERT_TRUE(Globs::Style()->loadStyleSheet(style));
    Toasts::setHost(m_dock.get());
    ASSERT_TRUE(Toasts::active());

    rig().thread()->busy = true;
    QTest::mouseClick(panel()->positionWidget()->goToXY(), Qt::LeftButton);
    rig().thread()->busy = false;
    QStringList texts;
    for (QFrame *toast : Toasts::instance()->toasts())
        texts << toast->property("toastText").toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("The machine is busy with a job.")))
        << texts.join(QLatin1Char('|')).toStdString();

    m_dock.reset(); // the toasts go with their host
    Globs::Style()->clearStyleSheet();
    Globs::Style()->setTheme(previousTheme);
}

TEST_F(MoveDockTest, ZeroAndTheWorkOriginEditor)
{
    Globs::Tool()->state()->updateProbe(ToolPosition(1, 2, 3), nullptr);
    QTest::mouseClick(panel()->zeroWidget()->zeroZ(), Qt::LeftButton);
    QList<QByteArray> lines = linesAfterIdle();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.constFirst(), "G10 L20 P1 Z0");
    EXPECT_EQ(lines.constLast(), "G43.1 Z0");
    EXPECT_FALSE(Globs::Tool()->state()->getProbe().z);

    fake().ReportOffset("2.000,3.000,-4.000");
    fake().ReportPosition("10.000,20.000,-5.000");
    ASSERT_TRUE(waitForMachineX(10));
    fake().Arm();
    bool ran = false;
    m_responder.AnswerDialog(QStringLiteral("Workpiece Origin"), [&](QDialog &dialog) {
        ran = true;
        auto *x = dialog.findChild<QNumEntry *>(QStringLiteral("originX"));
        auto *y = dialog.findChild<QNumEntry *>(QStringLiteral("originY"));
        ASSERT_TRUE(x && y);
        EXPECT_FLOAT_EQ(x->value(QNumEntry::Millimetres), 2.0f) << "machine minus work";
        EXPECT_FLOAT_EQ(y->maximum(QNumEntry::Millimetres), 200.0f);
        y->setValue(12.5f, QNumEntry::Millimetres);
        QTest::mouseClick(dialog.findChild<QPushButton *>(), Qt::LeftButton); // OK
    });
    QTest::mouseClick(panel()->zeroWidget()->edit(), Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "G10 L2 P0 Y12.5" })) << "only Y changed";
}

TEST_F(MoveDockTest, SizingFollowsTheIconSize)
{
    panel()->SetToolButtonSize(QSize(40, 40), QSize(24, 24));
    EXPECT_EQ(jog()->xPos()->minimumSize(), QSize(65, 65));
    EXPECT_EQ(jog()->xPos()->maximumSize(), QSize(65, 65));
    EXPECT_EQ(jog()->zPos()->minimumSize(), QSize(65, 97));
    EXPECT_EQ(jog()->zPos()->iconSize(), QSize(40, 60));
    EXPECT_EQ(panel()->spindle()->minimumHeight(), 39);
    EXPECT_EQ(panel()->allOutputsOff()->iconSize(), QSize(96, 24));
}

} // namespace
