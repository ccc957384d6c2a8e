#include "machine/protocol/Protocol.h"

#include "machine/device/ProtocolDescriptor.h"
#include "machine/device/UserDeviceDef.h"
#include "core/MinList.h"

#include "MessageResponder.h"
#include "PureProtocol.h"
#include "TestSupport.h"

#include <QIcon>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// A protocol that remembers the flavour it was made for.
class FlavourProtocol : public OstraneTest::PureProtocol {
public:
    explicit FlavourProtocol(std::optional<QString> flavour)
        : flavour(std::move(flavour))
    {
    }
    std::optional<QString> flavour;
};

Protocol *makePlainTestProtocol() { return new FlavourProtocol(QStringLiteral("plain")); }

// Registered before main, as the real descriptors are.
ProtocolDescriptor s_flavourDescriptor(
    QStringLiteral("Test Flavoured"), QStringLiteral(":/none.png"),
    ProtocolDescriptor::Factory([](const std::optional<QString> &flavour) -> Protocol * {
        return new FlavourProtocol(flavour);
    }));
ProtocolDescriptor s_plainDescriptor(QStringLiteral("Test Plain"), QString(),
                                     &makePlainTestProtocol);

} // namespace

TEST(ProtocolRegistryTest, FindsDescriptorsByExactName)
{
    EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Flavoured")), &s_flavourDescriptor);
    EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Plain")), &s_plainDescriptor);
    for (const char *name : { "test flavoured", "Test Flavoured ", "Test", "", "GRBL" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Protocol::GetDesc(QString::fromLatin1(name)), nullptr);
    }
}

TEST(ProtocolRegistryTest, KeepsRegistrationOrderAndNeverOwnsDescriptors)
{
    EXPECT_FALSE(ProtocolDescriptor::GetList().ownsNodes);
    const int before = ProtocolDescriptor::GetList().Index(&s_flavourDescriptor);
    EXPECT_LT(before, ProtocolDescriptor::GetList().Index(&s_plainDescriptor));
    EXPECT_NE(ProtocolDescriptor::First(), nullptr);
}

TEST(ProtocolRegistryTest, DescriptorLeavesTheRegistryWhenDestroyed)
{
    const int count = ProtocolDescriptor::GetList().count;
    {
        ProtocolDescriptor temporary(QStringLiteral("Test Temporary"), QString(),
                                     &makePlainTestProtocol);
        EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Temporary")), &temporary);
        EXPECT_EQ(ProtocolDescriptor::GetList().count, count + 1);
    }
    EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Temporary")), nullptr);
    EXPECT_EQ(ProtocolDescriptor::GetList().count, count);
}

TEST(ProtocolRegistryTest, CreatesByNameWithTheFlavour)
{
    std::unique_ptr<Protocol> none(Protocol::Create(QStringLiteral("Test Flavoured")));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(static_cast<FlavourProtocol *>(none.get())->flavour.has_value());

    std::unique_ptr<Protocol> grbl(
        Protocol::Create(QStringLiteral("Test Flavoured"), QStringLiteral("grbl")));
    ASSERT_NE(grbl, nullptr);
    EXPECT_EQ(static_cast<FlavourProtocol *>(grbl.get())->flavour, QStringLiteral("grbl"));

    // A plain factory ignores the flavour.
    std::unique_ptr<Protocol> plain(
        Protocol::Create(QStringLiteral("Test Plain"), QStringLiteral("grbl")));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(static_cast<FlavourProtocol *>(plain.get())->flavour, QStringLiteral("plain"));

    EXPECT_EQ(Protocol::Create(QStringLiteral("test plain")), nullptr);
}

TEST(ProtocolRegistryTest, CreatesForADeviceFromItsFlavourSetting)
{
    EXPECT_EQ(Protocol::Create(static_cast<UserDeviceDef *>(nullptr)), nullptr);

    UserDeviceDef device;
    device.Name = QStringLiteral("Test Flavoured");
    std::unique_ptr<Protocol> noFlavour(Protocol::Create(&device));
    ASSERT_NE(noFlavour, nullptr);
    EXPECT_FALSE(static_cast<FlavourProtocol *>(noFlavour.get())->flavour.has_value());

    device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("fluidnc"));
    std::unique_ptr<Protocol> fluid(Protocol::Create(&device));
    ASSERT_NE(fluid, nullptr);
    EXPECT_EQ(static_cast<FlavourProtocol *>(fluid.get())->flavour, QStringLiteral("fluidnc"));

    device.Name = QStringLiteral("GRBL");
    EXPECT_EQ(Protocol::Create(&device), nullptr);
}

TEST(ProtocolRegistryTest, DevicePointerSetsAndClearsTheSettings)
{
    FlavourProtocol protocol(std::nullopt);
    EXPECT_EQ(protocol.settings, nullptr);
    UserDeviceDef device;
    protocol.SetDevicePointer(&device);
    EXPECT_EQ(protocol.settings, static_cast<SettingsObject *>(&device));
    protocol.SetDevicePointer(nullptr);
    EXPECT_EQ(protocol.settings, nullptr);
}

namespace {

// Overrides only the query that its followers forward to.
class ZProtocol : public OstraneTest::PureProtocol {
public:
    bool SupportsZ() override { return true; }
};

class OfflineProtocol : public OstraneTest::PureProtocol {
public:
    bool IsConnected() override { return false; }
};

} // namespace

TEST(ProtocolInterfaceTest, PureProtocolAnswersTheDefaults)
{
    OstraneTest::PureProtocol p;
    const std::pair<const char *, bool> trueAnswers[] = {
        { "IsConnected", p.IsConnected() },
        { "IsReady", p.IsReady() },
        { "IsDeviceOnline", p.IsDeviceOnline() },
        { "CanSendCommands", p.CanSendCommands() },
        { "SupportsComms", p.SupportsComms() },
        { "SkipsPortAutoSelect", p.SkipsPortAutoSelect() },
        { "IgnoresFastPausing", p.IgnoresFastPausing() },
        { "SupportsRotary", p.SupportsRotary() },
        { "SupportsSaveFile", p.SupportsSaveFile() },
        { "SupportsAutoPort", p.SupportsAutoPort() },
    };
    for (const auto &[name, answer] : trueAnswers) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(answer);
    }
    unsigned short port = 7;
    unsigned short second = 8;
    QList<int> ids;
    bool flag = false;
    int integer = 0;
    float a = 0;
    float b = 0;
    QString text;
    QByteArray bytes;
    const std::pair<const char *, bool> falseAnswers[] = {
        { "IsBusy", p.IsBusy() },
        { "GetUDPPorts", p.GetUDPPorts(port, second) },
        { "GetTCPPort", p.GetTCPPort(port) },
        { "GetUSBDeviceIds", p.GetUSBDeviceIds(ids) },
        { "UsesAsyncConnection", p.UsesAsyncConnection() },
        { "IsGRBL", p.IsGRBL() },
        { "IsGCodeCustom", p.IsGCodeCustom() },
        { "IsCustomGCode", p.IsCustomGCode() },
        { "UsesAltHandshake", p.UsesAltHandshake() },
        { "NoDiagonalScanMoves", p.NoDiagonalScanMoves() },
        { "SupportsMachineSettings", p.SupportsMachineSettings() },
        { "SupportsDTR", p.SupportsDTR() },
        { "SupportsControllerInfo", p.SupportsControllerInfo() },
        { "GetControllerInfo", p.GetControllerInfo(text) },
        { "SupportsBaudRate", p.SupportsBaudRate() },
        { "SupportsGCodeClustering", p.SupportsGCodeClustering() },
        { "SupportsSetOrigin", p.SupportsSetOrigin() },
        { "SupportsGoToOrigin", p.SupportsGoToOrigin() },
        { "SupportsFinishPosition", p.SupportsFinishPosition() },
        { "SkipsBoundsCheck", p.SkipsBoundsCheck() },
        { "SupportsZ", p.SupportsZ() },
        { "SupportsZJog", p.SupportsZJog() },
        { "DefaultRelativeZOnly", p.DefaultRelativeZOnly() },
        { "SupportsFocusZ", p.SupportsFocusZ() },
        { "SupportsAJog", p.SupportsAJog() },
        { "SupportsConsole", p.SupportsConsole() },
        { "SendConsoleCommand", p.SendConsoleCommand(bytes, false) },
        { "IsGCodeProtocol", p.IsGCodeProtocol() },
        { "IsGalvo", p.IsGalvo() },
        { "SupportsG0Overscan", p.SupportsG0Overscan() },
        { "SupportsG53Jog", p.SupportsG53Jog() },
        { "SupportsTightFrame", p.SupportsTightFrame() },
        { "SupportsQPulseFrequency", p.SupportsQPulseFrequency() },
        { "SupportsQPulseWidth", p.SupportsQPulseWidth() },
        { "SupportsSScale", p.SupportsSScale() },
        { "SupportsMarlinM3", p.SupportsMarlinM3() },
        { "SupportsInlinePower", p.SupportsInlinePower() },
        { "SupportsFire", p.SupportsFire() },
        { "SupportsAirAssistSettings", p.SupportsAirAssistSettings() },
        { "SupportsFeeder", p.SupportsFeeder() },
        { "GetRotarySettings", p.GetRotarySettings(flag, integer, a, b) },
        { "SupportsSplitMarking", p.SupportsSplitMarking() },
        { "SupportsCylinderCorrection", p.SupportsCylinderCorrection() },
        { "ReverseZJog", p.ReverseZJog() },
        { "IsPaused", p.IsPaused() },
        { "Pause", p.Pause() },
        { "Resume", p.Resume() },
        { "Stop", p.Stop() },
        { "HidesTightFrame", p.HidesTightFrame() },
        { "NeedsPositionForZJog", p.NeedsPositionForZJog() },
        { "SupportsContinuousJog", p.SupportsContinuousJog() },
        { "JogStart", p.JogStart('X', 1, 10) },
        { "SupportsOverrides", p.SupportsOverrides() },
        { "SupportsFileUpload", p.SupportsFileUpload() },
        { "ErrorIsOK", p.ErrorIsOK(text) },
        { "SupportsCalibration", p.SupportsCalibration() },
        { "HasWorkOffset", p.HasWorkOffset() },
        { "SupportsReadSimulationValues", p.SupportsReadSimulationValues() },
    };
    for (const auto &[name, answer] : falseAnswers) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(answer);
    }
    EXPECT_EQ(port, 7); // the defaults leave the ports alone
    EXPECT_FLOAT_EQ(p.GetProgress(), -1);
    EXPECT_FLOAT_EQ(p.GetJobTime(), -1);
    EXPECT_FLOAT_EQ(p.GetJobRemain(), -1);
    EXPECT_FLOAT_EQ(p.GetSScale(), 1.0f);
    EXPECT_EQ(p.GetQPulseFrequencyRange(), Point2(20, 80));
    EXPECT_EQ(p.GetQPulseWidthRange(), Point2(1, 1000));
    EXPECT_EQ(p.UploadLaserFile(bytes, false, false), 2);
    for (const QByteArray &command :
         { p.GetFireOnCommand(50), p.GetFireOffCommand(), p.GetToolOnCommand(50),
           p.GetToolOffCommand(), p.GetAirOffCommand(), p.GetAirOnCommand(),
           p.GetCoolantOffCommand(), p.GetCoolantOnCommand(), p.GetVacuumOffCommand(),
           p.GetVacuumOnCommand() })
        EXPECT_TRUE(command.isEmpty());
}

TEST(ProtocolInterfaceTest, ForwardingDefaultsFollowTheOverriddenQuery)
{
    ZProtocol z;
    EXPECT_TRUE(z.SupportsZJog());
    EXPECT_TRUE(z.DefaultRelativeZOnly());
    EXPECT_TRUE(z.SupportsFocusZ());

    OfflineProtocol offline;
    EXPECT_FALSE(offline.IsDeviceOnline());
    EXPECT_FALSE(offline.CanSendCommands());
    EXPECT_FALSE(offline.IsReady());
}

TEST(ProtocolInterfaceTest, JogXYZMovesZFirstAndStopsWhenItFails)
{
    OstraneTest::PureProtocol p;
    p.zJogSucceeds = false;
    EXPECT_FALSE(p.JogXYZ(1, 2, 3, 10, 5, 0, OriginMachine));
    EXPECT_EQ(p.zJogs, 1);
    EXPECT_EQ(p.xyJogs, 0);
    p.zJogSucceeds = true;
    EXPECT_TRUE(p.JogXYZ(1, 2, 3, 10, 5, 0, OriginMachine));
    EXPECT_EQ(p.xyJogs, 1);
}

TEST(ProtocolServicesTest, PositionFormsPassTheReportOn)
{
    OstraneTest::PureProtocol p;
    p.positionX = 4;
    p.positionY = 5;
    ToolPosition position(9, 9, 9, 9);
    ASSERT_TRUE(p.GetPositions(position));
    EXPECT_EQ(position, ToolPosition(4, 5));
    EXPECT_FALSE(position.z.has_value()); // absent as reported, not kept

    p.positionKnown = false;
    EXPECT_FALSE(p.GetPositions(position));
    EXPECT_EQ(position, ToolPosition(4, 5)); // unchanged on failure
}

TEST(ProtocolServicesTest, WaitForPositionChecksOnceAtTimeOutZeroAndNeedsStrictTolerance)
{
    OstraneTest::PureProtocol p;
    p.positionX = 10;
    p.positionY = 10;
    EXPECT_TRUE(p.WaitForPosition(10.05f, 10, 0.1f, 0));
    EXPECT_EQ(p.positionQueries, 1);

    p.positionQueries = 0;
    // Exactly at the tolerance distance is not there yet.
    EXPECT_FALSE(p.WaitForPosition(10.5f, 10, 0.5f, 0));
    EXPECT_EQ(p.positionQueries, 1);

    OfflineProtocol offline;
    EXPECT_FALSE(offline.WaitForPosition(0, 0, 1, 1000));
    EXPECT_EQ(offline.positionQueries, 0);
}

TEST(ProtocolServicesTest, SettingsBackedStateNeedsADevice)
{
    OstraneTest::PureProtocol p;
    bool enabled = false;
    int axis = -1;
    float diameter = 0;
    float focus = 0;
    bool convex = false;
    EXPECT_FALSE(p.GetCylinderCorrectionSettings(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(p.SetCylinderCorrectionEnabled(true));
    EXPECT_FALSE(p.GetRotaryParkPosition().x.has_value());
    QList<Protocol::GALVO_AXIS_SETTINGS> rows;
    EXPECT_FALSE(p.WriteSplitExtraAxes(rows));

    UserDeviceDef device;
    p.SetDevicePointer(&device);
    ASSERT_TRUE(p.GetCylinderCorrectionSettings(enabled, axis, diameter, focus, convex));
    EXPECT_EQ(axis, 0);
    EXPECT_FLOAT_EQ(diameter, 50);
    EXPECT_FLOAT_EQ(focus, 100);
    EXPECT_TRUE(convex);

    p.SetRotaryParkPosition(ToolPosition(1, 2));
    EXPECT_EQ(p.GetRotaryParkPosition(), ToolPosition(1, 2));
    p.SetClassModel(QStringLiteral("M1"), false);
    EXPECT_EQ(p.GetClassModel(), QStringLiteral("M1"));

    Protocol::GALVO_AXIS_SETTINGS row;
    row.Steps = 200;
    row.Role = 1;
    rows = { Protocol::GALVO_AXIS_SETTINGS(), row };
    ASSERT_TRUE(p.WriteSplitExtraAxes(rows));
    QList<Protocol::GALVO_AXIS_SETTINGS> back;
    ASSERT_TRUE(p.ReadSplitExtraAxes(back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_FLOAT_EQ(back.at(1).Steps, 200);
    EXPECT_EQ(back.at(1).Role, 1);
    EXPECT_EQ(back.at(0).MaxSpeed, 3000);
    EXPECT_EQ(p.GetAxisLetter(3), QStringLiteral("A"));
    EXPECT_EQ(p.GetAxisLetter(5), QStringLiteral("Invalid"));
}

TEST(ProtocolServicesTest, CapabilitiesComeFromTheDeviceSettings)
{
    EXPECT_FALSE(Protocol::CapabilitiesOf(nullptr).hasAtc);
    OstraneTest::PureProtocol p;
    EXPECT_FALSE(Protocol::CapabilitiesOf(&p).hasAtc) << "no device yet";

    UserDeviceDef device;
    p.SetDevicePointer(&device);
    EXPECT_FALSE(Protocol::CapabilitiesOf(&p).hasAtc) << "the key is absent";
    device.Set(QLatin1StringView("HasATC"), true);
    EXPECT_TRUE(Protocol::CapabilitiesOf(&p).hasAtc);
    device.Set(QLatin1StringView("HasATC"), false);
    EXPECT_FALSE(Protocol::CapabilitiesOf(&p).hasAtc);
}

TEST(ProtocolServicesTest, SplitAxisValidationNamesTheBadRow)
{
    auto tiling = [](int axis, int wire) {
        Protocol::GALVO_AXIS_SETTINGS row;
        row.Axis = axis;
        row.WireAxis = wire;
        return row;
    };
    auto other = [](int wire) {
        Protocol::GALVO_AXIS_SETTINGS row;
        row.Role = 1;
        row.WireAxis = wire;
        return row;
    };
    struct Case {
        const char *name;
        QList<Protocol::GALVO_AXIS_SETTINGS> rows;
        bool valid;
        int badRow;
        const char *errorStart;
    };
    const Case cases[] = {
        { "empty", {}, false, -1, "Split marking requires one or two tiling axes, but 0 are" },
        { "three tiling",
          { tiling(0, 1), tiling(1, 2), tiling(0, 3) },
          false,
          2,
          "Split marking requires one or two tiling axes, but 3 are" },
        { "first not tiling", { other(1), tiling(0, 2) }, false, 0, "The first configured axis" },
        { "same page axis", { tiling(0, 1), tiling(0, 2) }, false, 1, "The two tiling axes" },
        { "shared motor", { tiling(0, 1), other(2), other(1) }, false, 2, "Axis 1 is used" },
        { "valid", { tiling(0, 1), tiling(1, 2), other(3) }, true, -1, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        int badRow = 99;
        EXPECT_EQ(Protocol::ValidateSplitAxes(c.rows, error, &badRow), c.valid);
        EXPECT_EQ(badRow, c.badRow);
        EXPECT_EQ(error.left(qsizetype(strlen(c.errorStart))), QLatin1String(c.errorStart));
    }
}

TEST(ProtocolServicesTest, ExternalAxisChecksStopAtTheFirstFailure)
{
    struct Case {
        const char *name;
        std::function<void(Protocol::GALVO_AXIS_SETTINGS &)> change;
        const char *error;
    };
    const Case cases[] = {
        { "defaults", [](auto &) {}, "" },
        { "unit count", [](auto &r) { r.UnitCount = 0; }, "The distance the steps" },
        { "steps", [](auto &r) { r.Steps = -1; }, "The number of steps" },
        { "min speed", [](auto &r) { r.MinSpeed = 0; }, "The minimum speed must" },
        { "max below min", [](auto &r) { r.MaxSpeed = 400; },
          "The minimum speed (500) cannot be higher than the maximum speed (400)." },
        { "home speed only when homing", [](auto &r) { r.HomeSpeed = 0; }, "" },
        { "home faster than max",
          [](auto &r) {
              r.DoHome = true;
              r.HomeSpeed = 4000;
          },
          "The homing speed (4000) cannot" },
        { "timeout applies always", [](auto &r) { r.HomeTimeout = 0; }, "The homing timeout" },
        { "return speed", [](auto &r) { r.ReturnSpeed = 0; }, "The return speed" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Protocol::GALVO_AXIS_SETTINGS row;
        c.change(row);
        QString error = QStringLiteral("stale");
        EXPECT_EQ(Protocol::ValidateExternalAxisSettings(row, error), *c.error == 0);
        EXPECT_EQ(error.left(qsizetype(strlen(c.error))), QLatin1String(c.error));
        if (*c.error == 0) {
            EXPECT_TRUE(error.isEmpty());
        }
    }
}

TEST(ProtocolRegistryTest, IconLoadsOncePerDescriptor)
{
    const int before = ProtocolDescriptor::IconLoadCount();
    s_flavourDescriptor.GetIcon();
    const QIcon again = s_flavourDescriptor.GetIcon();
    EXPECT_TRUE(again.isNull()); // the path does not load, and that is cached too
    EXPECT_EQ(ProtocolDescriptor::IconLoadCount(), before + 1);
}

TEST(ProtocolMessageBoxTest, ShowMessageAsksThroughTheMessageSeam)
{
    OstraneTest::MessageResponder responder;
    responder.Answer(QStringLiteral("Reset"), QStringLiteral("No"));
    responder.Answer(QStringLiteral("Done"), QStringLiteral("OK"));
    OstraneTest::PureProtocol protocol;
    EXPECT_FALSE(
        protocol.ShowMessage(QStringLiteral("Reset"), QStringLiteral("Reset now?"), true, true));
    EXPECT_TRUE(
        protocol.ShowMessage(QStringLiteral("Done"), QStringLiteral("Finished."), false, false));
    const QList<Core_Message::Box> shown = responder.Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].buttons, QStringList({ QStringLiteral("Yes"), QStringLiteral("No") }));
    EXPECT_EQ(shown[0].defaultButton, 0);
    EXPECT_EQ(shown[1].text, QStringLiteral("Finished."));
    EXPECT_TRUE(responder.Unexpected().isEmpty());
}
