#include "machine/protocol/UserDeviceDef.h"

#include "app/MemorySecretStore.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject deviceJson(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A device object as a full write produces it, with members this build
// only carries ("Width", "Macros", "Checklist", "ReverseIntervals").
const char *const kFullDevice = R"({
    "Name": "Custom GCode", "ProfilePath": "Custom GCode/Shapeoko", "Type": "Serial",
    "Info": "ttyUSB0", "DisplayName": "Shop router", "GUID": "Ab3De6Gh9K",
    "MirrorX": true, "MirrorY": false, "HomeOnStartup": true,
    "LastCamera": "cam0", "LastCameraName": "USB Camera",
    "LastDevLibraryPath": "/home/u/tools.tools",
    "LastMachineExportPath": "/home/u/out", "LastMachineExportFormat": "nc",
    "MoveJogDistance": 5, "MoveJogSpeed": 20, "MoveJogZDistance": 1,
    "MoveJogZSpeed": 2, "ToolPower": 50, "MoveJogFromOrigin": false, "JogContinuous": true,
    "Width": 400, "Height": 300, "XYOrigin": 0,
    "Checklist": "check the clamps", "ReverseIntervalCompensation": true,
    "ReverseIntervals": [{"Speed": 1, "LineShift": 2, "StartAdjust": 3}],
    "RestAppApiAuths": [{"appName": "Pendant", "capabilities": ["state"]}],
    "Macros": [{"Label": "Park", "Content": "G0 X0 Y0"}],
    "Settings": {"GridSnap": 0.5, "Units": 1}
})";

// Puts a store in place of the keyring for one test.
class SecretStoreSwap {
public:
    explicit SecretStoreSwap(SecretStore *store)
        : m_previous(SecretStore::SetInstance(std::unique_ptr<SecretStore>(store)))
    {
    }
    ~SecretStoreSwap() { SecretStore::SetInstance(std::move(m_previous)); }

private:
    std::unique_ptr<SecretStore> m_previous;
};

} // namespace

TEST(UserDeviceDefTest, NewDeviceHasTheDocumentedDefaults)
{
    UserDeviceDef device;
    EXPECT_EQ(device.DisplayName, QStringLiteral("unnamed"));
    EXPECT_TRUE(device.GUID.isEmpty());
    EXPECT_FALSE(device.MirrorX);
    EXPECT_FALSE(device.MirrorY);
    EXPECT_FLOAT_EQ(device.JogSettings.moveJogSpeed, 40.0f / 3.0f);
    EXPECT_FLOAT_EQ(device.JogSettings.moveJogZSpeed, 4.1666f);
    EXPECT_FLOAT_EQ(device.JogSettings.moveJogDistance, 10.0f);
    EXPECT_FLOAT_EQ(device.JogSettings.moveJogZDistance, 10.0f);
    EXPECT_TRUE(device.JogSettings.moveJogFromOrigin);
    EXPECT_FALSE(device.JogSettings.jogContinuous);
}

TEST(UserDeviceDefTest, FullFormRoundTripLosesNothing)
{
    const QJsonObject input = deviceJson(kFullDevice);
    UserDeviceDef device;
    ASSERT_TRUE(device.ReadFrom(input));

    EXPECT_EQ(device.Name, QStringLiteral("Custom GCode"));
    EXPECT_EQ(device.DisplayName, QStringLiteral("Shop router"));
    EXPECT_EQ(device.GUID, QStringLiteral("Ab3De6Gh9K"));
    EXPECT_TRUE(device.MirrorX);
    EXPECT_TRUE(device.HomeOnStartup);
    EXPECT_EQ(device.LastDevLibraryPath, QStringLiteral("/home/u/tools.tools"));
    EXPECT_EQ(device.JogSettings, (DeviceJogSettings { 5, 1, 20, 2, 50, false, true }));
    float snap = 0;
    EXPECT_TRUE(device.Get(QLatin1StringView("GridSnap"), snap));
    EXPECT_FLOAT_EQ(snap, 0.5f);

    QJsonObject output;
    ASSERT_TRUE(device.WriteTo(output, false));
    EXPECT_EQ(output, input) << QJsonDocument(output).toJson().constData();

    // A copy writes the same.
    const UserDeviceDef copy = device;
    QJsonObject copied;
    copy.WriteTo(copied, false);
    EXPECT_EQ(copied, input);
}

TEST(UserDeviceDefTest, ExportFormLeavesOutInstallationSpecificMembers)
{
    UserDeviceDef device;
    ASSERT_TRUE(device.ReadFrom(deviceJson(kFullDevice)));
    QJsonObject exported;
    device.WriteTo(exported, true);

    for (const QString &key : UserDeviceDef::MachineLocalKeys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(exported.contains(key));
    }
    for (const char *kept : { "Name", "DisplayName", "Type", "MirrorX", "HomeOnStartup",
                              "MoveJogSpeed", "Width", "Macros", "Settings", "RestAppApiAuths" }) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(exported.contains(QLatin1String(kept)));
    }
}

TEST(UserDeviceDefTest, DisplayNameFollowsProtocolAndTypeUnlessGiven)
{
    struct Case {
        const char *json;
        const char *displayName;
    };
    const Case cases[] = {
        { R"({"Name": "GRBL", "Type": "Serial"})", "GRBL - Serial" },
        { R"({"Name": "GRBL"})", "GRBL" },
        { R"({"Name": "GRBL", "Type": "Serial", "DisplayName": "Mine"})", "Mine" },
        { R"({"Name": "GRBL", "DisplayName": 7})", "GRBL" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        UserDeviceDef device;
        ASSERT_TRUE(device.ReadFrom(deviceJson(c.json)));
        EXPECT_EQ(device.DisplayName, QString::fromLatin1(c.displayName));
        EXPECT_EQ(device.ProfilePath, QStringLiteral("GRBL"));
    }
}

TEST(UserDeviceDefTest, MistypedOrMissingMembersKeepTheirValues)
{
    UserDeviceDef device;
    ASSERT_TRUE(device.ReadFrom(deviceJson(
        R"({"GUID": "Abc", "Type": "Serial", "MirrorX": true, "MoveJogSpeed": 12, "LastCamera": "c"})")));
    ASSERT_TRUE(device.ReadFrom(deviceJson(
        R"({"GUID": 5, "MirrorX": "no", "MoveJogSpeed": "fast", "LastCamera": null,
            "MoveJogDistance": 1e300})")));
    EXPECT_EQ(device.GUID, QStringLiteral("Abc"));
    EXPECT_EQ(device.Type, QStringLiteral("Serial"));
    EXPECT_TRUE(device.MirrorX);
    EXPECT_FLOAT_EQ(device.JogSettings.moveJogSpeed, 12.0f);
    EXPECT_FLOAT_EQ(device.JogSettings.moveJogDistance, 10.0f); // beyond float: refused
    EXPECT_EQ(device.LastCamera, QStringLiteral("c"));
}

TEST(UserDeviceDefTest, ExportSettingsMoveOutOfTheFreeFormSettings)
{
    UserDeviceDef device;
    ASSERT_TRUE(device.ReadFrom(deviceJson(
        R"({"Settings": {"LastMachineExportPath": "/out", "LastMachineExportFormat": "gc",
                         "GridSnap": 1}})")));
    EXPECT_EQ(device.LastMachineExportPath, QStringLiteral("/out"));
    EXPECT_EQ(device.LastMachineExportFormat, QStringLiteral("gc"));
    EXPECT_FALSE(device.GetJsonObject().contains(QStringLiteral("LastMachineExportPath")));
    EXPECT_FALSE(device.GetJsonObject().contains(QStringLiteral("LastMachineExportFormat")));
    EXPECT_TRUE(device.GetJsonObject().contains(QStringLiteral("GridSnap")));
}

TEST(UserDeviceDefTest, PairingSecretsOfOlderFilesMoveToTheSecretStore)
{
    auto *store = new MemorySecretStore;
    const SecretStoreSwap swap(store);

    UserDeviceDef device;
    ASSERT_TRUE(device.ReadFrom(deviceJson(R"({
        "Name": "GRBL", "GUID": "Dev1234567", "RestPendantSecret": "pendant-s3cret",
        "RestAppApiAuths": [{"appName": "Phone", "secret": "app-s3cret",
                             "capabilities": ["state", "control"]}, 3]
    })")));
    for (const bool forExport : { false, true }) {
        SCOPED_TRACE(forExport);
        QJsonObject written;
        device.WriteTo(written, forExport);
        const QByteArray text = QJsonDocument(written).toJson();
        EXPECT_FALSE(text.contains("s3cret")) << text.constData();
        const QJsonArray auths = written.value(QStringLiteral("RestAppApiAuths")).toArray();
        ASSERT_EQ(auths.size(), 2);
        EXPECT_EQ(auths.at(0).toObject().value(QStringLiteral("appName")).toString(),
                  QStringLiteral("Phone"));
        EXPECT_EQ(auths.at(0).toObject().value(QStringLiteral("capabilities")).toArray().size(), 2);
    }
    EXPECT_EQ(store->Items().value(UserDeviceDef::PendantSecretKey(QStringLiteral("Dev1234567"))),
              QStringLiteral("pendant-s3cret"));
    EXPECT_EQ(store->Items().value(UserDeviceDef::AppSecretKey(QStringLiteral("Dev1234567"),
                                                               QStringLiteral("Phone"))),
              QStringLiteral("app-s3cret"));
}
