#include "PreferencesDevices.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol.h"
#include "machine/device/UserDeviceDef.h"
#include "settings/Preferences.h"
#include "settings/PreferencesHooks.h"
#include "ui/kit/Core_Message.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

namespace {

constexpr qsizetype kPrefsDevicesIdLength = 10;

// Identifiers become folder names (the device's controller-settings
// backups), so one read from a file must be a plain, short name.
bool prefsDevicesIdIsSafe(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

// Protocol names of older versions and what they are called now.
QString prefsDevicesCurrentProtocolName(const QString &name)
{
    struct Renaming {
        const char *retired;
        const char *current;
    };
    static const Renaming renamings[] = {
        { "Smoothie", "Smoothieware" },      { "Cohesion3D (Smoothie)", "Smoothieware" },
        { "Cohesion3D (GRBL)", "GRBL-LPC" }, { "Gerbil (GRBL)", "GRBL" },
        { "Gistroy (GRBL)", "GRBL" },        { "Due (GRBL)", "GRBL" },
        { "LaserLine NX-01", "GRBL" },       { "Kent Lasers Solo-SE", "Trocen-AWC" },
        { "LaserUp (Ruida)", "Ruida" },
    };
    for (const Renaming &renaming : renamings) {
        if (name == QLatin1String(renaming.retired))
            return QString::fromLatin1(renaming.current);
    }
    return name;
}

// A device that is going away must not stay current: the records and the
// protocol would point at freed memory.
void prefsDevicesForgetIfCurrent(const UserDeviceDef *device)
{
    if (!device || ENG.userDevice != device)
        return;
    ENG.userDevice = nullptr;
    if (ENG.protocol)
        ENG.protocol->SetDevicePointer(nullptr);
}

void prefsDevicesShowUnavailable(QWidget *parent, const QString &title, const QString &text)
{
    Core_Message::ShowWarn(title, Core_Message::Escaped(text), false, false, parent);
}

// Makes every identifier of the list safe and unique.
void prefsDevicesRepairIds(Preferences &prefs)
{
    // Every identifier in use, so a new one is checked in constant time.
    QSet<QString> taken;
    for (const UserDeviceDef *device : std::as_const(prefs.DeviceList)) {
        if (device)
            taken.insert(device->GUID);
    }
    QSet<QString> seen;
    for (UserDeviceDef *device : std::as_const(prefs.DeviceList)) {
        if (!device)
            continue;
        if (device->GUID.isEmpty() || seen.contains(device->GUID)
            || !prefsDevicesIdIsSafe(device->GUID)) {
            device->GUID = PreferencesDevices::GetNewDeviceGUID(taken);
            taken.insert(device->GUID);
        }
        seen.insert(device->GUID);
    }
}

// The preferences' side of the list, which settings/ cannot do without the
// definitions' type.

SettingsObject *prefsDevicesCurrentSettings() { return ENG.userDevice; }

void prefsDevicesCopy(Preferences &target, const Preferences &source)
{
    for (const UserDeviceDef *device : source.DeviceList) {
        if (device)
            target.DeviceList.append(new UserDeviceDef(*device));
    }
}

QJsonArray prefsDevicesWrite(const Preferences &prefs)
{
    return PreferencesDevices::WriteDevices(prefs.DeviceList);
}

void prefsDevicesReadOwn(Preferences &prefs, const QJsonValue &value)
{
    PreferencesDevices::ReleaseDeviceList(prefs);
    prefs.DeviceList = PreferencesDevices::ReadDevices(prefs, value, true);
    prefsDevicesRepairIds(prefs);
}

void prefsDevicesRepairLibraryPaths(Preferences &prefs)
{
    for (UserDeviceDef *device : std::as_const(prefs.DeviceList)) {
        if (device)
            device->LastDevLibraryPath
                = Preferences::CleanLibraryPath(device->LastDevLibraryPath, "LastDevLibraryPath");
    }
    for (UserDeviceDef *device : std::as_const(prefs.DeviceList)) {
        if (!device)
            continue;
        if (!device->LastDevLibraryPath.isEmpty()) {
            device->LastDevLibraryPath = Preferences::LibraryPath(device->LastDevLibraryPath);
            Preferences::AddLibrary(prefs.ToolLibraries, device->LastDevLibraryPath);
        } else {
            device->LastDevLibraryPath = prefs.LastLibraryPath;
        }
    }
}

const bool s_prefsDevicesHooksInstalled = [] {
    PreferencesHooks &hooks = PreferencesHooks::Instance();
    hooks.currentDeviceSettings = &prefsDevicesCurrentSettings;
    hooks.releaseDevices = &PreferencesDevices::ReleaseDeviceList;
    hooks.copyDevices = &prefsDevicesCopy;
    hooks.writeDevices = &prefsDevicesWrite;
    hooks.readDevices = &prefsDevicesReadOwn;
    hooks.repairDeviceLibraryPaths = &prefsDevicesRepairLibraryPaths;
    return true;
}();

} // namespace

namespace PreferencesDevices {

void ReleaseDeviceList(Preferences &prefs)
{
    for (UserDeviceDef *&device : prefs.DeviceList) {
        prefsDevicesForgetIfCurrent(device);
        delete device;
        device = nullptr;
    }
    prefs.DeviceList.clear();
}

void PruneDeviceList(Preferences &prefs)
{
    Preferences *live = Globs::Prefs() ? Globs::Prefs() : &prefs;
    QList<UserDeviceDef *> &list = live->DeviceList;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        UserDeviceDef *device = list.at(i);
        if (device && Protocol::GetDesc(device->Name))
            continue;
        prefsDevicesForgetIfCurrent(device);
        delete device;
        list.removeAt(i);
        // The default keeps naming the same device; when that device is the
        // one removed, the first device becomes the default.
        if (i == live->DefaultDevice)
            live->DefaultDevice = 0;
        else if (i < live->DefaultDevice)
            --live->DefaultDevice;
    }
    if (list.isEmpty())
        live->DefaultDevice = -1;
}

QList<UserDeviceDef *> ReadDevices(const Preferences &prefs, const QJsonValue &value,
                                   bool ownPreferences)
{
    QList<UserDeviceDef *> devices;
    if (!value.isArray())
        return devices;
    const QJsonArray array = value.toArray();
    if (array.size() > MaxDevices)
        qWarning().noquote() << QStringLiteral("The device list holds %1 entries; only the first "
                                               "%2 are read.")
                                    .arg(array.size())
                                    .arg(MaxDevices);
    QSet<QString> taken;
    for (const UserDeviceDef *device : std::as_const(prefs.DeviceList)) {
        if (device)
            taken.insert(device->GUID);
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(array.size(), MaxDevices); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject())
            continue;
        auto *device = new UserDeviceDef;
        if (!device->ReadFrom(element.toObject(),
                              ownPreferences ? UserDeviceDef::Source::OwnPreferences
                                             : UserDeviceDef::Source::Outside)) {
            delete device;
            continue;
        }
        device->Name = prefsDevicesCurrentProtocolName(device->Name);
        if (device->GUID.isEmpty() || !prefsDevicesIdIsSafe(device->GUID))
            device->GUID = GetNewDeviceGUID(taken);
        taken.insert(device->GUID);
        devices.append(device);
    }
    return devices;
}

QJsonArray WriteDevices(const QList<UserDeviceDef *> &list)
{
    QJsonArray array;
    for (const UserDeviceDef *device : list) {
        if (!device)
            continue;
        QJsonObject object;
        device->WriteTo(object, false);
        array.append(object);
    }
    return array;
}

QString GetNewDeviceGUID(const Preferences &prefs)
{
    QSet<QString> taken;
    for (const UserDeviceDef *device : std::as_const(prefs.DeviceList)) {
        if (device)
            taken.insert(device->GUID);
    }
    return GetNewDeviceGUID(taken);
}

QString GetNewDeviceGUID(const QSet<QString> &taken)
{
    for (;;) {
        const QByteArray braced = QUuid::createUuid().toString(QUuid::WithBraces).toLatin1();
        QString id;
        for (const char c : braced.toBase64()) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                id.append(QLatin1Char(c));
        }
        if (id.size() > kPrefsDevicesIdLength) {
            const auto start
                = QRandomGenerator::global()->bounded(int(id.size() - kPrefsDevicesIdLength));
            id = id.mid(start, kPrefsDevicesIdLength);
        }
        if (!taken.contains(id))
            return id;
    }
}

UserDeviceDef *ImportDeviceProfile(Preferences &prefs, const QJsonObject &doc)
{
    if (!doc.contains(QLatin1StringView("DeviceList")))
        return nullptr;
    const Preferences *live = Globs::Prefs() ? Globs::Prefs() : &prefs;
    const QList<UserDeviceDef *> imported
        = ReadDevices(*live, doc.value(QLatin1StringView("DeviceList")));
    if (imported.isEmpty())
        return nullptr;

    QSet<QString> names;
    QSet<QString> ids;
    for (const UserDeviceDef *device : std::as_const(prefs.DeviceList)) {
        if (!device)
            continue;
        names.insert(device->DisplayName);
        ids.insert(device->GUID);
    }

    for (UserDeviceDef *device : imported) {
        if (ids.contains(device->GUID))
            device->GUID = GetNewDeviceGUID(ids);
        ids.insert(device->GUID);

        const QString name = device->DisplayName;
        if (names.contains(name)) {
            QString numbered;
            for (int counter = 1;; ++counter) {
                numbered = QStringLiteral("%1 (%2)").arg(name).arg(counter);
                if (!names.contains(numbered))
                    break;
            }
            device->NameBeforeRename = name;
            device->DisplayName = numbered;
        }
        names.insert(device->DisplayName);
        prefs.DeviceList.append(device);
    }
    return prefs.DeviceList.last();
}

UserDeviceDef *ImportDeviceProfile(Preferences &prefs, const QString &path)
{
    QByteArray content;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    if (content.isEmpty())
        return nullptr;

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Device profile parse error:" << error.errorString() << error.offset;
        return nullptr;
    }
    return ImportDeviceProfile(prefs, doc.object());
}

void ExportDeviceProfile(UserDeviceDef *device, const QString &path)
{
    if (!device)
        return;
    // The export form: a shared profile carries nothing of this installation
    // (its identifier, connection target, cameras, local paths).
    QJsonObject object;
    device->WriteTo(object, true);
    QJsonObject doc;
    doc.insert(QLatin1StringView("DeviceList"), QJsonArray { object });

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(doc).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        qWarning().noquote() << QStringLiteral("Couldn't write device profile \"%1\": %2")
                                    .arg(path, file.errorString());
    }
}

void ImportBundleFile(const QString &path, QWidget *parent, bool devicesOnly, bool chooseDevices)
{
    Q_UNUSED(devicesOnly);
    Q_UNUSED(chooseDevices);
    // The bundle import dialog is not part of this build yet.
    qWarning().noquote() << QStringLiteral("Settings bundle import is not available; \"%1\" was "
                                           "not imported.")
                                .arg(path);
    prefsDevicesShowUnavailable(
        parent, QCoreApplication::translate("Preferences", "Import Settings Bundle"),
        QCoreApplication::translate("Preferences",
                                    "Importing settings bundles is not available in this "
                                    "version. \"%1\" was not imported.")
            .arg(path));
}

} // namespace PreferencesDevices
