// The device list of the preferences: identifiers, the JSON form with the
// renaming of retired protocols, profile import and export, pruning.

#include "LivePreferencesTest.h"
#include "PureProtocol.h"

#include "app/PreferencesDevices.h"
#include "machine/device/ProtocolDescriptor.h"
#include "machine/protocol/Protocol.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <vector>

using OstraneTest::LivePreferencesTest;

namespace {

Protocol *devicesTestMakeProtocol() { return new OstraneTest::PureProtocol; }

// The one protocol the device tests count as registered.
ProtocolDescriptor s_devicesTestDescriptor(QStringLiteral("Devices Test Protocol"), QString(),
                                           &devicesTestMakeProtocol);

QJsonObject devicesTestDevice(const QString &displayName, const QString &guid = QString(),
                              const QString &protocol = QStringLiteral("Devices Test Protocol"))
{
    QJsonObject device { { QStringLiteral("Name"), protocol },
                         { QStringLiteral("Type"), QStringLiteral("Serial") },
                         { QStringLiteral("DisplayName"), displayName } };
    if (!guid.isNull())
        device.insert(QStringLiteral("GUID"), guid);
    return device;
}

QJsonObject devicesTestProfile(const QList<QJsonObject> &devices)
{
    QJsonArray array;
    for (const QJsonObject &device : devices)
        array.append(device);
    return QJsonObject { { QStringLiteral("DeviceList"), array } };
}

} // namespace

class PreferencesDevicesTest : public LivePreferencesTest {
protected:
    UserDeviceDef *addDevice(const QString &displayName, const QString &guid,
                             const QString &protocol = QStringLiteral("Devices Test Protocol"))
    {
        auto *device = new UserDeviceDef;
        device->DisplayName = displayName;
        device->GUID = guid;
        device->Name = protocol;
        live().DeviceList.append(device);
        return device;
    }
};

TEST_F(PreferencesDevicesTest, NewIdentifiersAreTenLettersOrDigitsAndUnused)
{
    const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{10}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = PreferencesDevices::GetNewDeviceGUID(live());
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
        addDevice(QStringLiteral("D%1").arg(i), id);
    }
}

TEST_F(PreferencesDevicesTest, ReadingRenamesRetiredProtocolsExactly)
{
    struct Case {
        const char *stored;
        const char *read;
    };
    const Case cases[] = {
        { "Smoothie", "Smoothieware" },
        { "Cohesion3D (Smoothie)", "Smoothieware" },
        { "Cohesion3D (GRBL)", "GRBL-LPC" },
        { "cohesion3d (grbl)", "cohesion3d (grbl)" },
        { "Gerbil (GRBL)", "GRBL" },
        { "Gistroy (GRBL)", "GRBL" },
        { "Due (GRBL)", "GRBL" },
        { "LaserLine NX-01", "GRBL" },
        { "Kent Lasers Solo-SE", "Trocen-AWC" },
        { "LaserUp (Ruida)", "Ruida" },
        { "Custom GCode", "Custom GCode" },
    };
    QJsonArray array;
    for (const Case &c : cases)
        array.append(
            devicesTestDevice(QStringLiteral("d"), QString(), QString::fromLatin1(c.stored)));

    const QList<UserDeviceDef *> devices = PreferencesDevices::ReadDevices(live(), array);
    ASSERT_EQ(devices.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(devices.at(i)->Name, QString::fromLatin1(cases[i].read));
    }
    qDeleteAll(devices);
}

TEST_F(PreferencesDevicesTest, ReadingGivesIdentifiersToDevicesWithoutASafeOne)
{
    struct Case {
        const char *name;
        QJsonValue guid; // undefined: no "GUID" member
        bool kept;
    };
    const Case cases[] = {
        { "plain", QStringLiteral("Ab3De6Gh9K"), true },
        { "older form", QStringLiteral("old_id-1"), true },
        { "missing", QJsonValue(QJsonValue::Undefined), false },
        { "empty", QStringLiteral(""), false },
        { "parent folder", QStringLiteral("../../outside"), false },
        { "separator", QStringLiteral("a/b"), false },
        { "blank", QStringLiteral("a b"), false },
        { "too long", QString(65, QLatin1Char('a')), false },
        { "not text", 12, false },
    };
    QJsonArray array;
    for (const Case &c : cases) {
        QJsonObject device = devicesTestDevice(QString::fromLatin1(c.name));
        if (!c.guid.isUndefined())
            device.insert(QStringLiteral("GUID"), c.guid);
        array.append(device);
    }
    array.append(42); // not an object: skipped

    const QRegularExpression newForm(QStringLiteral("^[A-Za-z0-9]{10}$"));
    const QList<UserDeviceDef *> devices = PreferencesDevices::ReadDevices(live(), array);
    ASSERT_EQ(devices.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.kept)
            EXPECT_EQ(devices.at(i)->GUID, c.guid.toString());
        else
            EXPECT_TRUE(newForm.match(devices.at(i)->GUID).hasMatch());
    }
    qDeleteAll(devices);

    EXPECT_TRUE(PreferencesDevices::ReadDevices(live(), QJsonObject()).isEmpty());
}

TEST_F(PreferencesDevicesTest, WritingUsesTheFullFormAndSkipsEmptySlots)
{
    UserDeviceDef *device = addDevice(QStringLiteral("Router"), QStringLiteral("Dev0000001"));
    device->Info = QStringLiteral("ttyUSB0");
    const QJsonArray array = PreferencesDevices::WriteDevices({ nullptr, device });
    ASSERT_EQ(array.size(), 1);
    const QJsonObject written = array.at(0).toObject();
    EXPECT_EQ(written.value(QStringLiteral("GUID")).toString(), QStringLiteral("Dev0000001"));
    EXPECT_EQ(written.value(QStringLiteral("Info")).toString(), QStringLiteral("ttyUSB0"));
}

TEST_F(PreferencesDevicesTest, ImportingTwiceNumbersTheNameAndGivesANewIdentifier)
{
    const QJsonObject profile = devicesTestProfile(
        { devicesTestDevice(QStringLiteral("Shop"), QStringLiteral("Shop000001")) });

    UserDeviceDef *first = PreferencesDevices::ImportDeviceProfile(live(), profile);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DisplayName, QStringLiteral("Shop"));
    EXPECT_EQ(first->GUID, QStringLiteral("Shop000001"));
    EXPECT_TRUE(first->NameBeforeRename.isEmpty());

    UserDeviceDef *second = PreferencesDevices::ImportDeviceProfile(live(), profile);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->DisplayName, QStringLiteral("Shop (1)"));
    EXPECT_EQ(second->NameBeforeRename, QStringLiteral("Shop"));
    EXPECT_NE(second->GUID, first->GUID);

    UserDeviceDef *third = PreferencesDevices::ImportDeviceProfile(live(), profile);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->DisplayName, QStringLiteral("Shop (2)"));
    EXPECT_EQ(live().DeviceList, (QList<UserDeviceDef *> { first, second, third }));
    EXPECT_EQ(QSet<QString>({ first->GUID, second->GUID, third->GUID }).size(), 3);
}

TEST_F(PreferencesDevicesTest, NamesCollideWithinOneProfileToo)
{
    addDevice(QStringLiteral("Other"), QStringLiteral("Taken00001"));
    UserDeviceDef *last = PreferencesDevices::ImportDeviceProfile(
        live(),
        devicesTestProfile({
            devicesTestDevice(QStringLiteral("Laser"), QStringLiteral("Taken00001")),
            devicesTestDevice(QStringLiteral("Laser"), QStringLiteral("Fresh00001")),
        }));
    ASSERT_EQ(live().DeviceList.size(), 3);
    EXPECT_EQ(last, live().DeviceList.at(2));
    EXPECT_EQ(live().DeviceList.at(1)->DisplayName, QStringLiteral("Laser"));
    EXPECT_NE(live().DeviceList.at(1)->GUID, QStringLiteral("Taken00001"));
    EXPECT_EQ(last->DisplayName, QStringLiteral("Laser (1)"));
    EXPECT_EQ(last->GUID, QStringLiteral("Fresh00001"));
}

TEST_F(PreferencesDevicesTest, ProfilesWithoutDevicesImportNothing)
{
    EXPECT_EQ(PreferencesDevices::ImportDeviceProfile(live(), QJsonObject()), nullptr);
    EXPECT_EQ(PreferencesDevices::ImportDeviceProfile(live(), devicesTestProfile({})), nullptr);
    EXPECT_EQ(PreferencesDevices::ImportDeviceProfile(
                  live(), QJsonObject { { QStringLiteral("DeviceList"), QStringLiteral("none") } }),
              nullptr);

    const struct {
        const char *name;
        QByteArray content;
    } files[] = {
        { "empty", "" },
        { "not json", "{ \"DeviceList\": [" },
        { "array", "[{\"DeviceList\": []}]" },
        { "no device list", "{\"Devices\": []}" },
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString profile = writeFile(
            QStringLiteral("home/%1.ozdev").arg(QLatin1String(file.name)), file.content);
        EXPECT_EQ(PreferencesDevices::ImportDeviceProfile(live(), profile), nullptr);
    }
    EXPECT_EQ(
        PreferencesDevices::ImportDeviceProfile(live(), path(QStringLiteral("home/missing.ozdev"))),
        nullptr);
    EXPECT_TRUE(live().DeviceList.isEmpty());
}

TEST_F(PreferencesDevicesTest, ExportedProfileImportsBackAsANumberedCopy)
{
    UserDeviceDef *device = addDevice(QStringLiteral("Router"), QStringLiteral("Router0001"));
    device->Info = QStringLiteral("192.168.1.20");
    device->LastDevLibraryPath = QStringLiteral("/home/u/tools.tools");
    device->LastCamera = QStringLiteral("cam0");
    device->MirrorY = true;
    device->JogSettings.moveJogSpeed = 25.0f;
    device->Set(QLatin1StringView("GridSnap"), 0.5f);

    const QString file = path(QStringLiteral("home/router.ozdev"));
    PreferencesDevices::ExportDeviceProfile(device, file);
    const QJsonObject doc = jsonObject(readFile(file));
    const QJsonArray list = doc.value(QStringLiteral("DeviceList")).toArray();
    ASSERT_EQ(list.size(), 1);
    for (const QString &key : UserDeviceDef::MachineLocalKeys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(list.at(0).toObject().contains(key));
    }

    UserDeviceDef *copy = PreferencesDevices::ImportDeviceProfile(live(), file);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->DisplayName, QStringLiteral("Router (1)"));
    EXPECT_NE(copy->GUID, device->GUID);
    EXPECT_FALSE(copy->GUID.isEmpty());
    EXPECT_TRUE(copy->Info.isEmpty());
    EXPECT_TRUE(copy->LastDevLibraryPath.isEmpty());
    EXPECT_TRUE(copy->MirrorY);
    EXPECT_EQ(copy->JogSettings, device->JogSettings);
    EXPECT_EQ(copy->GetJsonObject(), device->GetJsonObject());
    EXPECT_EQ(copy->Name, device->Name);
}

TEST_F(PreferencesDevicesTest, PruningKeepsTheDefaultOnTheSameDevice)
{
    const QString registered = QStringLiteral("Devices Test Protocol");
    const QString unknown = QStringLiteral("Retired Protocol");
    struct Case {
        const char *name;
        QList<bool> registeredDevices; // one entry per device, in order
        int defaultBefore;
        int defaultAfter;
        int remaining;
    };
    const Case cases[] = {
        { "default after a removed device", { false, true, true }, 2, 1, 2 },
        { "default is removed", { true, true, false }, 2, 0, 2 },
        { "default before a removed device", { true, false, true }, 0, 0, 2 },
        { "all removed", { false, false }, 1, -1, 0 },
        { "nothing removed", { true, true }, 1, 1, 2 },
        { "no default", { false, true }, -1, -1, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesDevices::ReleaseDeviceList(live());
        QList<UserDeviceDef *> kept;
        for (qsizetype i = 0; i < c.registeredDevices.size(); ++i) {
            UserDeviceDef *device
                = addDevice(QStringLiteral("D%1").arg(i), QStringLiteral("Id%1").arg(i),
                            c.registeredDevices.at(i) ? registered : unknown);
            if (c.registeredDevices.at(i))
                kept.append(device);
        }
        live().DefaultDevice = c.defaultBefore;
        PreferencesDevices::PruneDeviceList(live());
        // Qt 6.4 compares two empty pointer lists through memcmp(nullptr, ...).
        EXPECT_EQ(std::vector<UserDeviceDef *>(live().DeviceList.begin(), live().DeviceList.end()),
                  std::vector<UserDeviceDef *>(kept.begin(), kept.end()));
        EXPECT_EQ(live().DeviceList.size(), c.remaining);
        EXPECT_EQ(live().DefaultDevice, c.defaultAfter);
    }
}

TEST_F(PreferencesDevicesTest, PruningActsOnTheLivePreferences)
{
    addDevice(QStringLiteral("Old"), QStringLiteral("Old0000001"), QStringLiteral("Retired"));
    Preferences scratch;
    scratch.DeviceList.append(new UserDeviceDef); // unregistered, but not live
    PreferencesDevices::PruneDeviceList(scratch);
    EXPECT_TRUE(live().DeviceList.isEmpty());
    EXPECT_EQ(scratch.DeviceList.size(), 1);
}

TEST_F(PreferencesDevicesTest, RemovedCurrentDeviceIsNoLongerCurrent)
{
    OstraneTest::PureProtocol protocol;
    ENG.protocol = &protocol;

    ENG.userDevice
        = addDevice(QStringLiteral("Old"), QStringLiteral("Old0000001"), QStringLiteral("Retired"));
    protocol.SetDevicePointer(ENG.userDevice);
    PreferencesDevices::PruneDeviceList(live());
    EXPECT_EQ(ENG.userDevice, nullptr);
    EXPECT_EQ(protocol.settings, nullptr);

    ENG.userDevice = addDevice(QStringLiteral("Kept"), QStringLiteral("Kept000001"));
    protocol.SetDevicePointer(ENG.userDevice);
    PreferencesDevices::PruneDeviceList(live());
    EXPECT_EQ(ENG.userDevice, live().DeviceList.first());

    PreferencesDevices::ReleaseDeviceList(live());
    EXPECT_TRUE(live().DeviceList.isEmpty());
    EXPECT_EQ(ENG.userDevice, nullptr);
    EXPECT_EQ(protocol.settings, nullptr);
    ENG.protocol = nullptr;
}

TEST_F(PreferencesDevicesTest, BundleImportSaysItIsNotAvailable)
{
    const QString bundle = writeFile(QStringLiteral("home/shop.ozzip"), "zip");
    OstraneTest::MessageResponder responder;
    responder.Answer(QStringLiteral("Import Settings Bundle"), QStringLiteral("OK"));
    PreferencesDevices::ImportBundleFile(bundle, nullptr, false, false);
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_TRUE(responder.Shown().first().body.contains(QStringLiteral("not available")));
    EXPECT_TRUE(responder.Shown().first().body.contains(bundle));
    EXPECT_TRUE(responder.Unexpected().isEmpty());
    EXPECT_TRUE(live().DeviceList.isEmpty());
}
