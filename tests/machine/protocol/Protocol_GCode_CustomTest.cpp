#include "machine/protocol/Protocol_GCode_Custom.h"

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/GCodeBlockManager.h"
#include "machine/protocol/Protocol_GCode_Thread.h"
#include "machine/protocol/VarStates.h"

#include "GCodeJobFixture.h"
#include "MessageResponder.h"
#include "TestSupport.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace {

QLatin1StringView customTestKey(const char *k) { return QLatin1StringView(k); }

std::unique_ptr<Protocol_GCode_Custom> makeCustomProtocol(UserDeviceDef &device, const char *flavor)
{
    device.Set(customTestKey("GCodeFlavor"), QString::fromLatin1(flavor));
    std::unique_ptr<Protocol> created(
        Protocol::Create(QStringLiteral("Custom GCode"), QString::fromLatin1(flavor)));
    auto protocol = std::unique_ptr<Protocol_GCode_Custom>(
        dynamic_cast<Protocol_GCode_Custom *>(created.release()));
    if (protocol)
        protocol->SetDevicePointer(&device);
    return protocol;
}

TEST(GCodeCustomTest, RegisteredUnderItsExactName)
{
    EXPECT_NE(Protocol::GetDesc(QStringLiteral("Custom GCode")), nullptr);
    EXPECT_EQ(Protocol::GetDesc(QStringLiteral("custom gcode")), nullptr);
    UserDeviceDef device;
    device.Name = QStringLiteral("Custom GCode");
    std::unique_ptr<Protocol> fromDevice(Protocol::Create(&device));
    auto *custom = dynamic_cast<Protocol_GCode_Custom *>(fromDevice.get());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetGcodeFlavor(), GCodeFlavor_Grbl) << "no flavour key: grbl";
    std::unique_ptr<Protocol> unknown(
        Protocol::Create(QStringLiteral("Custom GCode"), QStringLiteral("nonesuch")));
    EXPECT_EQ(dynamic_cast<Protocol_GCode_Custom *>(unknown.get())->GetGcodeFlavor(),
              GCodeFlavor_Base);
    EXPECT_FALSE(unknown->SupportsComms()) << "the base profile writes files only";
    // Its G-code blocks are there to use; its port is the user's choice.
    EXPECT_TRUE(fromDevice->IsCustomGCode());
    EXPECT_FALSE(fromDevice->SupportsAutoPort());
}

TEST(GCodeCustomTest, AKeylessDeviceGetsEveryWrittenBackKey)
{
    UserDeviceDef device;
    auto protocol = makeCustomProtocol(device, "grbl");
    ASSERT_TRUE(protocol);
    const QJsonObject s = device.GetJsonObject();
    const struct {
        const char *key;
        QJsonValue value;
    } expected[] = {
        { "DwellIsMilliseconds", false },
        { "ToolStateIsAutomatic", false },
        { "CommentChars", ";" },
        { "EscapeChar", "^" },
        { "SuppressComments", false },
        { "SaveSingleFile", false },
        { "VerboseOutput", true },
        { "VariableLaserPower", false },
        { "EnableQPulse", false },
        { "OutputToolChange", false },
        { "HasATC", false },
        { "HasCoolant", false },
        { "HasAir", false },
        { "HasVacuum", false },
        { "SpindleManualCtrl", false },
        { "AbortVacOff", true },
        { "AbortCoolantOff", true },
        { "HasToolLengthProbe", false },
        { "SupportsG53", true },
        { "SupportsAirAssistPower", false },
        { "AirPowerMax", 100 },
        { "Laser2_OnlyOneAtOnce", true },
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(s.value(QLatin1StringView(e.key)), e.value);
    }
    EXPECT_TRUE(s.contains(customTestKey("AllowSettingsFetch")));
    EXPECT_EQ(s.value(customTestKey("SaveFileExtension")).toString(),
              protocol->flavorValues.SaveFileExtension);
    EXPECT_FALSE(protocol->flavorValues.SaveFileExtension.isEmpty());
}

TEST(GCodeCustomTest, DeviceSettingsReadWithTheirRules)
{
    UserDeviceDef device;
    device.Set(customTestKey("AirPowerMax"), -3.0f);
    device.Set(customTestKey("CommentChars"), QStringLiteral("()"));
    auto protocol = makeCustomProtocol(device, "linuxcnc");
    EXPECT_EQ(protocol->airPowerMax, 100);
    EXPECT_EQ(protocol->commentStart, QLatin1Char('('));
    EXPECT_EQ(protocol->commentEnd, QLatin1Char(')'));
    device.Set(customTestKey("CommentChars"), QStringLiteral(";"));
    protocol->ReadDeviceSettings();
    EXPECT_EQ(protocol->commentEnd, QChar());
    device.Set(customTestKey("CommentChars"), QString());
    protocol->ReadDeviceSettings();
    EXPECT_EQ(protocol->commentStart, QLatin1Char(';'));
}

TEST(GCodeCustomTest, CapabilitiesPerFlavour)
{
    struct Row {
        const char *flavor;
        bool grbl, newJog, splitJob, clustering, crlf;
    };
    const Row rows[] = {
        { "grbl", true, true, true, false, true },
        { "grbl_m3", true, false, true, false, true },
        { "grblhal", true, true, true, true, true },
        { "fluidnc", true, true, true, true, true },
        { "gerbil_stm", false, true, true, false, true },
        { "smoothie", false, false, false, true, true },
        { "marlin", false, false, false, false, true },
        { "linuxcnc", false, false, false, false, true },
        { "rrf_http", false, false, false, false, false },
        { "wecreat_http", false, false, false, false, false },
    };
    int checked = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flavor);
        UserDeviceDef device;
        auto protocol = makeCustomProtocol(device, row.flavor);
        ASSERT_TRUE(protocol);
        EXPECT_EQ(protocol->IsGRBL(), row.grbl);
        EXPECT_EQ(protocol->SupportsNewJog(), row.newJog);
        EXPECT_EQ(protocol->SupportsSplitJob(), row.splitJob);
        EXPECT_EQ(protocol->SupportsToolProbe(), row.splitJob);
        EXPECT_EQ(protocol->SupportsGCodeClustering(), row.clustering);
        EXPECT_EQ(protocol->SupportsFileCRLF(), row.crlf);
        EXPECT_EQ(protocol->SupportsReadSimulationValues(), row.grbl);
        EXPECT_EQ(protocol->SupportsContinuousJogXY(), row.newJog);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(rows)));
}

TEST(GCodeCustomTest, RealtimeTablesPerFlavour)
{
    UserDeviceDef device;
    auto hal = makeCustomProtocol(device, "grblhal");
    Protocol_GCode_Thread thread(hal.get());
    hal->ApplyRealtimeTable(&thread);
    EXPECT_TRUE(thread.IsImmediateCommand(QByteArray("\x87", 1)));
    EXPECT_EQ(thread.ImmediateCommands().value(char(0x18)), 32);
    EXPECT_EQ(thread.ImmediateCommands().size(), 3 + 24);
    EXPECT_TRUE(thread.IsImmediateCommand("!\n"));
    EXPECT_FALSE(thread.IsImmediateCommand("!!"));
}

TEST(GCodeCustomTest, OnlyErrorFifteenIsHarmless)
{
    UserDeviceDef device;
    auto protocol = makeCustomProtocol(device, "grbl");
    for (const char *reply : { "error:15", "error:15 (Travel exceeded)" }) {
        QString text = QString::fromLatin1(reply);
        EXPECT_TRUE(protocol->ErrorIsOK(text)) << reply;
    }
    for (const char *reply : { "error:150", "ERROR:15", "error:1", "" }) {
        QString text = QString::fromLatin1(reply);
        EXPECT_FALSE(protocol->ErrorIsOK(text)) << reply;
    }
}

TEST(GCodeCustomTest, FileExtensionsStartWithTheDevicesOwn)
{
    UserDeviceDef device;
    auto protocol = makeCustomProtocol(device, "grbl");
    device.Set(customTestKey("SaveFileExtension"), QStringLiteral("nc"));
    EXPECT_EQ(protocol->GetDataFileExtensions(),
              QStringList({ "nc", "gc", "g", "gcode", "txt", "ngc" }));
    EXPECT_EQ(device.GetJsonObject().value(customTestKey("LastExportExt")).toString(), "nc");
}

TEST(GCodeCustomTest, BlockEditsKeepOnlyWhatDiffersFromTheDefaults)
{
    UserDeviceDef device;
    auto protocol = makeCustomProtocol(device, "grbl");
    const QString home = protocol->blockEngine->GetBlockTemplate(QStringLiteral("home"));
    ASSERT_FALSE(home.isEmpty());
    protocol->SetGCodeBlocks({ { "home", home },
                               { "abort", QString() },
                               { "pause", QStringLiteral("M0") },
                               { "no_such_block", QString() } });
    EXPECT_EQ(protocol->userBlockManager->userBlocks.keys(),
              QStringList({ "no_such_block", "pause" }));
    EXPECT_EQ(protocol->GetPauseCommand(), "M0\n");
    EXPECT_FALSE(protocol->BlockIsDefault(QStringLiteral("pause")));
    EXPECT_TRUE(protocol->BlockIsDefault(QStringLiteral("home")));
    protocol->UpdateGCodeBlocks(QStringLiteral("home"), home);
    EXPECT_TRUE(protocol->userBlockManager->userBlocks.contains(QStringLiteral("home")));
}

TEST(GCodeCustomTest, AccessoryCommandsNeedTheirSwitch)
{
    UserDeviceDef device;
    auto protocol = makeCustomProtocol(device, "marlin");
    EXPECT_TRUE(protocol->GetVacuumOnCommand().isEmpty());
    EXPECT_TRUE(protocol->GetCoolantOnCommand().isEmpty());
    device.Set(customTestKey("HasCoolant"), true);
    protocol->ReadDeviceSettings();
    EXPECT_EQ(protocol->GetCoolantOnCommand(), "M8\n");
    EXPECT_TRUE(protocol->GetVacuumOnCommand().isEmpty()) << "the flavour has M10";
    protocol->SetSScale(1000);
    protocol->UpdateGCodeBlocks(QStringLiteral("fire_on"), QStringLiteral("M3 S{power}"));
    EXPECT_EQ(protocol->GetFireOnCommand(50), "M3 S500\n");
}

TEST(GCodeCustomTest, ModalGettersDropTheirComment)
{
    UserDeviceDef device;
    auto protocol = makeCustomProtocol(device, "grbl");
    protocol->UpdateGCodeBlocks(QStringLiteral("metric_modal"), QStringLiteral("G21 ;metric"));
    EXPECT_EQ(protocol->GetMetricModal(), "G21");
}

// --- Moves --------------------------------------------------------------------

class GCodeMoveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
        protocol = makeCustomProtocol(device, "grbl");
        protocol->jobVars->Reset();
        protocol->lastMotion = -1;
    }
    void TearDown() override { ENG.deviceUnits.SetUnits(UNITS_MM_SEC); }

    QByteArray move(Protocol_GCode_Base::MV_Type type, float x, float y, bool force = false)
    {
        QByteArray out;
        protocol->EmitMoveOrCut(type, Point2(x, y), out, false, 0, force);
        return out;
    }

    UserDeviceDef device;
    std::unique_ptr<Protocol_GCode_Custom> protocol;
};

TEST_F(GCodeMoveTest, UnchangedMovesWriteNothing)
{
    protocol->currentFeed = 10;
    protocol->currentPower = 1000;
    EXPECT_FALSE(move(Protocol_GCode_Base::MV_Rapid, 10, 10).isEmpty()) << "unknown tool state";
    EXPECT_TRUE(move(Protocol_GCode_Base::MV_Rapid, 10, 10).isEmpty());
    EXPECT_FALSE(move(Protocol_GCode_Base::MV_Cut, 20, 10).isEmpty());
    EXPECT_TRUE(move(Protocol_GCode_Base::MV_Cut, 20, 10).isEmpty());
    EXPECT_FALSE(move(Protocol_GCode_Base::MV_Cut, 20, 10, true).isEmpty()) << "forced";
    // 0.002 mm is below the move tolerance: nothing, and X stays.
    EXPECT_TRUE(move(Protocol_GCode_Base::MV_Cut, 20.002f, 10).isEmpty());
    EXPECT_FLOAT_EQ(protocol->jobVars->GetValue(GV_X, false), 20);
}

TEST_F(GCodeMoveTest, RotaryCutsTurnMillimetresIntoDegrees)
{
    // The rotary axis counts degrees in inch jobs too: no inch factor.
    for (const UNITS units : { UNITS_MM_SEC, UNITS_IN_MIN }) {
        SCOPED_TRACE(int(units));
        ENG.deviceUnits.SetUnits(units);
        protocol->jobVars->Reset();
        protocol->lastMotion = -1;
        protocol->rotaryEnabled = true;
        protocol->rotaryAxisLetter = 'A';
        protocol->rotaryCircumference = 3.1415927f * 50;
        protocol->rotaryScale = 360 / protocol->rotaryCircumference;
        protocol->currentFeed = 5; // mm/s
        move(Protocol_GCode_Base::MV_Rapid, 0, 0, true);
        protocol->jobVars->vars[GV_ROT].value = 0;
        protocol->jobVars->vars[GV_ROT].isSet = true;
        const QByteArray out = move(Protocol_GCode_Base::MV_Cut, 0, 10);
        const float degrees = protocol->jobVars->GetValue(GV_ROT, false);
        EXPECT_NEAR(degrees, 22.918f, 0.001f) << out.constData();
        // A pure rotary cut: t = 10 / feed, F = |dA| / t (per second here,
        // written per minute).
        const float t = 10.0f / 5.0f;
        EXPECT_NEAR(protocol->jobVars->GetValue(GV_SPEED, false), 22.918f / t, 0.01f);
        EXPECT_TRUE(out.contains("A22.918")) << out.constData();
    }
}

TEST_F(GCodeMoveTest, ZMovesFollowTheRelativeZRule)
{
    protocol->relativeZOnly = true;
    protocol->relativeMode = false;
    protocol->jobVars->SetValue(GV_Z, false, 5);
    QByteArray out;
    protocol->EmitZMove(5.004f, out);
    EXPECT_TRUE(out.isEmpty()) << "rounds to no step";
    protocol->EmitZMove(0, out);
    const QStringList lines = QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << out.constData();
    EXPECT_TRUE(lines.first().contains("G91")) << out.constData();
    EXPECT_TRUE(lines.last().contains("G90")) << out.constData();
    EXPECT_TRUE(out.contains("Z-5")) << out.constData();
    protocol->rotaryAxisLetter = 'Z';
    out.clear();
    protocol->EmitZMove(-3, out);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
