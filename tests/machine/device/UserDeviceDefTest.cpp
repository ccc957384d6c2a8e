#include "machine/device/UserDeviceDef.h"

#include "machine/device/ProtocolDescriptor.h"
#include "settings/MemorySecretStore.h"
#include "operations/CutSetting.h"

#include "CapturedLog.h"
#include "PureProtocol.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTcpServer>

#include <cmath>

namespace {

QJsonObject deviceJson(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The keys sorted and joined, so a failure shows which differ.
QString keysOf(const QJsonObject &object) { return object.keys().join(QLatin1Char(' ')); }

QString keysOf(QStringList keys)
{
    keys.sort();
    return keys.join(QLatin1Char(' '));
}

// Puts an in-memory store in place of the keyring for one test.
class SecretStoreSwap {
public:
    SecretStoreSwap()
        : store(new MemorySecretStore)
        , m_previous(SecretStore::SetInstance(std::unique_ptr<SecretStore>(store)))
    {
    }
    ~SecretStoreSwap() { SecretStore::SetInstance(std::move(m_previous)); }
    MemorySecretStore *store;

private:
    std::unique_ptr<SecretStore> m_previous;
};

QString pngBase64(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

Protocol *deviceTestMakeProtocol() { return new OstraneTest::PureProtocol; }
ProtocolDescriptor s_deviceTestDescriptor(QStringLiteral("Device Test Protocol"),
                                          QStringLiteral(":/none.png"), &deviceTestMakeProtocol);

} // namespace

TEST(UserDeviceDefTest, NewSerialRecordWritesExactlyItsKeysAndReadsBackEqual)
{
    const SecretStoreSwap swap;
    UserDeviceDef device;
    device.Type = ConnectionTypes::Serial;
    device.Name = QStringLiteral("Custom GCode");
    QJsonObject full;
    ASSERT_TRUE(device.WriteTo(full, UserDeviceDef::Form::Full));

    const QStringList expected {
        "Name",
        "ProfilePath",
        "Type",
        "DisplayName",
        "Width",
        "Height",
        "MirrorX",
        "MirrorY",
        "HomeOnStartup",
        "ProcessOffsetX",
        "ProcessOffsetY",
        "Laser2OffsetX",
        "Laser2OffsetY",
        "EnableProcessOffset",
        "EnableLaser2Offset",
        "MoveJogDistance",
        "MoveJogSpeed",
        "MoveJogZDistance",
        "MoveJogZSpeed",
        "ToolPower",
        "MoveJogFromOrigin",
        "JogContinuous",
        "PositionTimerEnable",
        "RestPendantEnabled",
        "RestPendantPort",
        "RestAppApiEnabled",
        "RestAppApiPort",
        "RestAppApiAuths",
        "CustomErrorCodes",
        "CustomAlarmCodes",
        "XYOrigin",
        "ZOrigin",
        "XDir",
        "YDir",
        "ZDir",
        "Info",
        "GUID",
        "LastCamera",
        "LastCameraName",
        "LastDevLibraryPath",
        "LastMachineExportPath",
        "LastMachineExportFormat",
        "ReverseIntervalCompensation",
        "Checklist",
        "Settings",
        "Macros",
    };
    EXPECT_EQ(keysOf(full), keysOf(expected));
    EXPECT_EQ(full.value("Type").toString(), QStringLiteral("Serial"));
    EXPECT_EQ(full.value("DisplayName").toString(), QStringLiteral("unnamed"));
    EXPECT_EQ(full.value("ProfilePath").toString(), QStringLiteral("Custom GCode"));
    EXPECT_EQ(full.value("XYOrigin").toInt(), 3);
    EXPECT_NEAR(full.value("MoveJogSpeed").toDouble(), 13.333333, 1e-5);
    EXPECT_NEAR(full.value("MoveJogZSpeed").toDouble(), 4.1666, 1e-5);
    EXPECT_TRUE(full.value("RestAppApiAuths").toArray().isEmpty());
    EXPECT_TRUE(full.value("Macros").isArray());

    QJsonObject profile;
    device.WriteTo(profile, UserDeviceDef::Form::Profile);
    for (const QString &key : UserDeviceDef::MachineLocalKeys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(profile.contains(key));
    }

    // Z origin and mirror flags survive a write and read.
    device.ZOrigin = 1;
    device.MirrorX = true;
    device.MirrorY = true;
    device.Width = 640;
    device.Height = 480;
    device.ReverseIntervalCompensation = true;
    device.ReverseIntervals = { { 100, 0.2f, 0 } };
    device.Macros = { { QStringLiteral("Park"), QStringLiteral("G0 X0"), QString() } };
    device.UserCoords = { { QStringLiteral("Vise"), 1, 2, 3, true, false } };
    QJsonObject written;
    device.WriteTo(written);
    UserDeviceDef back;
    ASSERT_TRUE(back.ReadFrom(written));
    QJsonObject rewritten;
    back.WriteTo(rewritten);
    EXPECT_EQ(rewritten, written) << QJsonDocument(rewritten).toJson().constData();
    EXPECT_EQ(back.ZOrigin, 1);
    EXPECT_TRUE(back.MirrorX && back.MirrorY);
}

TEST(UserDeviceDefTest, ReadingFollowsTheValueRules)
{
    struct Case {
        const char *json;
        bool result;
        const char *displayName;
        ConnectionType type;
        float width;
    };
    const Case cases[] = {
        { R"({"Name": "GRBL", "Type": "Serial"})", true, "GRBL - Serial", 0, 300 },
        { R"({"Name": "GRBL", "Type": "CDM"})", true, "GRBL - CDM", 0, 300 },
        { R"({"Name": "GRBL", "Type": "serial"})", false, "GRBL - serial", 13, 300 },
        { R"({"Name": "GRBL", "Type": "TCP", "Width": "400"})", true, "GRBL - TCP", 3, 300 },
        { R"({"Name": "GRBL", "Type": "None", "DisplayName": "Mine", "Width": 410})", true, "Mine",
          13, 410 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        UserDeviceDef device;
        EXPECT_EQ(device.ReadFrom(deviceJson(c.json)), c.result);
        EXPECT_EQ(device.DisplayName, QString::fromLatin1(c.displayName));
        EXPECT_EQ(device.Type, c.type);
        EXPECT_FLOAT_EQ(device.Width, c.width);
        EXPECT_FLOAT_EQ(device.Height, 200);
    }

    UserDeviceDef device;
    ASSERT_TRUE(device.ReadFrom(deviceJson(
        R"({"Type": "TCP", "Width": 500, "Height": 250, "ProcessOffsetX": 4, "RestPendantPort": 20001.9})")));
    EXPECT_EQ(device.RestPendantPort, 20001);
    // A second, layered object without a size keeps the size and offsets.
    ASSERT_TRUE(device.ReadFrom(deviceJson(R"({"Type": "TCP", "Width": "wide", "GUID": 5})")));
    EXPECT_FLOAT_EQ(device.Width, 500);
    EXPECT_FLOAT_EQ(device.Height, 250);
    EXPECT_FLOAT_EQ(device.ProcessOffsetX, 4);
    EXPECT_TRUE(device.GUID.isEmpty());
}

TEST(UserDeviceDefTest, MacrosMigrateFromTheOldSettingsKeys)
{
    UserDeviceDef device;
    ASSERT_TRUE(device.ReadFrom(deviceJson(R"({"Type": "Serial", "Settings": {
        "Macro0_Label": "Home", "Macro3_Content": "G28", "Other": 1}})")));
    ASSERT_EQ(device.Macros.size(), 2);
    EXPECT_EQ(device.Macros.at(0).label, QStringLiteral("Home"));
    EXPECT_EQ(device.Macros.at(1).content, QStringLiteral("G28"));
    EXPECT_EQ(keysOf(device.GetJsonObject()), QStringLiteral("Other"));

    CapturedLog log;
    UserDeviceDef object;
    object.ReadFrom(deviceJson(R"({"Macros": {"a": 1}, "Settings": {"Macro1_Label": "X"}})"));
    EXPECT_EQ(log.count(QStringLiteral("Macros entry is not an array!")), 1);
    ASSERT_EQ(object.Macros.size(), 1);
}

TEST(UserDeviceDefTest, SecretsAndRestSwitchesComeOnlyFromOwnPreferences)
{
    const SecretStoreSwap swap;
    const char *json = R"({"Name": "GRBL", "Type": "TCP", "GUID": "Dev1234567",
        "RestPendantEnabled": true, "RestAppApiEnabled": true,
        "RestPendantSecret": "pendant-s3cret",
        "RestAppApiAuths": [{"appName": "Phone", "secret": "app-s3cret",
                             "capabilities": ["state", "control"]}, 3]})";

    UserDeviceDef imported;
    ASSERT_TRUE(imported.ReadFrom(deviceJson(json), UserDeviceDef::Source::Outside));
    EXPECT_FALSE(imported.RestPendantEnabled);
    EXPECT_FALSE(imported.RestAppApiEnabled);
    EXPECT_TRUE(imported.RestPendantSecret.isEmpty());
    EXPECT_TRUE(imported.RestAppApiAuths.isEmpty());
    QJsonObject importedOut;
    imported.WriteTo(importedOut);
    EXPECT_TRUE(swap.store->Items().isEmpty());

    UserDeviceDef own;
    ASSERT_TRUE(own.ReadFrom(deviceJson(json), UserDeviceDef::Source::OwnPreferences));
    EXPECT_TRUE(own.RestPendantEnabled);
    ASSERT_EQ(own.RestAppApiAuths.size(), 1);
    for (const auto form : { UserDeviceDef::Form::Full, UserDeviceDef::Form::Profile }) {
        QJsonObject written;
        own.WriteTo(written, form);
        const QByteArray text = QJsonDocument(written).toJson();
        EXPECT_FALSE(text.contains("s3cret")) << text.constData();
    }
    EXPECT_EQ(swap.store->Items().value(UserDeviceDef::PendantSecretKey("Dev1234567")),
              QStringLiteral("pendant-s3cret"));
    EXPECT_EQ(swap.store->Items().value(UserDeviceDef::AppSecretKey("Dev1234567", "Phone")),
              QStringLiteral("app-s3cret"));

    // The next start reads them back from the store alone.
    QJsonObject saved;
    own.WriteTo(saved);
    UserDeviceDef restarted;
    ASSERT_TRUE(restarted.ReadFrom(saved, UserDeviceDef::Source::OwnPreferences));
    EXPECT_EQ(restarted.RestPendantSecret, QStringLiteral("pendant-s3cret"));
    ASSERT_EQ(restarted.RestAppApiAuths.size(), 1);
    EXPECT_EQ(restarted.RestAppApiAuths.at(0).secret, QStringLiteral("app-s3cret"));
}

TEST(UserDeviceDefTest, HostileObjectsReadWithoutCrashOrNonFiniteMembers)
{
    QJsonArray huge;
    for (int i = 0; i < 20000; ++i)
        huge.append(QJsonObject { { "Speed", i }, { "Name", QString::number(i) } });
    const QString bigIcon(UserDeviceDef::MaxIconTextBytes + 8, QLatin1Char('A'));
    const QJsonObject hostile[] = {
        deviceJson(R"({"Width": "NaN", "Height": "inf", "XYOrigin": "3", "ZOrigin": 1e300,
                       "MoveJogSpeed": [1], "Macros": [1, "x", null], "UserCoords": {"a": 1},
                       "ReverseIntervals": "NaN", "ProbeList": [7], "Settings": 5})"),
        QJsonObject { { "ReverseIntervals", huge },
                      { "UserCoords", huge },
                      { "Macros", huge },
                      { "OperationsLibraries", huge },
                      { "ProbeList", huge } },
        QJsonObject {
            { "Settings",
              QJsonObject { { "DeviceIcon", bigIcon },
                            { "VendorInfo", QJsonObject { { "device_png", bigIcon } } } } } },
        QJsonObject { { "Width", -1e39 }, { "RestPendantPort", 1e12 }, { "XDir", -1e10 } },
    };
    for (const QJsonObject &object : hostile) {
        UserDeviceDef device;
        device.ReadFrom(object);
        device.GetIcon();
        for (const float value : { device.Width, device.Height, device.Depth, device.ProcessOffsetX,
                                   device.JogSettings.moveJogSpeed })
            EXPECT_TRUE(std::isfinite(value));
        for (const REV_INTERVAL &row : std::as_const(device.ReverseIntervals))
            EXPECT_TRUE(std::isfinite(row.Speed) && std::isfinite(row.LineShift));
        EXPECT_LE(device.ReverseIntervals.size(), 10000);
        EXPECT_LE(device.Macros.size(), 10000);
        QJsonObject written;
        device.WriteTo(written);
    }
}

TEST(UserDeviceDefTest, IconsComeFromSettingsVendorThenProtocol)
{
    UserDeviceDef device;
    device.Name = QStringLiteral("Device Test Protocol");
    EXPECT_TRUE(device.GetIcon().isNull()); // the descriptor's path does not load

    QJsonObject settings { { "VendorInfo", QJsonObject { { "device_png", pngBase64(8, 8) } } } };
    device.SetJsonObject(settings);
    EXPECT_FALSE(device.GetVendorIcon().isNull());
    EXPECT_FALSE(device.GetIcon().isNull());

    settings.insert("DeviceIcon", QStringLiteral("not an image"));
    device.SetJsonObject(settings);
    EXPECT_FALSE(device.GetIcon().isNull()); // skipped, the vendor icon serves
}

// A vendor icon of millions of pixels once took seconds and a gigabyte to
// decode: past the icon budget it is not decoded at all.
TEST(UserDeviceDefTest, AHugeVendorIconIsNotDecoded)
{
    QImage huge(4200, 4200, QImage::Format_Grayscale8);
    huge.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(huge.save(&buffer, "PNG"));
    UserDeviceDef device;
    device.SetJsonObject(QJsonObject {
        { "VendorInfo", QJsonObject { { "device_png", QString::fromLatin1(png.toBase64()) } } } });
    EXPECT_TRUE(device.GetVendorIcon().isNull());
}

TEST(UserDeviceDefServicesTest, ProfilePathSplitsIntoTwoNames)
{
    struct Case {
        const char *path;
        const char *profile;
        const char *child;
    };
    const Case cases[] = { { "Vendor/Model/Extra", "Vendor", "Model" },
                           { "Vendor", "Vendor", "" },
                           { "", "", "" },
                           { "/Model", "", "Model" } };
    UserDeviceDef device;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        device.ProfilePath = QString::fromLatin1(c.path);
        device.SplitProfilePath();
        EXPECT_EQ(device.profileName, QString::fromLatin1(c.profile));
        EXPECT_EQ(device.childProfileName, QString::fromLatin1(c.child));
    }
}

TEST(UserDeviceDefServicesTest, ClampingFollowsOriginAndDirection)
{
    struct Case {
        const char *name;
        int xyOrigin;
        int xDir;
        float in;
        float out;
        bool positive;
    };
    const Case cases[] = {
        { "bottom left beyond width", 0, 1, 700, 599, true },
        { "top right, reversed X", 3, -1, 700, 599, true },
        { "top right negative side clamps positive to 0", 3, 1, 5, 0, false },
        { "top right negative side", 3, 1, -700, -599, false },
        { "bottom left below 0", 0, 1, -3, 0, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDeviceDef device;
        device.Width = 600;
        device.XYOrigin = c.xyOrigin;
        device.XDir = c.xDir;
        EXPECT_FLOAT_EQ(device.ClampX(c.in), c.out);
        EXPECT_EQ(device.IsXAxisPositive(), c.positive);
    }
    UserDeviceDef device;
    EXPECT_FLOAT_EQ(device.ClampZ(-20000), -10000); // depth 0: 10000 limit, Z origin top
    device.ZOrigin = 1;
    EXPECT_TRUE(device.IsZAxisPositive());
    EXPECT_FLOAT_EQ(device.ClampZ(-5), 0);
}

TEST(UserDeviceDefServicesTest, IntervalOffsetsInterpolateAndExtrapolate)
{
    UserDeviceDef device;
    device.ReverseIntervalCompensation = true;
    device.ReverseIntervals = { { 100, 0.2f, 0 }, { 200, 0.4f, 0.1f } };
    device.ReverseIntervals2 = { { 100, 0.5f, 0.5f }, { 100, 0.9f, 0.9f } };
    struct Case {
        float speed;
        int table;
        REV_INTERVAL expected;
    };
    const Case cases[] = {
        { 150, 0, { 150, 0.3f, 0.05f } },
        { 50, 0, { 50, 0.1f, 0 } },
        { 250, 0, { 250, 0.5f, 0.15f } },
        { 100, 1, { 100, 0.5f, 0.5f } }, // equal speeds: the lower row, no division by zero
        { 300, 1, { 300, 0.5f, 0.5f } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " table " << c.table);
        REV_INTERVAL out;
        device.GetIntervalOffsetFor(c.speed, out, c.table);
        EXPECT_FLOAT_EQ(out.Speed, c.expected.Speed);
        EXPECT_NEAR(out.LineShift, c.expected.LineShift, 1e-6);
        EXPECT_NEAR(out.StartAdjust, c.expected.StartAdjust, 1e-6);
    }
    device.ReverseIntervalCompensation = false;
    REV_INTERVAL off;
    device.GetIntervalOffsetFor(150, off, 0);
    EXPECT_EQ(off, (REV_INTERVAL { 150, 0, 0 }));
}

TEST(UserDeviceDefServicesTest, NextRestPortSkipsUsedAndHeldPorts)
{
    // A free range for this test: find a start where nothing listens yet.
    QTcpServer held;
    ASSERT_TRUE(held.listen(QHostAddress::LocalHost, 0));
    const int heldPort = held.serverPort();
    UserDeviceDef a;
    a.RestPendantPort = heldPort - 2;
    UserDeviceDef b;
    b.RestAppApiPort = heldPort - 1;
    const QList<UserDeviceDef *> devices { &a, nullptr, &b };
    const int port = UserDeviceDef::AssignNextRestPort(heldPort - 2, 10, devices);
    EXPECT_GT(port, heldPort);
    EXPECT_EQ(UserDeviceDef::AssignNextRestPort(heldPort, 0, devices), heldPort);
    EXPECT_EQ(UserDeviceDef::AssignNextPendantPort(heldPort, 1, devices), heldPort);
}

TEST(UserDeviceDefServicesTest, StoredCutSettingsAreOwnedCopiesSharedByDeviceCopies)
{
    CutSetting first;
    first.name = QStringLiteral("Outline");
    CutSetting second;
    second.name = QStringLiteral("Pocket");
    const QList<CutSetting *> given { &first, &second };

    UserDeviceDef device;
    device.StoreCutSettings(given, false);
    device.StoreCutSettings({ &second }, true);
    ASSERT_EQ(device.CutSettings[2].size(), 2);
    ASSERT_EQ(device.CutSettings[3].size(), 1);
    EXPECT_NE(device.CutSettings[2][0].get(), &first);
    EXPECT_EQ(device.CutSettings[2][1]->name, QStringLiteral("Pocket"));
    first.name = QStringLiteral("changed later");
    EXPECT_EQ(device.CutSettings[2][0]->name, QStringLiteral("Outline"));

    // A copy of the device keeps its settings alive after the original
    // replaces its store.
    UserDeviceDef copy = device;
    device.StoreCutSettings({}, false);
    EXPECT_TRUE(device.CutSettings[2].isEmpty());
    ASSERT_EQ(copy.CutSettings[2].size(), 2);
    EXPECT_EQ(copy.CutSettings[2][0]->name, QStringLiteral("Outline"));
    EXPECT_EQ(given.size(), 2);

    // Run-time members travel with copies and never reach the JSON.
    device.RunTimeFlags[1] = true;
    device.RunTimeText = QStringLiteral("session");
    const UserDeviceDef other = device;
    EXPECT_TRUE(other.RunTimeFlags[1]);
    EXPECT_EQ(other.RunTimeText, QStringLiteral("session"));
    QJsonObject json;
    device.WriteTo(json);
    EXPECT_FALSE(QJsonDocument(json).toJson().contains("session"));
}
