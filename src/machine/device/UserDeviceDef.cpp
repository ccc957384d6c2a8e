#include "UserDeviceDef.h"

#include "ProtocolDescriptor.h"
#include "imaging/BoundedImageReader.h"
#include "settings/SecretStore.h"
#include "operations/CutSetting.h"

#include <QDebug>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonValue>
#include <QPixmap>
#include <QSet>
#include <QTcpServer>

#include <algorithm>
#include <cmath>

namespace {

// Caps on the lists a device object may carry: a file is outside input and
// must not size an allocation by itself.
constexpr qsizetype kDeviceMaxListEntries = 10000;

QLatin1StringView devKey(const char *key) { return QLatin1StringView(key); }

bool devReadString(const QJsonObject &object, const char *key, QString &out)
{
    const QJsonValue value = object.value(devKey(key));
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool devReadFloat(const QJsonObject &object, const char *key, float &out)
{
    const QJsonValue value = object.value(devKey(key));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    const float narrowed = float(number);
    if (!std::isfinite(number) || !std::isfinite(narrowed))
        return false;
    out = narrowed;
    return true;
}

bool devReadInt(const QJsonObject &object, const char *key, int &out)
{
    const QJsonValue value = object.value(devKey(key));
    if (!value.isDouble())
        return false;
    const double truncated = std::trunc(value.toDouble());
    if (!std::isfinite(truncated) || truncated < double(INT_MIN) || truncated > double(INT_MAX))
        return false;
    out = int(truncated);
    return true;
}

bool devReadBool(const QJsonObject &object, const char *key, bool &out)
{
    const QJsonValue value = object.value(devKey(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

QJsonArray devArray(const QJsonObject &object, const char *key, bool &present)
{
    const QJsonValue value = object.value(devKey(key));
    present = value.isArray();
    return value.toArray();
}

// A JSON object of outside codes as variants, keeping only finite numbers.
QMap<QString, QVariant> devCodeMap(const QJsonObject &object)
{
    QMap<QString, QVariant> map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (map.size() >= kDeviceMaxListEntries)
            break;
        if (it.value().isDouble() && !std::isfinite(it.value().toDouble()))
            continue;
        map.insert(it.key(), it.value().toVariant());
    }
    return map;
}

QIcon devIconFromBase64(const QString &text)
{
    // Decoded only below a bound, so a hostile file cannot make us inflate
    // an arbitrarily large image.
    if (text.isEmpty() || text.size() > UserDeviceDef::MaxIconTextBytes)
        return QIcon();
    const QImage image = BoundedImageReader::FromData(QByteArray::fromBase64(text.toUtf8()),
                                                      BoundedImageReader::IconMaxPixels);
    if (image.isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// --- Macros ---------------------------------------------------------------

void UserMacros::WriteTo(const QList<UserMacro> &macros, QJsonObject &device)
{
    QJsonArray array;
    for (const UserMacro &macro : macros) {
        QJsonObject object;
        object.insert(devKey("Label"), macro.label);
        object.insert(devKey("Content"), macro.content);
        if (!macro.shortcut.isEmpty())
            object.insert(devKey("Shortcut"), macro.shortcut);
        array.append(object);
    }
    device.insert(devKey("Macros"), array);
}

bool UserMacros::ReadFrom(const QJsonObject &device, QList<UserMacro> &macros)
{
    macros.clear();
    if (!device.contains(devKey("Macros")))
        return false;
    const QJsonValue value = device.value(devKey("Macros"));
    if (!value.isArray()) {
        qDebug() << "Macros entry is not an array!";
        return false;
    }
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject()) {
            qDebug() << "item is not a json object";
            continue;
        }
        if (macros.size() >= kDeviceMaxListEntries)
            break;
        const QJsonObject object = element.toObject();
        UserMacro macro;
        devReadString(object, "Label", macro.label);
        devReadString(object, "Content", macro.content);
        devReadString(object, "Shortcut", macro.shortcut);
        macros.append(macro);
    }
    return true;
}

bool UserMacros::MigrateFromOldFormat(QJsonObject &settings, QList<UserMacro> &macros)
{
    macros.clear();
    for (int i = 0; i <= 5; ++i) {
        const QString labelKey = QStringLiteral("Macro%1_Label").arg(i);
        const QString contentKey = QStringLiteral("Macro%1_Content").arg(i);
        QString label;
        QString content;
        if (settings.contains(labelKey)) {
            label = settings.value(labelKey).toString();
            settings.remove(labelKey);
        }
        if (settings.contains(contentKey)) {
            content = settings.value(contentKey).toString();
            settings.remove(contentKey);
        }
        if (!label.isEmpty() || !content.isEmpty())
            macros.append(UserMacro { label, content, QString() });
    }
    return !macros.isEmpty();
}

// --- The record -------------------------------------------------------------

UserDeviceDef::UserDeviceDef()
{
    JogSettings.moveJogDistance = 10.0f;
    JogSettings.moveJogZDistance = 10.0f;
    JogSettings.moveJogSpeed = 40.0f / 3.0f;
    JogSettings.moveJogZSpeed = 4.1666f;
    JogSettings.toolPower = 0.0f;
    JogSettings.moveJogFromOrigin = true;
    JogSettings.jogContinuous = false;
}

const QStringList &UserDeviceDef::MachineLocalKeys()
{
    static const QStringList keys {
        QStringLiteral("Info"),
        QStringLiteral("GUID"),
        QStringLiteral("LastCamera"),
        QStringLiteral("LastCameraName"),
        QStringLiteral("LastDevLibraryPath"),
        QStringLiteral("LastMachineExportPath"),
        QStringLiteral("LastMachineExportFormat"),
        QStringLiteral("ReverseIntervalCompensation"),
        QStringLiteral("Checklist"),
        QStringLiteral("ReverseIntervals"),
        QStringLiteral("ReverseIntervals2"),
    };
    return keys;
}

QString UserDeviceDef::PendantSecretKey(const QString &guid)
{
    return QStringLiteral("UserDevice/%1/RestPendant").arg(guid);
}

QString UserDeviceDef::AppSecretKey(const QString &guid, const QString &appName)
{
    return QStringLiteral("UserDevice/%1/RestAppApi/%2").arg(guid, appName);
}

void UserDeviceDef::ReadIntervalTable(QList<REV_INTERVAL> &table, const QString &key,
                                      const QJsonObject &object)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return;
    QList<REV_INTERVAL> rows;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        if (rows.size() >= kDeviceMaxListEntries)
            break;
        const QJsonObject rowObject = element.toObject();
        REV_INTERVAL row;
        devReadFloat(rowObject, "Speed", row.Speed);
        devReadFloat(rowObject, "LineShift", row.LineShift);
        devReadFloat(rowObject, "StartAdjust", row.StartAdjust);
        rows.append(row);
    }
    table = rows;
}

void UserDeviceDef::WriteIntervalTable(const QList<REV_INTERVAL> &table, const QString &key,
                                       QJsonObject &object)
{
    if (table.isEmpty())
        return;
    QJsonArray array;
    for (const REV_INTERVAL &row : table) {
        QJsonObject rowObject;
        rowObject.insert(devKey("Speed"), double(row.Speed));
        rowObject.insert(devKey("LineShift"), double(row.LineShift));
        rowObject.insert(devKey("StartAdjust"), double(row.StartAdjust));
        array.append(rowObject);
    }
    object.insert(key, array);
}

bool UserDeviceDef::ReadFrom(const QJsonObject &device, Source source)
{
    const bool own = source == Source::OwnPreferences;

    devReadInt(device, "XYOrigin", XYOrigin);
    devReadInt(device, "XDir", XDir);
    devReadInt(device, "YDir", YDir);
    devReadInt(device, "ZDir", ZDir);
    // Taken as stored, so a bottom Z origin survives a restart.
    devReadInt(device, "ZOrigin", ZOrigin);

    devReadString(device, "Name", Name);
    devReadString(device, "ProfilePath", ProfilePath);
    if (ProfilePath.isEmpty())
        ProfilePath = Name;
    SplitProfilePath();

    QString typeText;
    devReadString(device, "Type", typeText);
    devReadString(device, "Info", Info);

    DisplayName = typeText.isEmpty() ? Name : Name + QStringLiteral(" - ") + typeText;
    devReadString(device, "DisplayName", DisplayName);

    devReadBool(device, "MirrorX", MirrorX);
    devReadBool(device, "MirrorY", MirrorY);

    devReadString(device, "GUID", GUID);
    devReadFloat(device, "Width", Width);
    devReadFloat(device, "Height", Height);
    devReadFloat(device, "Depth", Depth);
    // Only a record that has no size yet starts from the default work area.
    if (!(Width > 0))
        Width = 300;
    if (!(Height > 0))
        Height = 200;
    devReadFloat(device, "ProcessOffsetX", ProcessOffsetX);
    devReadFloat(device, "ProcessOffsetY", ProcessOffsetY);
    devReadFloat(device, "Laser2OffsetX", Laser2OffsetX);
    devReadFloat(device, "Laser2OffsetY", Laser2OffsetY);
    devReadBool(device, "HomeOnStartup", HomeOnStartup);

    devReadString(device, "LastCamera", LastCamera);
    devReadString(device, "LastCameraName", LastCameraName);
    devReadString(device, "LastDevLibraryPath", LastDevLibraryPath);
    devReadString(device, "LastMachineExportPath", LastMachineExportPath);
    devReadString(device, "LastMachineExportFormat", LastMachineExportFormat);
    devReadBool(device, "EnableProcessOffset", EnableProcessOffset);
    devReadBool(device, "EnableLaser2Offset", EnableLaser2Offset);
    devReadBool(device, "ReverseIntervalCompensation", ReverseIntervalCompensation);
    devReadString(device, "Checklist", Checklist);

    ReadIntervalTable(ReverseIntervals, QStringLiteral("ReverseIntervals"), device);
    ReadIntervalTable(ReverseIntervals2, QStringLiteral("ReverseIntervals2"), device);

    devReadFloat(device, "MoveJogDistance", JogSettings.moveJogDistance);
    devReadFloat(device, "MoveJogSpeed", JogSettings.moveJogSpeed);
    devReadFloat(device, "MoveJogZDistance", JogSettings.moveJogZDistance);
    devReadFloat(device, "MoveJogZSpeed", JogSettings.moveJogZSpeed);
    devReadFloat(device, "ToolPower", JogSettings.toolPower);

    // What lets a phone or an app drive the machine is taken only from the
    // user's own preferences, never from a shared file.
    SecretStore *store = SecretStore::Instance();
    if (own) {
        devReadBool(device, "RestPendantEnabled", RestPendantEnabled);
        devReadBool(device, "RestAppApiEnabled", RestAppApiEnabled);
    }
    devReadInt(device, "RestPendantPort", RestPendantPort);
    devReadInt(device, "RestAppApiPort", RestAppApiPort);
    if (own) {
        QString secret;
        if (!GUID.isEmpty()
            && store->Read(PendantSecretKey(GUID), secret) == SecretStore::Result::Ok)
            RestPendantSecret = secret;
        devReadString(device, "RestPendantSecret", RestPendantSecret);
    }

    RestAppApiAuths.clear();
    bool present = false;
    const QJsonArray auths = devArray(device, "RestAppApiAuths", present);
    for (const QJsonValue &element : auths) {
        if (!own || !element.isObject() || RestAppApiAuths.size() >= kDeviceMaxListEntries)
            continue;
        const QJsonObject object = element.toObject();
        AppApiAuthorization auth;
        devReadString(object, "appName", auth.appName);
        QString secret;
        if (!GUID.isEmpty()
            && store->Read(AppSecretKey(GUID, auth.appName), secret) == SecretStore::Result::Ok)
            auth.secret = secret;
        devReadString(object, "secret", auth.secret);
        QString when;
        if (devReadString(object, "authorizedAt", when))
            auth.authorizedAt = QDateTime::fromString(when, Qt::ISODate);
        const QJsonArray capabilities = object.value(devKey("capabilities")).toArray();
        for (const QJsonValue &capability : capabilities) {
            if (capability.isString() && auth.capabilities.size() < kDeviceMaxListEntries)
                auth.capabilities.insert(capability.toString());
        }
        if (!auth.secret.isEmpty() && !auth.capabilities.isEmpty())
            RestAppApiAuths.append(auth);
    }

    devReadBool(device, "MoveJogFromOrigin", JogSettings.moveJogFromOrigin);
    devReadBool(device, "JogContinuous", JogSettings.jogContinuous);
    devReadBool(device, "PositionTimerEnable", PositionTimerEnable);

    const QJsonArray probes = devArray(device, "ProbeList", present);
    for (const QJsonValue &element : probes) {
        if (!element.isObject() || Probes.size() >= kDeviceMaxListEntries)
            continue;
        CNCProbeDefinition probe;
        probe.ReadFrom(element.toObject());
        Probes.insert(probe.GetName(), probe);
    }
    const QJsonArray libraries = devArray(device, "OperationsLibraries", present);
    if (present) {
        OperationsLibraries.clear();
        for (const QJsonValue &element : libraries) {
            if (element.isString() && OperationsLibraries.size() < kDeviceMaxListEntries)
                OperationsLibraries.append(element.toString());
        }
    }
    const QJsonArray coords = devArray(device, "UserCoords", present);
    if (present) {
        QList<UserCoordinate> list;
        for (const QJsonValue &element : coords) {
            if (!element.isObject() || list.size() >= kDeviceMaxListEntries)
                continue;
            const QJsonObject object = element.toObject();
            UserCoordinate coordinate;
            devReadString(object, "Name", coordinate.name);
            devReadFloat(object, "XPos", coordinate.x);
            devReadFloat(object, "YPos", coordinate.y);
            devReadFloat(object, "ZPos", coordinate.z);
            devReadBool(object, "IncludeZ", coordinate.includeZ);
            devReadBool(object, "WorkpieceCoord", coordinate.workpieceCoord);
            list.append(coordinate);
        }
        UserCoords = list;
    }

    CustomErrorCodes.clear();
    CustomAlarmCodes.clear();
    const QJsonValue errors = device.value(devKey("CustomErrorCodes"));
    if (errors.isObject() && !errors.toObject().isEmpty())
        CustomErrorCodes = devCodeMap(errors.toObject());
    const QJsonValue alarms = device.value(devKey("CustomAlarmCodes"));
    if (alarms.isObject() && !alarms.toObject().isEmpty())
        CustomAlarmCodes = devCodeMap(alarms.toObject());

    const QJsonValue settings = device.value(devKey("Settings"));
    if (settings.isObject()) {
        SetJsonObject(settings.toObject());
        if (Get(devKey("LastMachineExportPath"), LastMachineExportPath))
            Clear(devKey("LastMachineExportPath"));
        if (Get(devKey("LastMachineExportFormat"), LastMachineExportFormat))
            Clear(devKey("LastMachineExportFormat"));
    }

    if (!UserMacros::ReadFrom(device, Macros)) {
        QJsonObject settingsObject = GetJsonObject();
        UserMacros::MigrateFromOldFormat(settingsObject, Macros);
        SetJsonObject(settingsObject);
    }

    std::optional<ConnectionType> type = ConnectionTypes::FromConfigName(typeText);
    if (!type && typeText == QLatin1StringView("CDM"))
        type = ConnectionTypes::FromConfigName(QStringLiteral("Serial"));
    if (!type)
        return false;
    Type = *type;
    return true;
}

void UserDeviceDef::storeSecrets() const
{
    // Without an id there is no item to name; the secret stays in memory.
    if (GUID.isEmpty())
        return;
    SecretStore *store = SecretStore::Instance();
    bool stored = true;
    const QString pendantKey = PendantSecretKey(GUID);
    if (RestPendantSecret.isEmpty())
        store->Remove(pendantKey);
    else
        stored = store->Write(pendantKey, RestPendantSecret) == SecretStore::Result::Ok;
    for (const AppApiAuthorization &auth : RestAppApiAuths) {
        const QString key = AppSecretKey(GUID, auth.appName);
        if (auth.secret.isEmpty())
            store->Remove(key);
        else
            stored = store->Write(key, auth.secret) == SecretStore::Result::Ok && stored;
    }
    if (!stored) {
        qWarning().noquote()
            << QStringLiteral("Couldn't keep the pairing secrets of device \"%1\" in the keyring; "
                              "its apps must pair again after a restart.")
                   .arg(DisplayName);
    }
}

bool UserDeviceDef::WriteTo(QJsonObject &device, Form form) const
{
    const std::optional<QString> typeName = ConnectionTypes::ConfigName(Type);
    if (typeName) {
        device.insert(devKey("Name"), Name);
        device.insert(devKey("ProfilePath"), ProfilePath.isEmpty() ? Name : ProfilePath);
        device.insert(devKey("Type"), *typeName);
        device.insert(devKey("DisplayName"), DisplayName);
        device.insert(devKey("Width"), double(Width));
        device.insert(devKey("Height"), double(Height));
        const ProtocolDescriptor *descriptor = ProtocolDescriptor::Find(Name);
        if (descriptor && descriptor->galvo)
            device.insert(devKey("Depth"), double(Depth));
        device.insert(devKey("MirrorX"), MirrorX);
        device.insert(devKey("MirrorY"), MirrorY);
        device.insert(devKey("HomeOnStartup"), HomeOnStartup);
        device.insert(devKey("ProcessOffsetX"), double(ProcessOffsetX));
        device.insert(devKey("ProcessOffsetY"), double(ProcessOffsetY));
        device.insert(devKey("Laser2OffsetX"), double(Laser2OffsetX));
        device.insert(devKey("Laser2OffsetY"), double(Laser2OffsetY));
        device.insert(devKey("EnableProcessOffset"), EnableProcessOffset);
        device.insert(devKey("EnableLaser2Offset"), EnableLaser2Offset);
        device.insert(devKey("MoveJogDistance"), double(JogSettings.moveJogDistance));
        device.insert(devKey("MoveJogSpeed"), double(JogSettings.moveJogSpeed));
        device.insert(devKey("MoveJogZDistance"), double(JogSettings.moveJogZDistance));
        device.insert(devKey("MoveJogZSpeed"), double(JogSettings.moveJogZSpeed));
        device.insert(devKey("ToolPower"), double(JogSettings.toolPower));
        device.insert(devKey("MoveJogFromOrigin"), JogSettings.moveJogFromOrigin);
        device.insert(devKey("JogContinuous"), JogSettings.jogContinuous);
        device.insert(devKey("PositionTimerEnable"), PositionTimerEnable);
        device.insert(devKey("RestPendantEnabled"), RestPendantEnabled);
        device.insert(devKey("RestPendantPort"), RestPendantPort);
        device.insert(devKey("RestAppApiEnabled"), RestAppApiEnabled);
        device.insert(devKey("RestAppApiPort"), RestAppApiPort);

        QJsonArray auths;
        for (const AppApiAuthorization &auth : RestAppApiAuths) {
            QJsonObject object;
            object.insert(devKey("appName"), auth.appName);
            object.insert(devKey("authorizedAt"), auth.authorizedAt.toString(Qt::ISODate));
            QJsonArray capabilities;
            for (const QString &capability : auth.capabilities)
                capabilities.append(capability);
            object.insert(devKey("capabilities"), capabilities);
            auths.append(object);
        }
        device.insert(devKey("RestAppApiAuths"), auths);
        device.insert(devKey("CustomErrorCodes"), QJsonObject::fromVariantMap(CustomErrorCodes));
        device.insert(devKey("CustomAlarmCodes"), QJsonObject::fromVariantMap(CustomAlarmCodes));
        device.insert(devKey("XYOrigin"), XYOrigin);
        device.insert(devKey("ZOrigin"), ZOrigin);
        device.insert(devKey("XDir"), XDir);
        device.insert(devKey("YDir"), YDir);
        device.insert(devKey("ZDir"), ZDir);
        if (!UserCoords.isEmpty()) {
            QJsonArray coords;
            for (const UserCoordinate &coordinate : UserCoords) {
                QJsonObject object;
                object.insert(devKey("Name"), coordinate.name);
                object.insert(devKey("XPos"), double(coordinate.x));
                object.insert(devKey("YPos"), double(coordinate.y));
                object.insert(devKey("ZPos"), double(coordinate.z));
                object.insert(devKey("IncludeZ"), coordinate.includeZ);
                object.insert(devKey("WorkpieceCoord"), coordinate.workpieceCoord);
                coords.append(object);
            }
            device.insert(devKey("UserCoords"), coords);
        }

        if (form == Form::Full) {
            device.insert(devKey("Info"), Info);
            device.insert(devKey("GUID"), GUID);
            device.insert(devKey("LastCamera"), LastCamera);
            device.insert(devKey("LastCameraName"), LastCameraName);
            device.insert(devKey("LastDevLibraryPath"), LastDevLibraryPath);
            device.insert(devKey("LastMachineExportPath"), LastMachineExportPath);
            device.insert(devKey("LastMachineExportFormat"), LastMachineExportFormat);
            device.insert(devKey("ReverseIntervalCompensation"), ReverseIntervalCompensation);
            device.insert(devKey("Checklist"), Checklist);
            WriteIntervalTable(ReverseIntervals, QStringLiteral("ReverseIntervals"), device);
            WriteIntervalTable(ReverseIntervals2, QStringLiteral("ReverseIntervals2"), device);
        }
    }

    if (!Probes.isEmpty()) {
        QJsonArray probes;
        for (const CNCProbeDefinition &probe : Probes) {
            QJsonObject object;
            probe.WriteTo(object);
            probes.append(object);
        }
        device.insert(devKey("ProbeList"), probes);
    }
    if (!OperationsLibraries.isEmpty())
        device.insert(devKey("OperationsLibraries"),
                      QJsonArray::fromStringList(OperationsLibraries));
    device.insert(devKey("Settings"), GetJsonObject());
    UserMacros::WriteTo(Macros, device);

    storeSecrets();
    return true;
}

// --- Services -----------------------------------------------------------------

void UserDeviceDef::SplitProfilePath()
{
    profileName.clear();
    childProfileName.clear();
    if (ProfilePath.isEmpty())
        return;
    const QStringList parts = ProfilePath.split(QLatin1Char('/'));
    if (!parts.isEmpty())
        profileName = parts.at(0);
    if (parts.size() > 1)
        childProfileName = parts.at(1);
}

bool UserDeviceDef::UsesNetworkConnection(ConnectionType type)
{
    return ConnectionTypes::IsNetwork(type);
}

int UserDeviceDef::AssignNextRestPort(int start, int count, const QList<UserDeviceDef *> &devices)
{
    QSet<int> used;
    for (const UserDeviceDef *device : devices) {
        if (!device)
            continue;
        if (device->RestPendantPort != 0)
            used.insert(device->RestPendantPort);
        if (device->RestAppApiPort != 0)
            used.insert(device->RestAppApiPort);
    }
    for (int port = start; count > 0 && port < start + count && port < 65536; ++port) {
        if (used.contains(port) || port <= 0)
            continue;
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, quint16(port))) {
            server.close();
            return port;
        }
    }
    return start;
}

int UserDeviceDef::AssignNextPendantPort(int start, int count,
                                         const QList<UserDeviceDef *> &devices)
{
    return AssignNextRestPort(start, count, devices);
}

QIcon UserDeviceDef::GetVendorIcon() const
{
    const QJsonValue vendor = GetJsonObject().value(devKey("VendorInfo"));
    if (!vendor.isObject())
        return QIcon();
    const QJsonValue png = vendor.toObject().value(devKey("device_png"));
    if (!png.isString())
        return QIcon();
    return devIconFromBase64(png.toString());
}

QIcon UserDeviceDef::GetIcon() const
{
    QString text;
    QIcon icon;
    if (Get(devKey("DeviceIcon"), text))
        icon = devIconFromBase64(text);
    if (icon.isNull())
        icon = GetVendorIcon();
    if (icon.isNull()) {
        if (const ProtocolDescriptor *descriptor = ProtocolDescriptor::Find(Name))
            icon = descriptor->GetIcon();
    }
    return icon;
}

bool UserDeviceDef::IsXAxisPositive() const
{
    return (XYOrigin == 0 || XYOrigin == 2) ? XDir == 1 : XDir == -1;
}

bool UserDeviceDef::IsYAxisPositive() const
{
    return (XYOrigin == 0 || XYOrigin == 1) ? YDir == 1 : YDir == -1;
}

bool UserDeviceDef::IsZAxisPositive() const { return ZOrigin == 1 ? ZDir == 1 : ZDir == -1; }

float UserDeviceDef::ClampX(float x) const
{
    const bool positive = (XYOrigin == 0 || XYOrigin == 2) ? XDir == 1 : XDir != 1;
    return positive ? std::clamp(x, 0.0f, std::max(Width - 1, 0.0f))
                    : std::clamp(x, std::min(1 - Width, 0.0f), 0.0f);
}

float UserDeviceDef::ClampY(float y) const
{
    const bool positive = (XYOrigin == 0 || XYOrigin == 1) ? YDir == 1 : YDir != 1;
    return positive ? std::clamp(y, 0.0f, std::max(Height - 1, 0.0f))
                    : std::clamp(y, std::min(1 - Height, 0.0f), 0.0f);
}

float UserDeviceDef::ClampZ(float z) const
{
    const float limit = Depth > 0 ? Depth : 10000.0f;
    const bool positive = ZOrigin == 1 ? ZDir == 1 : ZDir != 1;
    return positive ? std::clamp(z, 0.0f, limit) : std::clamp(z, -limit, 0.0f);
}

void UserDeviceDef::GetIntervalOffsetFor(float speed, REV_INTERVAL &out, int second) const
{
    out = REV_INTERVAL { speed, 0, 0 };
    const QList<REV_INTERVAL> &table = second != 0 ? ReverseIntervals2 : ReverseIntervals;
    if (!ReverseIntervalCompensation || table.isEmpty())
        return;
    const int n = int(table.size());
    if (n == 1) {
        out.LineShift = table.at(0).LineShift;
        out.StartAdjust = table.at(0).StartAdjust;
        return;
    }
    int a = 0;
    int b = 1;
    if (speed < table.at(0).Speed) {
        a = 0;
        b = 1;
    } else if (speed >= table.at(n - 1).Speed) {
        a = n - 1;
        b = n - 2;
    } else {
        for (int i = 1; i < n; ++i) {
            if (speed <= table.at(i).Speed) {
                a = i - 1;
                b = i;
                break;
            }
        }
    }
    const REV_INTERVAL &rowA = table.at(a);
    const REV_INTERVAL &rowB = table.at(b);
    const float span = rowB.Speed - rowA.Speed;
    if (span == 0) {
        // Rows of equal speed have no slope between them: the lower row holds.
        const REV_INTERVAL &lower = table.at(std::min(a, b));
        out.LineShift = lower.LineShift;
        out.StartAdjust = lower.StartAdjust;
        return;
    }
    const float f = (speed - rowA.Speed) / span;
    out.LineShift = rowA.LineShift + f * (rowB.LineShift - rowA.LineShift);
    out.StartAdjust = rowA.StartAdjust + f * (rowB.StartAdjust - rowA.StartAdjust);
    if (a == 0 && speed <= table.at(0).Speed) {
        if (table.at(0).LineShift == 0)
            out.LineShift = 0;
        if (table.at(0).StartAdjust == 0)
            out.StartAdjust = 0;
    }
}

void UserDeviceDef::StoreCutSettings(const QList<CutSetting *> &cuts, bool second)
{
    QList<std::shared_ptr<CutSetting>> &store = CutSettings[second ? 3 : 2];
    while (!store.isEmpty())
        store.removeLast();
    for (const CutSetting *source : cuts) {
        if (!source)
            continue;
        auto copy = std::make_shared<CutSetting>();
        copy->CopyFrom(*source);
        store.append(std::move(copy));
    }
}
