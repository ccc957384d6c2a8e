#include "UserDeviceDef.h"

#include "app/SecretStore.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

namespace {

const QLatin1StringView kUserDeviceSettingsKey("Settings");
const QLatin1StringView kUserDevicePendantSecretKey("RestPendantSecret");
const QLatin1StringView kUserDeviceAppAuthsKey("RestAppApiAuths");

// The keys this class reads into members; everything else is carried.
const QStringList &userDeviceModelledKeys()
{
    static const QStringList keys {
        QStringLiteral("Name"),
        QStringLiteral("ProfilePath"),
        QStringLiteral("Type"),
        QStringLiteral("Info"),
        QStringLiteral("DisplayName"),
        QStringLiteral("GUID"),
        QStringLiteral("MirrorX"),
        QStringLiteral("MirrorY"),
        QStringLiteral("HomeOnStartup"),
        QStringLiteral("LastCamera"),
        QStringLiteral("LastCameraName"),
        QStringLiteral("LastDevLibraryPath"),
        QStringLiteral("LastMachineExportPath"),
        QStringLiteral("LastMachineExportFormat"),
        QStringLiteral("MoveJogDistance"),
        QStringLiteral("MoveJogZDistance"),
        QStringLiteral("MoveJogSpeed"),
        QStringLiteral("MoveJogZSpeed"),
        QStringLiteral("ToolPower"),
        QStringLiteral("MoveJogFromOrigin"),
        QStringLiteral("JogContinuous"),
        QString(kUserDeviceSettingsKey),
    };
    return keys;
}

// The authorisations without their secrets; the secrets go to secrets.
QJsonArray userDeviceAuthsWithoutSecrets(const QJsonArray &auths, QMap<QString, QString> &secrets)
{
    QJsonArray result;
    for (const QJsonValue &element : auths) {
        if (!element.isObject()) {
            result.append(element);
            continue;
        }
        QJsonObject auth = element.toObject();
        const QJsonValue secret = auth.take(QLatin1StringView("secret"));
        if (secret.isString() && !secret.toString().isEmpty())
            secrets.insert(auth.value(QLatin1StringView("appName")).toString(), secret.toString());
        result.append(auth);
    }
    return result;
}

} // namespace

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

void UserDeviceDef::storeLegacySecrets() const
{
    // Without an identifier there is no item to name; the secret stays in
    // memory only.
    if (GUID.isEmpty() || (m_legacyPendantSecret.isEmpty() && m_legacyAppSecrets.isEmpty()))
        return;
    SecretStore *store = SecretStore::Instance();
    bool stored = true;
    if (!m_legacyPendantSecret.isEmpty())
        stored
            = store->Write(PendantSecretKey(GUID), m_legacyPendantSecret) == SecretStore::Result::Ok
            && stored;
    for (auto it = m_legacyAppSecrets.constBegin(); it != m_legacyAppSecrets.constEnd(); ++it)
        stored = store->Write(AppSecretKey(GUID, it.key()), it.value()) == SecretStore::Result::Ok
            && stored;
    if (!stored) {
        qWarning().noquote()
            << QStringLiteral("Couldn't keep the pairing secrets of device \"%1\" in the keyring; "
                              "its apps must pair again after a restart.")
                   .arg(DisplayName);
    }
}

bool UserDeviceDef::ReadFrom(const QJsonObject &device)
{
    // The typed reading rules of the settings objects: a member is taken
    // only with the expected JSON kind, numbers only when finite.
    SettingsObject in;
    in.SetJsonObject(device);

    in.Get(QLatin1StringView("Name"), Name);
    in.Get(QLatin1StringView("ProfilePath"), ProfilePath);
    if (ProfilePath.isEmpty())
        ProfilePath = Name;

    QString typeText;
    if (in.Get(QLatin1StringView("Type"), typeText))
        Type = typeText;
    in.Get(QLatin1StringView("Info"), Info);

    DisplayName = typeText.isEmpty() ? Name : Name + QStringLiteral(" - ") + typeText;
    in.Get(QLatin1StringView("DisplayName"), DisplayName);

    in.Get(QLatin1StringView("MirrorX"), MirrorX);
    in.Get(QLatin1StringView("MirrorY"), MirrorY);
    in.Get(QLatin1StringView("GUID"), GUID);
    in.Get(QLatin1StringView("HomeOnStartup"), HomeOnStartup);

    in.Get(QLatin1StringView("LastCamera"), LastCamera);
    in.Get(QLatin1StringView("LastCameraName"), LastCameraName);
    in.Get(QLatin1StringView("LastDevLibraryPath"), LastDevLibraryPath);
    in.Get(QLatin1StringView("LastMachineExportPath"), LastMachineExportPath);
    in.Get(QLatin1StringView("LastMachineExportFormat"), LastMachineExportFormat);

    in.Get(QLatin1StringView("MoveJogDistance"), JogSettings.moveJogDistance);
    in.Get(QLatin1StringView("MoveJogSpeed"), JogSettings.moveJogSpeed);
    in.Get(QLatin1StringView("MoveJogZDistance"), JogSettings.moveJogZDistance);
    in.Get(QLatin1StringView("MoveJogZSpeed"), JogSettings.moveJogZSpeed);
    in.Get(QLatin1StringView("ToolPower"), JogSettings.toolPower);
    in.Get(QLatin1StringView("MoveJogFromOrigin"), JogSettings.moveJogFromOrigin);
    in.Get(QLatin1StringView("JogContinuous"), JogSettings.jogContinuous);

    const QJsonValue settings = device.value(kUserDeviceSettingsKey);
    if (settings.isObject()) {
        SetJsonObject(settings.toObject());
        // Older versions kept these two in the free-form settings.
        if (Get(QLatin1StringView("LastMachineExportPath"), LastMachineExportPath))
            Clear(QLatin1StringView("LastMachineExportPath"));
        if (Get(QLatin1StringView("LastMachineExportFormat"), LastMachineExportFormat))
            Clear(QLatin1StringView("LastMachineExportFormat"));
    }

    const QStringList &modelled = userDeviceModelledKeys();
    for (auto it = device.constBegin(); it != device.constEnd(); ++it) {
        if (modelled.contains(it.key()))
            continue;
        if (it.key() == kUserDevicePendantSecretKey) {
            if (it.value().isString() && !it.value().toString().isEmpty())
                m_legacyPendantSecret = it.value().toString();
            continue;
        }
        if (it.key() == kUserDeviceAppAuthsKey && it.value().isArray()) {
            m_otherMembers.insert(
                it.key(), userDeviceAuthsWithoutSecrets(it.value().toArray(), m_legacyAppSecrets));
            continue;
        }
        m_otherMembers.insert(it.key(), it.value());
    }

    // The connection type is resolved against the connection registry once
    // that exists; until then every object reads as a device.
    return true;
}

bool UserDeviceDef::WriteTo(QJsonObject &device, bool forExport) const
{
    for (auto it = m_otherMembers.constBegin(); it != m_otherMembers.constEnd(); ++it)
        device.insert(it.key(), it.value());

    device.insert(QLatin1StringView("Name"), Name);
    device.insert(QLatin1StringView("ProfilePath"), ProfilePath.isEmpty() ? Name : ProfilePath);
    device.insert(QLatin1StringView("Type"), Type);
    device.insert(QLatin1StringView("DisplayName"), DisplayName);
    device.insert(QLatin1StringView("MirrorX"), MirrorX);
    device.insert(QLatin1StringView("MirrorY"), MirrorY);
    device.insert(QLatin1StringView("HomeOnStartup"), HomeOnStartup);
    device.insert(QLatin1StringView("MoveJogDistance"), double(JogSettings.moveJogDistance));
    device.insert(QLatin1StringView("MoveJogSpeed"), double(JogSettings.moveJogSpeed));
    device.insert(QLatin1StringView("MoveJogZDistance"), double(JogSettings.moveJogZDistance));
    device.insert(QLatin1StringView("MoveJogZSpeed"), double(JogSettings.moveJogZSpeed));
    device.insert(QLatin1StringView("ToolPower"), double(JogSettings.toolPower));
    device.insert(QLatin1StringView("MoveJogFromOrigin"), JogSettings.moveJogFromOrigin);
    device.insert(QLatin1StringView("JogContinuous"), JogSettings.jogContinuous);

    device.insert(QLatin1StringView("Info"), Info);
    device.insert(QLatin1StringView("GUID"), GUID);
    device.insert(QLatin1StringView("LastCamera"), LastCamera);
    device.insert(QLatin1StringView("LastCameraName"), LastCameraName);
    device.insert(QLatin1StringView("LastDevLibraryPath"), LastDevLibraryPath);
    device.insert(QLatin1StringView("LastMachineExportPath"), LastMachineExportPath);
    device.insert(QLatin1StringView("LastMachineExportFormat"), LastMachineExportFormat);

    if (forExport) {
        for (const QString &key : MachineLocalKeys())
            device.remove(key);
    }

    device.insert(kUserDeviceSettingsKey, GetJsonObject());
    storeLegacySecrets();
    return true;
}
