#include "machine/control/Core_MachineControl.h"

#include "MachineControlRig.h"

#include "core/LaserEvent.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include <QSignalSpy>

using OstraneTest::MachineControlRig;
using OstraneTest::waitUntil;

namespace {

class MachineControlTest : public MachineControlRig {
protected:
    void SetUp() override
    {
        MachineControlRig::SetUp();
        rig().protocol->hasCoolant = true;
        rig().protocol->UpdateGCodeBlocks(QStringLiteral("coolant_on"), QStringLiteral("M8"));
        rig().protocol->UpdateGCodeBlocks(QStringLiteral("coolant_off"), QStringLiteral("M9"));
    }

    QByteArray lastLine()
    {
        const QList<QByteArray> lines = linesAfterIdle();
        return lines.isEmpty() ? QByteArray() : lines.constLast();
    }
};

TEST_F(MachineControlTest, StepJogsScaleByTheHeldModifiers)
{
    struct Case {
        const char *name;
        Qt::KeyboardModifiers held;
        const char *line;
    };
    const Case cases[] = {
        { "none", Qt::NoModifier, "$J=G91G21  X10 Y0 F1200" },
        { "Shift", Qt::ShiftModifier, "$J=G91G21  X50 Y0 F1200" },
        { "Control", Qt::ControlModifier, "$J=G91G21  X2 Y0 F1200" },
        { "Control+Shift", Qt::ControlModifier | Qt::ShiftModifier, "$J=G91G21  X1 Y0 F1200" },
        { "Alt", Qt::AltModifier, "$J=G91G21  X0.2 Y0 F1200" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake().Arm();
        hold(c.held);
        control().JogXPos_clicked();
        EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ c.line }));
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));

    // Diagonals and the menu's jogs move exactly one step whatever is held.
    fake().Arm();
    hold(Qt::ShiftModifier);
    control().JogXPosYNeg_clicked();
    control().JogXY(-1, 0, false);
    EXPECT_EQ(linesAfterIdle(),
              QList<QByteArray>({ "$J=G91G21  X10 Y-10 F1200", "$J=G91G21  X-10 Y0 F1200" }));
}

TEST_F(MachineControlTest, MirrorAndZeroStepAndTravel)
{
    rig().device.MirrorY = true;
    control().JogYNeg_clicked();
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G91G21  X0 Y10 F1200" })) << "mirrored";
    rig().device.MirrorY = false;

    fake().Arm();
    Globs::Tool()->settings()->setXYDistance(0, nullptr);
    m_responder.Answer(QStringLiteral("Move distance is zero"), QStringLiteral("OK"));
    control().JogXPos_clicked();
    EXPECT_EQ(m_responder.Shown().constLast().text,
              QStringLiteral("You have entered a zero move distance"));

    // The REST bridge's multipliers cannot reach beyond the travel.
    Globs::Tool()->settings()->setXYDistance(10, nullptr);
    QSignalSpy refused(&control(), &Core_MachineControl::commandRefused);
    control().JogXY(40, 0, false);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.at(0).at(0).toString().contains(QStringLiteral("300.000 mm")));
    EXPECT_TRUE(linesAfterIdle().isEmpty()) << "nothing sent for a zero or too long step";
}

TEST_F(MachineControlTest, RelativeJogsMoveExactlyTheLengthAsked)
{
    hold(Qt::ShiftModifier);
    EXPECT_FALSE(control().JogRelative(5, 3, 0)) << "no diagonal";
    EXPECT_FALSE(control().JogRelative(0, 0, 100));
    EXPECT_TRUE(control().JogRelative(-2, 0, 0));
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G91G21  X-2 Y0 F1200" }));
    fake().Arm();
    EXPECT_TRUE(control().JogRelativeZ(-0.5f));
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G91G21  Z-0.5 F300" }));
    EXPECT_EQ(Globs::Tool()->settings()->getXYDistance(), 10.0f) << "the stored step is kept";
    EXPECT_EQ(Globs::Tool()->settings()->getZDistance(), 1.0f);
}

TEST_F(MachineControlTest, ContinuousPressAndReleaseStartAndCancelTheJog)
{
    Globs::Tool()->settings()->setContinuousJog(true, nullptr);
    ASSERT_TRUE(control().DoContinuousJog());
    control().JogXPos_pressed();
    control().JogXPos_clicked(); // the click of the same press moves nothing more
    control().JogXPos_released();
    EXPECT_TRUE(fake().waitFor([&] { return fake().realtimeBytes().contains('\x85'); }));
    const QByteArray realtime = fake().realtimeBytes();
    EXPECT_TRUE(realtime.indexOf('?', realtime.indexOf('\x85')) > 0) << "a query follows";
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G21 G53G90 X299 F1200" }));
}

TEST_F(MachineControlTest, OverridesCountOnlyStepsTheProtocolTook)
{
    QSignalSpy feed(&control(), &Core_MachineControl::speedOverridePercentUpdated);
    for (int i = 0; i < 9; ++i)
        control().OverrideSpeed_clicked(2);
    EXPECT_EQ(control().getSpeedOverridePercent(), 190);
    control().OverrideSpeed_clicked(1);
    control().OverrideSpeed_clicked(1);
    control().OverrideSpeed_clicked(1);
    control().OverrideSpeed_clicked(1);
    control().OverrideSpeed_clicked(1);
    ASSERT_EQ(control().getSpeedOverridePercent(), 195);
    QSignalSpy refused(&control(), &Core_MachineControl::commandRefused);
    control().OverrideSpeed_clicked(2);
    EXPECT_EQ(control().getSpeedOverridePercent(), 195) << "205 % is refused";
    EXPECT_EQ(refused.size(), 1);
    control().OverridePower_clicked(1);
    control().OverrideSpeed_clicked(0);
    EXPECT_EQ(control().getSpeedOverridePercent(), 100);
    EXPECT_EQ(feed.size(), 15);
    EXPECT_EQ(feed.constLast().at(0).toInt(), 100);

    ASSERT_TRUE(fake().waitFor([&] { return fake().realtimeBytes().contains('\x90'); }));
    QByteArray bytes = fake().realtimeBytes();
    bytes.replace('?', "");
    EXPECT_EQ(bytes, QByteArray(9, '\x91') + QByteArray(5, '\x93') + "\x9C\x90");
}

TEST_F(MachineControlTest, GoToStaysInsideTheTravel)
{
    ToolPosition target(500, -20, -200);
    control().GoToPos_clicked(target, OriginMachine);
    EXPECT_EQ(target, ToolPosition(299, 0, -80)) << "the caller sees where it goes";
    const QList<QByteArray> lines = linesAfterIdle();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.contains("G53 G1 X299Y0F1200")) << lines.join('|').constData();
    EXPECT_TRUE(lines.contains("G53 G1 Z-80F300")) << lines.join('|').constData();

    // A work-frame go-to writes no G53.
    fake().Arm();
    ToolPosition work(10, 10, -1);
    control().GoToPos_clicked(work, OriginWorkpiece);
    EXPECT_FALSE(linesAfterIdle().join('\n').contains("G53"));
}

TEST_F(MachineControlTest, UserOriginIsReachedInTheMachineFrame)
{
    fake().ReportOffset("5.000,5.000,0.000");
    fake().ReportPosition("40.000,30.000,0.000");
    ASSERT_TRUE(waitForMachineX(40));
    control().SetOrigin_clicked();
    EXPECT_TRUE(fake().waitFor([&] {
        float x = 0;
        return rig().device.Get(QLatin1StringView("UserOriginX"), x) && x == 40.0f;
    }));
    fake().ReportPosition("0.000,0.000,0.000");
    ASSERT_TRUE(waitForMachineX(0));
    fake().Arm();
    control().GoToUserOrigin();
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "$J=G53G90G21  X40 Y30 F1200" }));
}

TEST_F(MachineControlTest, ZeroZResetsTheToolLengthAndProbes)
{
    Globs::Tool()->state()->updateProbe(ToolPosition(1, 2, 3), nullptr);
    control().ZeroZ_clicked();
    const QList<QByteArray> lines = linesAfterIdle();
    ASSERT_GE(lines.size(), 2) << lines.join('|').constData();
    EXPECT_EQ(lines.constFirst(), "G10 L20 P1 Z0");
    EXPECT_EQ(lines.constLast(), "G43.1 Z0") << "the tool length offset back to 0";
    EXPECT_FALSE(Globs::Tool()->state()->getProbe().z);
    EXPECT_TRUE(Globs::Tool()->state()->HasDoneWCO_Z());
}

TEST_F(MachineControlTest, RefusalsAndErrorAnswersAreToldToTheUser)
{
    QSignalSpy refused(&control(), &Core_MachineControl::commandRefused);
    fake().setScript([](const QByteArray &line, int) -> QByteArray {
        return line.startsWith("M8") ? QByteArray("error:20") : QByteArray();
    });
    control().Coolant_clicked();
    ASSERT_TRUE(waitUntil([&] { return !refused.isEmpty(); }));
    EXPECT_TRUE(refused.at(0).at(0).toString().contains(QStringLiteral("error:20")))
        << refused.at(0).at(0).toString().toStdString();

    refused.clear();
    ENG.protocol = nullptr;
    control().JogXPos_clicked();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("No machine is selected."));
    ENG.protocol = rig().protocol.get();
}

TEST_F(MachineControlTest, OutputsFollowOnlyAcceptedCommands)
{
    ToolState *state = Globs::Tool()->state();
    control().Coolant_clicked();
    EXPECT_TRUE(state->getCoolantEnabled());
    control().CoolantStop_clicked();
    EXPECT_FALSE(state->getCoolantEnabled());
    EXPECT_EQ(linesAfterIdle(), QList<QByteArray>({ "M8", "M9" }));

    // A refused switch leaves the state as the machine was last told.
    rig().thread()->busy = true;
    control().Coolant_clicked();
    EXPECT_FALSE(state->getCoolantEnabled());
    rig().thread()->busy = false;
}

} // namespace
