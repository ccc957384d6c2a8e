// The fixed-firmware GRBL protocol through the real stream thread and a
// loopback TCP link to the scripted GRBL controller: jobs of its writer and
// the controller's settings.
#include "machine/protocol/Protocol_GCode_Thread.h"
#include "machine/protocol/Protocol_GRBL.h"

#include "machine/connection/Connection_TCP.h"
#include "machine/control/Core_MachineSettings.h"
#include "preview/MotionPlannerParams.h"

#include "FakeGrbl.h"
#include "FixedJobKit.h"
#include "TestSupport.h"

namespace {

class GrblStreamTest : public OstraneTest::TempFolderTest {
protected:
    void TearDown() override
    {
        grbl.Release();
        tcp.Release();
        TempFolderTest::TearDown();
    }

    // Connects to the fake and waits for the handshake.
    bool Connect(OstraneTest::FakeGrbl &fake)
    {
        if (!fake.start())
            return false;
        device.PositionTimerEnable = false;
        device.HomeOnStartup = false;
        grbl.SetDevicePointer(&device);
        tcp.SetTargetPorts(fake.port(), fake.port());
        tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
        grbl.SetConnection(&tcp);
        return grbl.Init() && grbl.streamThread
            && fake.waitFor([this] { return grbl.IsReady(); }, 10000);
    }

    OstraneTest::DeviceUnits units { UNITS_MM_SEC };
    UserDeviceDef device;
    Protocol_GRBL grbl;
    Connection_TCP tcp;
};

TEST_F(GrblStreamTest, AJobReachesTheControllerLineByLine)
{
    OstraneTest::FakeGrbl fake(OstraneTest::FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(Connect(fake));

    OstraneTest::FixedJob job;
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_CURRENT;
    settings.origin = Point2(5, 5);
    QByteArray program = job.Generate(grbl, settings);
    QList<QByteArray> moves;
    for (const QByteArray &line : program.split('\n'))
        if (line.startsWith("G0 ") || line.startsWith("G1 "))
            moves.append(line.trimmed());
    fake.Arm();
    ASSERT_EQ(grbl.SendCutData(program, false, Protocol::JobData), 0);
    ASSERT_TRUE(fake.waitFor(
        [&] {
            int found = 0;
            for (const QByteArray &line : fake.armedLines())
                found += moves.contains(line.trimmed());
            return found >= moves.size();
        },
        20000))
        << program.toStdString();
    // Every move arrived, in the order written.
    QList<QByteArray> arrived;
    for (const QByteArray &line : fake.armedLines())
        if (moves.contains(line.trimmed()))
            arrived.append(line.trimmed());
    EXPECT_EQ(arrived, moves);
    EXPECT_EQ(fake.overflows(), 0);
    EXPECT_TRUE(fake.waitFor([this] { return !grbl.IsBusy(); }, 20000));
}

TEST_F(GrblStreamTest, ControllerSettingsBecomeSimulationLimits)
{
    OstraneTest::FakeGrbl::Options options;
    options.settings = { "$13=0", "$110=6000.000", "$111=3000.000", "$120=400.000", "$121=200",
                         "$22=1", "$130=310",      "$131=210",      "$132=60" };
    OstraneTest::FakeGrbl fake(OstraneTest::FakeGrbl::Link::Tcp, path(), options);
    device.Width = 300;
    device.Height = 200;
    ASSERT_TRUE(Connect(fake));
    // The handshake read the configuration: travel and homing switch, taken
    // on the protocol's thread.
    EXPECT_TRUE(fake.waitFor([&] { return device.Depth == 60.0f; }));
    EXPECT_TRUE(device.controllerHomingEnabled);

    grbl.skipWhite = true;
    grbl.skipWhiteSpeed = 400;
    MotionPlannerParams params;
    params.cornerTolerance = 5;
    ASSERT_TRUE(grbl.ReadSimulationValues(params));
    EXPECT_FLOAT_EQ(params.maxSpeedX, 100);
    EXPECT_FLOAT_EQ(params.maxSpeedY, 50);
    EXPECT_FLOAT_EQ(params.maxSpeedZ, 50) << "no $112: the Y rate";
    EXPECT_FLOAT_EQ(params.rapidSpeed, 75);
    EXPECT_FLOAT_EQ(params.maxAccelX, 400);
    EXPECT_FLOAT_EQ(params.scanAccelY, 200);
    EXPECT_FLOAT_EQ(params.maxAccelZ, 200) << "no $122: the Y acceleration";
    EXPECT_TRUE(params.fastWhiteScan);
    EXPECT_FLOAT_EQ(params.fastWhiteScanSpeed, 100) << "capped at the X rate";
    EXPECT_FLOAT_EQ(params.cornerTolerance, MotionPlannerParams().cornerTolerance)
        << "the rest is reset to defaults";

    // The dialog's table and a change written back as an acknowledged line.
    QList<MachineSettings_Type> rows;
    grbl.GetMachineSettingsInfo(rows);
    QList<MachineSettings_Type> expected;
    Core_MachineSettings::GetMachineSettingsInfo_Grbl(expected);
    EXPECT_EQ(rows.size(), expected.size());
    QMap<int, QVariant> change { { 100, 80.0 } };
    EXPECT_TRUE(grbl.SetMachineSettingsValues(change));
    EXPECT_EQ(fake.sessionLines().value(0).constLast(), QByteArray("$100=80.000000"));
}

TEST_F(GrblStreamTest, MissingRatesOrAccelerationsKeepTheDefaults)
{
    OstraneTest::FakeGrbl::Options options;
    options.settings = { "$110=6000", "$111=3000", "$112=600", "$120=400" };
    OstraneTest::FakeGrbl fake(OstraneTest::FakeGrbl::Link::Tcp, path(), options);
    ASSERT_TRUE(Connect(fake));
    MotionPlannerParams params;
    params.maxAccelX = 1;
    EXPECT_FALSE(grbl.ReadSimulationValues(params)) << "no $121";
    EXPECT_FLOAT_EQ(params.maxSpeedZ, 10) << "the rates before the gap are taken";
    EXPECT_FLOAT_EQ(params.maxAccelX, MotionPlannerParams().maxAccelX);
    EXPECT_FLOAT_EQ(params.maxAccelY, MotionPlannerParams().maxAccelY);
}

TEST_F(GrblStreamTest, UnreadableSettingsLeaveTheLimitsAlone)
{
    // No stream thread: nothing can be asked.
    MotionPlannerParams params;
    params.maxSpeedX = 7;
    EXPECT_FALSE(grbl.ReadSimulationValues(params));
    EXPECT_FLOAT_EQ(params.maxSpeedX, 7);
}

TEST_F(GrblStreamTest, SettingsFetchCanBeTurnedOff)
{
    device.Set(QLatin1StringView("AllowSettingsFetch"), false);
    OstraneTest::FakeGrbl fake(OstraneTest::FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(Connect(fake));
    ASSERT_EQ(fake.sessionLines().size(), 1);
    EXPECT_FALSE(fake.sessionLines().constFirst().contains("$$"))
        << "the connect asked for the settings anyway";
    EXPECT_TRUE(grbl.streamThread->ControllerSettings().isEmpty());
}

} // namespace
