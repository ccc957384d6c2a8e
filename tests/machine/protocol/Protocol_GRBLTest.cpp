#include "machine/protocol/Protocol_GRBL.h"

#include "machine/protocol/Protocol_CanCam.h"
#include "machine/protocol/Protocol_Marlin.h"
#include "machine/protocol/Protocol_Smoothie.h"

#include "machine/connection/Connection_Serial.h"

#include "FakeStreamThread.h"
#include "FixedJobKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using OstraneTest::FakeStreamThread;

// --- The capability matrix of the eight fixed-firmware protocols -------------

using Factory = Protocol *(*)();
const Factory kFactories[] = {
    &Protocol_GRBL::CreateGRBL,           &Protocol_Gerbil_STM::CreateGerbil_STM,
    &Protocol_GRBL_LPC::CreateGRBL_LPC,   &Protocol_GRBL_M3::CreateGRBL_M3,
    &Protocol_Marlin::CreateMarlin,       &Protocol_LinuxCNC::CreateLinuxCNC,
    &Protocol_SnapMaker::CreateSnapMaker, &Protocol_Smoothie::CreateSmoothie,
};
const char *const kNames[] = { "GRBL",   "Gerbil-STM", "GRBL-LPC",  "GRBL-M3 (1.1e or earlier)",
                               "Marlin", "LinuxCNC",   "SnapMaker", "Smoothieware" };

struct Capability {
    const char *query;
    std::function<bool(Protocol_GCode &)> ask;
    // GRBL, Gerbil-STM, GRBL-LPC, GRBL-M3, Marlin, LinuxCNC, SnapMaker, Smoothieware
    bool answers[8];
};

const Capability kMatrix[] = {
    { "SupportsComms",
      [](Protocol_GCode &p) { return p.SupportsComms(); },
      { 1, 1, 1, 1, 1, 0, 1, 1 } },
    { "IsGRBL", [](Protocol_GCode &p) { return p.IsGRBL(); }, { 1, 1, 1, 1, 0, 0, 0, 0 } },
    { "SupportsMachineSettings",
      [](Protocol_GCode &p) { return p.SupportsMachineSettings(); },
      { 1, 1, 1, 1, 1, 1, 1, 0 } },
    { "SupportsReadSimulationValues",
      [](Protocol_GCode &p) { return p.SupportsReadSimulationValues(); },
      { 1, 1, 1, 1, 0, 0, 0, 0 } },
    { "SupportsDTR",
      [](Protocol_GCode &p) { return p.SupportsDTR(); },
      { 1, 0, 1, 1, 1, 1, 1, 0 } },
    { "SupportsBaudRate",
      [](Protocol_GCode &p) { return p.SupportsBaudRate(); },
      { 1, 0, 0, 1, 1, 1, 1, 0 } },
    { "SkipsPortAutoSelect",
      [](Protocol_GCode &p) { return p.SkipsPortAutoSelect(); },
      { 0, 1, 1, 0, 0, 0, 0, 1 } },
    { "SupportsGCodeClustering",
      [](Protocol_GCode &p) { return p.SupportsGCodeClustering(); },
      { 1, 0, 0, 0, 0, 0, 0, 1 } },
    { "SupportsGoToOrigin",
      [](Protocol_GCode &p) { return p.SupportsGoToOrigin(); },
      { 1, 1, 1, 1, 1, 0, 1, 1 } },
    { "SupportsFocusZ",
      [](Protocol_GCode &p) { return p.SupportsFocusZ(); },
      { 0, 0, 0, 0, 1, 1, 1, 1 } },
    { "IgnoresFastPausing",
      [](Protocol_GCode &p) { return p.IgnoresFastPausing(); },
      { 1, 1, 1, 1, 1, 1, 1, 0 } },
    { "SupportsG0Overscan",
      [](Protocol_GCode &p) { return p.SupportsG0Overscan(); },
      { 1, 1, 1, 1, 0, 0, 0, 1 } },
    { "SupportsSScale",
      [](Protocol_GCode &p) { return p.SupportsSScale(); },
      { 1, 1, 1, 1, 1, 1, 1, 0 } },
    { "SupportsMarlinM3",
      [](Protocol_GCode &p) { return p.SupportsMarlinM3(); },
      { 0, 0, 0, 0, 1, 0, 1, 0 } },
    { "SupportsInlinePower",
      [](Protocol_GCode &p) { return p.SupportsInlinePower(); },
      { 0, 0, 0, 0, 1, 0, 1, 0 } },
    { "SupportsFire",
      [](Protocol_GCode &p) { return p.SupportsFire(); },
      { 1, 1, 1, 1, 1, 1, 1, 1 } },
    { "SupportsAirAssistSettings",
      [](Protocol_GCode &p) { return p.SupportsAirAssistSettings(); },
      { 1, 1, 1, 1, 1, 1, 1, 0 } },
    { "SupportsContinuousJogXY",
      [](Protocol_GCode &p) { return p.SupportsContinuousJogXY(); },
      { 1, 1, 1, 0, 0, 0, 0, 0 } },
    { "CanZeroAxis2",
      [](Protocol_GCode &p) { return p.CanZeroAxis(2); },
      { 1, 1, 1, 1, 0, 0, 0, 0 } },
    { "CanZeroAxis3",
      [](Protocol_GCode &p) { return p.CanZeroAxis(3); },
      { 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "SupportsCalibration",
      [](Protocol_GCode &p) { return p.SupportsCalibration(); },
      { 1, 1, 1, 1, 0, 0, 0, 0 } },
    { "SupportsNewJog",
      [](Protocol_GCode &p) { return p.SupportsNewJog(); },
      { 1, 1, 1, 0, 0, 0, 0, 0 } },
    { "EndsWithM2", [](Protocol_GCode &p) { return p.EndsWithM2(); }, { 1, 1, 1, 1, 0, 0, 0, 1 } },
    { "DwellInMilliseconds",
      [](Protocol_GCode &p) { return p.DwellInMilliseconds(); },
      { 0, 1, 0, 0, 1, 1, 1, 0 } },
    { "SupportsOverrides",
      [](Protocol_GCode &p) { return p.SupportsOverrides(); },
      { 1, 1, 1, 1, 0, 0, 0, 0 } },
};

TEST(FixedFamilyTest, CapabilityMatrix)
{
    int checked = 0;
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<Protocol_GCode> protocol(static_cast<Protocol_GCode *>(kFactories[i]()));
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(protocol->GetName(), QString::fromLatin1(kNames[i]));
        EXPECT_EQ(protocol->GetDataFormatName(), QStringLiteral("G-code"));
        for (const Capability &c : kMatrix) {
            SCOPED_TRACE(c.query);
            EXPECT_EQ(c.ask(*protocol), c.answers[i]);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8 * int(std::size(kMatrix)));
}

struct DefaultsCase {
    Factory factory;
    float sScale;
    int buffer;
    int baud;
    bool modal;
    bool noLeadingZero;
    int variablePower;
};

TEST(FixedFamilyTest, ConstructorDefaults)
{
    const DefaultsCase cases[] = {
        { &Protocol_GRBL::CreateGRBL, 1000, 127, 115200, false, false, 1 },
        { &Protocol_Gerbil_STM::CreateGerbil_STM, 1000, 250, 115200, false, false, 1 },
        { &Protocol_GRBL_LPC::CreateGRBL_LPC, 1000, 512, 115200, true, true, 1 },
        { &Protocol_GRBL_M3::CreateGRBL_M3, 255, 127, 115200, false, false, 0 },
        { &Protocol_Marlin::CreateMarlin, 255, 127, 250000, false, false, 1 },
        { &Protocol_LinuxCNC::CreateLinuxCNC, 1, 127, 250000, false, false, 1 },
        { &Protocol_SnapMaker::CreateSnapMaker, 255, 127, 250000, false, false, 1 },
        { &Protocol_Smoothie::CreateSmoothie, 1, 248, 115200, false, false, 1 },
        { &Protocol_CanCam::CreateCanCam, 1, 127, 115200, false, false, 0 },
    };
    for (const DefaultsCase &c : cases) {
        std::unique_ptr<Protocol_GCode> p(static_cast<Protocol_GCode *>(c.factory()));
        SCOPED_TRACE(p->GetName().toStdString());
        EXPECT_EQ(p->sScale, c.sScale);
        EXPECT_EQ(p->targetBufferSize, c.buffer);
        EXPECT_EQ(p->baudRate, c.baud);
        EXPECT_EQ(p->modalMotion, c.modal);
        EXPECT_EQ(p->suppressLeadingZero, c.noLeadingZero);
        EXPECT_EQ(p->variablePower, c.variablePower);
    }
}

// A serial link that only records what the protocol set before connecting.
class RecordingSerial : public Connection_Serial {
public:
    bool IsConnected() override { return connects > 0; }
    void Connect() override { ++connects; }
    bool Connect(int) override { return false; }
    void Disconnect() override { }
    qint64 Send(const char *, int length) override { return length; }
    bool Receive(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &, int) override { return false; }

    int connects = 0;
};

TEST(FixedFamilyTest, SerialSetUpFollowsTheDeviceOrTheFirmware)
{
    struct Case {
        Factory factory;
        int baud;
        bool dtr;
        bool hardwareFlow;
        const char *target; // the port filter the protocol sets
    };
    // The device asks for 57600 baud with DTR.
    const Case cases[] = {
        { &Protocol_GRBL::CreateGRBL, 57600, true, false, "" },
        { &Protocol_GRBL_M3::CreateGRBL_M3, 57600, true, false, "" },
        { &Protocol_Gerbil_STM::CreateGerbil_STM, 230400, true, false, "22336:1155" },
        { &Protocol_Marlin::CreateMarlin, 57600, true, false, "" },
        { &Protocol_Smoothie::CreateSmoothie, 115200, true, true, "24597:7504" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        UserDeviceDef device;
        device.Set(QLatin1StringView("BaudRate"), 57600);
        device.Set(QLatin1StringView("EnableDTR"), true);
        std::unique_ptr<Protocol_GCode> p(static_cast<Protocol_GCode *>(c.factory()));
        SCOPED_TRACE(p->GetName().toStdString());
        p->SetDevicePointer(&device);
        RecordingSerial serial;
        p->SetConnection(&serial);
        EXPECT_EQ(serial.connects, 1);
        EXPECT_EQ(serial.baudRate, c.baud);
        EXPECT_EQ(serial.enableDTR, c.dtr);
        EXPECT_EQ(serial.hardwareFlow, c.hardwareFlow);
        EXPECT_TRUE(serial.textBased());
        RecordingSerial expected;
        if (*c.target)
            expected.SetTargetPort(QString::fromLatin1(c.target));
        EXPECT_EQ(serial.allowedIds, expected.allowedIds);
        p->SetConnection(nullptr);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

// --- GRBL commands -------------------------------------------------------------

TEST(GrblCommandTest, LaserModeAndPauseFollowVariablePower)
{
    std::unique_ptr<Protocol_GRBL> grbl(static_cast<Protocol_GRBL *>(Protocol_GRBL::CreateGRBL()));
    EXPECT_EQ(grbl->GetLaserOnOffCommand(true, true), "M4\n");
    EXPECT_EQ(grbl->GetLaserOnOffCommand(true, false), "M3\n");
    EXPECT_EQ(grbl->GetLaserOnOffCommand(false, true), "M5\n");
    EXPECT_EQ(grbl->GetPauseCommand(), "!");
    EXPECT_EQ(grbl->GetResumeCommand(), "~");
    EXPECT_EQ(grbl->GetAbortCommand(), QByteArray(1, char(0x18)));
    EXPECT_EQ(grbl->GetFireOnCommand(50), "M3\nG1 F100 S500\n");
    QString travel = QStringLiteral("error:15 travel exceeded");
    EXPECT_TRUE(grbl->ErrorIsOK(travel));
    QString capital = QStringLiteral("Error:15");
    EXPECT_FALSE(grbl->ErrorIsOK(capital));

    std::unique_ptr<Protocol_GRBL> m3(
        static_cast<Protocol_GRBL *>(Protocol_GRBL_M3::CreateGRBL_M3()));
    EXPECT_EQ(m3->GetLaserOnOffCommand(true, true), "M3\n");
    EXPECT_TRUE(m3->GetPauseCommand().isEmpty());
    EXPECT_TRUE(m3->GetResumeCommand().isEmpty());
    OstraneTest::DeviceUnits units(UNITS_MM_SEC);
    OstraneTest::FixedJob job;
    PROTOCOL_CUTSETTINGS settings;
    QByteArray out;
    ASSERT_TRUE(m3->GenerateJob(job.operations, job.bounds, {}, settings, out));
    EXPECT_FALSE(out.contains("M4")) << out.toStdString();
    EXPECT_TRUE(out.contains("M3\nG1 ")) << "the laser switches on per cut";
}

TEST(GrblCommandTest, CalibrationAxesKeepTheSettingsPresent)
{
    Protocol_GRBL grbl;
    QMap<int, QVariant> values { { 100, 80.0 }, { 102, 400.0 }, { 110, 6000.0 } };
    const QMap<QString, int> axes = grbl.CalibrationAxes(values);
    EXPECT_EQ(axes, (QMap<QString, int> { { "X", 100 }, { "Z", 102 } }));
}

// A GRBL protocol on the fake stream thread.
class GrblThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        grbl.SetDevicePointer(&device);
        thread = new FakeStreamThread(&grbl);
        grbl.streamThread = thread;
        FakeStreamThread *stepped = thread;
        Protocol_GCode_Base::SetPollSleepForTest([stepped](int) { stepped->StepSleep(); });
        thread->start();
    }
    void TearDown() override
    {
        grbl.Release();
        Protocol_GCode_Base::SetPollSleepForTest(nullptr);
    }
    QList<QByteArray> sent() const
    {
        QList<QByteArray> all;
        for (const auto &t : thread->taken())
            all += t.pieces.isEmpty() ? QList<QByteArray> { t.command } : t.pieces;
        return all;
    }

    OstraneTest::DeviceUnits units { UNITS_MM_SEC };
    UserDeviceDef device;
    Protocol_GRBL grbl;
    FakeStreamThread *thread = nullptr; // owned by the protocol
};

TEST_F(GrblThreadTest, ZeroAxisNamesTheSwappedAxis)
{
    EXPECT_FALSE(grbl.ZeroAxis(3));
    grbl.SetOutputTransform(true, false);
    EXPECT_TRUE(grbl.ZeroAxis(0));
    EXPECT_TRUE(grbl.ZeroAxis(2));
    EXPECT_TRUE(grbl.SendCommand("G4 P0\n", true)); // the thread took both
    const QList<QByteArray> all = sent();
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all[0], "G10 L20 P1 Y0");
    EXPECT_EQ(all[1], "G10 L20 P1 Z0");
}

TEST_F(GrblThreadTest, ReportUnitsFollowSetting13)
{
    EXPECT_FALSE(grbl.IsReportUnitInches());
    thread->SetControllerSetting(13, 1);
    EXPECT_TRUE(grbl.IsReportUnitInches());
}

TEST_F(GrblThreadTest, JogsUseTheJogCommandUnlessTheDeviceTurnsItOff)
{
    EXPECT_TRUE(grbl.JogXY(10, -5, 50, 0, OriginRelative));
    device.Set(QLatin1StringView("EnableGrblJCommand"), false);
    grbl.CacheSettings();
    EXPECT_TRUE(grbl.JogXY(10, -5, 50, 0, OriginRelative));
    EXPECT_TRUE(grbl.SendCommand("G4 P0\n", true));
    const QList<QByteArray> all = sent();
    ASSERT_GE(all.size(), 2);
    EXPECT_EQ(all[0], "$J=G91G21  X10 Y-5 F3000");
    EXPECT_EQ(all[1], "G21 \nG91\nG1  X10 Y-5 F3000 S0\nM2\n");
}

} // namespace
