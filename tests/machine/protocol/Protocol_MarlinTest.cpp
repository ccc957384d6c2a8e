#include "machine/protocol/Protocol_Marlin.h"

#include "machine/connection/Connection_TCP.h"
#include "machine/control/Core_MachineSettings.h"
#include "machine/protocol/Protocol_GCode_Thread.h"
#include "preview/MotionPlannerParams.h"

#include "FakeGrbl.h"
#include "FixedJobKit.h"
#include "TestSupport.h"

#include <QFile>

#include <functional>

namespace {

using OstraneTest::DeviceUnits;

struct MarlinCase {
    const char *name;
    std::function<void(Protocol_Marlin &, QByteArray &)> script;
    const char *expected;
};

// A relative job from the current position at 20 mm/s and 50 %.
void relativeStart(Protocol_Marlin &m)
{
    OstraneTest::StartMoves(m, OstraneTest::Distances::Relative, 20, 50);
}

const MarlinCase kMarlinCases[] = {
    { "ReturnToTheStartAtTravelSpeed",
      [](Protocol_Marlin &m, QByteArray &out) {
          relativeStart(m);
          m.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(10, 0), out, false, 0, false);
          m.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(10, 5), out, false, 0, false);
          out += m.GetPostJobCommands(CUT_ORIGIN_CURRENT);
      },
      "M106 S127.5\nG1 X10F1200\nG1 Y5\nM106 S0\n; return to starting pos\n"
      "G0 X-10 Y-5 F6000\n" },
    { "TinyRelativeStepsAreDroppedUnlessForced",
      [](Protocol_Marlin &m, QByteArray &out) {
          relativeStart(m);
          m.lastMotion = 0;
          m.lastPower = 0;
          m.lastFeed = 100;
          m.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(0.004f, 0.003f), out, false, 0, false);
          m.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(0, 0), out, false, 0, true);
      },
      "M106 S0 \nG0 X0 Y0 F6000\n" },
    { "TravelCarriesItsFeedAfterABlank",
      [](Protocol_Marlin &m, QByteArray &out) {
          relativeStart(m);
          m.lastPower = 0;
          m.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(3, 4), out, false, 0, false);
          m.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(6, 8), out, false, 0, false);
      },
      "G0 X3 Y4 F6000\nG0 X3 Y4\n" },
    { "InlinePowerRidesInTheCutLine",
      [](Protocol_Marlin &m, QByteArray &out) {
          relativeStart(m);
          m.useInlinePower = true;
          m.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(1, 0), out, false, 0, false);
          m.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(2, 0), out, false, 0, false);
          m.cutPower = 100;
          m.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(3, 0), out, false, 0, false);
          m.EmitScanMove(Protocol_GCode::MV_Rapid, Point2(4, 0), out, false);
      },
      "G1 X1F1200 I S127.5\nG1 X1\nG1 X1 I S255\nG1 X1 I S0\n" },
    { "ToolIndexTwoSwitchesItsFan",
      [](Protocol_Marlin &m, QByteArray &out) {
          relativeStart(m);
          m.toolIndex = 2;
          m.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(1, 0), out, false, 0, false);
          m.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(2, 0), out, false, 0, false);
      },
      "M106 P2 S127.5\nG1 X1F1200\nM106 S0 P2\nG0 X1 F6000\n" },
    { "ZToTheSameHeightWritesNothing",
      [](Protocol_Marlin &m, QByteArray &out) {
          relativeStart(m);
          m.relativeZOnly = true;
          m.currentZ = 2;
          m.EmitZMove(2.004f, out);
          m.relativeZOnly = false;
          m.EmitZMove(2.001f, out);
          m.EmitZMove(5, out);
      },
      "M106 S0 \nG0 Z5\n" },
    { "UserOriginHeader",
      [](Protocol_Marlin &m, QByteArray &out) {
          m.userOrigin = Point2(12.5f, 7);
          m.OutputHeader(CUT_ORIGIN_USER, out);
      },
      "G21\nG90\nG0 X12.5 Y7 F6000\nG91\n" },
};

class MarlinEmitterTest : public testing::TestWithParam<MarlinCase> {
protected:
    DeviceUnits units { UNITS_MM_SEC };
};

TEST_P(MarlinEmitterTest, Writes)
{
    Protocol_Marlin marlin;
    QByteArray out;
    GetParam().script(marlin, out);
    EXPECT_EQ(out, QByteArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(All, MarlinEmitterTest, testing::ValuesIn(kMarlinCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct OffCase {
    int toolIndex;
    bool useM3;
    bool snapMaker;
    const char *off;
    const char *fire;
};

TEST(MarlinCommandTest, LaserCommandsByToolAndMode)
{
    const OffCase cases[] = {
        { 0, false, false, "M106 S0\n", "M106 S127.5\n" },
        { 2, false, false, "M106 S0 P2\n", "M106 P2 S127.5\n" },
        { 2, true, false, "M05 P2\n", "M03 P2 S127.5\n" },
        { 2, true, true, "M05\n", "M03 P50 S127.5\n" },
        // An index outside 1..9 would write a character that is no digit.
        { 12, false, false, "M106 S0\n", "M106 S127.5\n" },
        { -1, false, false, "M106 S0\n", "M106 S127.5\n" },
    };
    for (const OffCase &c : cases) {
        SCOPED_TRACE(c.off);
        Protocol_Marlin marlin;
        marlin.toolIndex = c.toolIndex;
        marlin.useM3 = c.useM3;
        marlin.snapMakerHeader = c.snapMaker;
        EXPECT_EQ(marlin.GetLaserOnOffCommand(false, true), QByteArray(c.off));
        EXPECT_EQ(marlin.GetFireOnCommand(50), QByteArray(c.fire));
        EXPECT_TRUE(marlin.GetLaserOnOffCommand(true, true).isEmpty());
    }
}

TEST(MarlinCommandTest, CachedSettingsAndUnits)
{
    UserDeviceDef device;
    device.Set(QLatin1StringView("MarlinToolIndex"), 3);
    device.Set(QLatin1StringView("MarlinUseInlinePower"), true);
    device.HomeOnStartup = true;
    Protocol_SnapMaker snap;
    EXPECT_TRUE(snap.useM3);
    snap.SetDevicePointer(&device);
    snap.CacheSettings();
    EXPECT_EQ(snap.toolIndex, 3);
    EXPECT_FALSE(snap.useM3) << "the cached settings replace the defaults";
    EXPECT_TRUE(snap.useInlinePower);
    EXPECT_FALSE(snap.homeOnStartup) << "never homed on connect";
    // Without the controller's settings, positions are millimetres.
    EXPECT_FALSE(snap.IsReportUnitInches());

    Protocol_LinuxCNC linuxcnc;
    linuxcnc.cutPower = 60;
    QByteArray out;
    linuxcnc.EmitLaserOnOffCommand(Protocol_GCode::MV_Cut, out, false);
    linuxcnc.EmitLaserOnOffCommand(Protocol_GCode::MV_Cut, out, false);
    linuxcnc.EmitLaserOnOffCommand(Protocol_GCode::MV_Rapid, out, false);
    EXPECT_EQ(out, "M67 E0 Q0.6\nM67 E0 Q0\n");
    EXPECT_EQ(linuxcnc.GetPostJobCommands(CUT_ORIGIN_ABSOLUTE).left(11), "M67 E0 Q0\nG");
}

class MarlinSettingsTest : public OstraneTest::TempFolderTest {
protected:
    void TearDown() override
    {
        marlin.Release();
        tcp.Release();
        TempFolderTest::TearDown();
    }

    UserDeviceDef device;
    Protocol_Marlin marlin;
    Connection_TCP tcp;
};

TEST_F(MarlinSettingsTest, TheSettingsReportReachesTheDialogAndTheUnits)
{
    OstraneTest::FakeGrbl::Options options;
    options.banner = "start";
    OstraneTest::FakeGrbl fake(OstraneTest::FakeGrbl::Link::Tcp, path(), options);
    fake.setScript([](const QByteArray &line, int) -> QByteArray {
        if (line.trimmed() != "M503 S0")
            return {};
        return "echo:; Linear Units:\r\necho:  G20 ; (in)\r\n"
               "echo:; Steps per unit:\r\necho: M92 X80.00 Y80.00 Z400.00 E93.00\r\n"
               "echo:  M203 X300.00 Y300.00 Z5.00\r\necho:  M201 X3000 Y2000 Z100\r\n"
               "echo:  M205 B20000.00 S0.00 T0.00 J0.01 ; junction\r\nok\r\n";
    });
    ASSERT_TRUE(fake.start());
    device.PositionTimerEnable = false;
    marlin.SetDevicePointer(&device);
    tcp.SetTargetPorts(fake.port(), fake.port());
    tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    marlin.SetConnection(&tcp);
    ASSERT_TRUE(marlin.Init());
    ASSERT_TRUE(fake.waitFor([this] { return marlin.IsReady(); }, 10000));
    EXPECT_FALSE(marlin.IsReportUnitInches()) << "millimetres until the settings say inches";

    QMap<int, QVariant> values { { 999, 1 } };
    ASSERT_TRUE(marlin.GetMachineSettingsValues(values));
    const QMap<int, QVariant> expected {
        { 1, QStringLiteral("inch") },
        { 256, 80.0f },
        { 272, 80.0f },
        { 288, 400.0f },
        { 257, 300.0f },
        { 273, 300.0f },
        { 289, 5.0f },
        { 258, 3000.0f },
        { 274, 2000.0f },
        { 290, 100.0f },
        { 336, 20000.0f },
        { 337, 0.0f },
        { 338, 0.0f },
        { 339, 0.01f },
    };
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(marlin.IsReportUnitInches());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Marlin_M503_name.gcode"))));

    QList<MachineSettings_Type> rows;
    marlin.GetMachineSettingsInfo(rows);
    EXPECT_EQ(rows.size(), 25);

    // The writer sends one line a group and stores them.
    QMap<int, QVariant> change { { 272, 81.5 }, { 304, 500 }, { 1, QStringLiteral("mm") } };
    fake.Arm();
    EXPECT_TRUE(marlin.SetMachineSettingsValues(change));
    EXPECT_EQ(fake.armedLines(), (QList<QByteArray> { "M92 Y81.5", "M204 P500", "M500" }));

    // Marlin offers no simulation limits from the controller: the record
    // stays as it was.
    MotionPlannerParams params;
    params.maxSpeedX = 7;
    EXPECT_FALSE(marlin.ReadSimulationValues(params));
    EXPECT_FLOAT_EQ(params.maxSpeedX, 7);
}

} // namespace
