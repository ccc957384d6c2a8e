#pragma once

#include "core/DeviceJogSettings.h"
#include "core/SettingsObject.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

// One machine the user works with: which protocol drives it, how it is
// reached, its mirror flags and jog defaults, and (in the SettingsObject
// base) the free-form device settings stored under "Settings".
//
// Members of the device's JSON object that this class does not model yet
// are kept as they were read and written back, so reading and writing a
// device loses nothing. Pairing secrets are the exception: they never go
// into the JSON object. Secrets that files of older versions carried in
// clear move to the secret store (SecretStore) when the device is written.
class UserDeviceDef : public SettingsObject {
public:
    UserDeviceDef();

    // Reads the members present in device over the current ones (a missing
    // or mistyped member keeps its value). Returns false when the object is
    // not a usable device definition.
    bool ReadFrom(const QJsonObject &device);
    // Fills device with the definition. forExport leaves out the members
    // that only make sense on this installation (connection target, GUID,
    // cameras, local paths), giving a profile that can be shared.
    bool WriteTo(QJsonObject &device, bool forExport) const;

    // The installation-specific keys that the export form leaves out.
    static const QStringList &MachineLocalKeys();

    // Secret store items of the device's REST pendant and of one app
    // authorised on its app API.
    static QString PendantSecretKey(const QString &guid);
    static QString AppSecretKey(const QString &guid, const QString &appName);

    QString Name; // "Name": the protocol name, a ProtocolDescriptor key
    QString ProfilePath; // "ProfilePath": the catalogue profile; the protocol name when empty
    QString Type; // "Type": configuration name of the connection type
    QString Info; // "Info": where the connection points (host, port name)
    QString DisplayName = QStringLiteral("unnamed"); // "DisplayName": the user's name for it
    QString GUID; // "GUID": the device identifier
    bool MirrorX = false; // "MirrorX"
    bool MirrorY = false; // "MirrorY"
    bool HomeOnStartup = false; // "HomeOnStartup"
    QString LastCamera; // "LastCamera"
    QString LastCameraName; // "LastCameraName"
    QString LastDevLibraryPath; // "LastDevLibraryPath"
    QString LastMachineExportPath; // "LastMachineExportPath"
    QString LastMachineExportFormat; // "LastMachineExportFormat"

    // "MoveJogDistance", "MoveJogZDistance", "MoveJogSpeed", "MoveJogZSpeed",
    // "ToolPower", "MoveJogFromOrigin", "JogContinuous".
    DeviceJogSettings JogSettings;

    // The display name the device had before a profile import appended a
    // counter to it; held by no file. The import notice reads and clears it.
    QString NameBeforeRename;

private:
    void storeLegacySecrets() const;

    QJsonObject m_otherMembers;
    // Secrets found in clear in files of older versions; they are stored in
    // the secret store by WriteTo and never written to JSON.
    QString m_legacyPendantSecret;
    QMap<QString, QString> m_legacyAppSecrets; // app name -> secret
};
