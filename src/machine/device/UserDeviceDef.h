#pragma once

#include "core/DeviceJogSettings.h"
#include "core/SettingsObject.h"
#include "cnc/tools/CNCProbeDefinition.h"
#include "ConnectionType.h"

#include <QDateTime>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class CutSetting;

// One row of a reverse-interval table: how far a scan line shifts at a speed.
struct REV_INTERVAL {
    float Speed = 0;
    float LineShift = 0;
    float StartAdjust = 0;
    bool operator==(const REV_INTERVAL &) const = default;
};

// A stored coordinate the user can move to.
struct UserCoordinate {
    QString name; // "Name"
    float x = 0; // "XPos"
    float y = 0; // "YPos"
    float z = 0; // "ZPos"
    bool includeZ = false; // "IncludeZ"
    bool workpieceCoord = false; // "WorkpieceCoord"
    bool operator==(const UserCoordinate &) const = default;
};

// An app authorised on the device's app API. The secret lives in the
// secret store, never in the JSON.
struct AppApiAuthorization {
    QString secret;
    QString appName; // "appName"
    QDateTime authorizedAt; // "authorizedAt", ISO 8601
    QSet<QString> capabilities; // "capabilities"
};

// A user macro of the macro panel.
struct UserMacro {
    QString label; // "Label"
    QString content; // "Content"
    QString shortcut; // "Shortcut", written only when not empty
    bool operator==(const UserMacro &) const = default;
};

// The device's macro list in JSON ("Macros").
namespace UserMacros {
void WriteTo(const QList<UserMacro> &macros, QJsonObject &device);
// False when there is no "Macros" key or it is not an array.
bool ReadFrom(const QJsonObject &device, QList<UserMacro> &macros);
// Older versions kept six numbered macros in the settings: takes
// "Macro<i>_Label"/"Macro<i>_Content" out of settings; true when any was found.
bool MigrateFromOldFormat(QJsonObject &settings, QList<UserMacro> &macros);
} // namespace UserMacros

// One machine the user works with: which protocol drives it, how it is
// connected and where, its work area, origin corner and axis directions, jog
// defaults, REST pendant and app API settings, probes, user coordinates,
// custom error texts, macros, and (in the SettingsObject base) the free-form
// device settings stored under "Settings". A value type.
//
// Pairing secrets never go into the JSON: they are kept in the secret store
// under the device id. Reading takes clear-text secrets of older versions,
// and the REST enable flags, only from the user's own preferences.
class UserDeviceDef : public SettingsObject {
public:
    // Where a device object comes from.
    enum class Source {
        Outside, // a device file, bundle or catalogue entry
        OwnPreferences, // the user's own preferences file
    };
    // Which JSON form to write.
    enum class Form {
        Full, // preferences, device files and bundles
        Profile, // catalogue profiles: without the machine-local keys
    };

    UserDeviceDef();

    // Reads the keys present over the current members (absent or mistyped
    // keys leave them as they were). True when "Type" names a connection type.
    bool ReadFrom(const QJsonObject &device, Source source = Source::Outside);
    bool WriteTo(QJsonObject &device, Form form = Form::Full) const;
    // Compatibility form: true asks for the profile form.
    bool WriteTo(QJsonObject &device, bool profileForm) const
    {
        return WriteTo(device, profileForm ? Form::Profile : Form::Full);
    }

    // The keys the profile form leaves out.
    static const QStringList &MachineLocalKeys();
    // Secret store items of the device's REST pendant and of one app.
    static QString PendantSecretKey(const QString &guid);
    static QString AppSecretKey(const QString &guid, const QString &appName);

    static void ReadIntervalTable(QList<REV_INTERVAL> &table, const QString &key,
                                  const QJsonObject &object);
    static void WriteIntervalTable(const QList<REV_INTERVAL> &table, const QString &key,
                                   QJsonObject &object);

    // --- Services ---
    void SplitProfilePath();
    bool UsesNetworkConnection() const { return UsesNetworkConnection(Type); }
    static bool UsesNetworkConnection(ConnectionType type);
    // The first port from start (within count) that no listed device uses
    // and that can be listened on at 127.0.0.1; start when there is none.
    static int AssignNextRestPort(int start, int count, const QList<UserDeviceDef *> &devices);
    static int AssignNextPendantPort(int start, int count, const QList<UserDeviceDef *> &devices);
    // "DeviceIcon", then the vendor icon, then the protocol's icon.
    QIcon GetIcon() const;
    // "device_png" of the "VendorInfo" setting.
    QIcon GetVendorIcon() const;
    // Keep a jog target one unit inside the work area, on the side the
    // origin corner and axis direction give.
    float ClampX(float x) const;
    float ClampY(float y) const;
    float ClampZ(float z) const;
    bool IsXAxisPositive() const;
    bool IsYAxisPositive() const;
    bool IsZAxisPositive() const;
    // The reverse-interval correction at a speed, interpolated (or
    // extrapolated) between table rows; second != 0 picks the second table.
    void GetIntervalOffsetFor(float speed, REV_INTERVAL &out, int second) const;
    // Replaces the chosen store (second: the second one) with copies of the
    // given settings; the given list is not changed.
    void StoreCutSettings(const QList<CutSetting *> &cuts, bool second);

    // Bound on the base64 text of an icon that is decoded at all.
    static constexpr qsizetype MaxIconTextBytes = 4 * 1024 * 1024;

    QString Name; // "Name": the protocol name
    ConnectionType Type = ConnectionTypes::None; // "Type", by configuration name
    QString Info; // "Info": where the connection points
    QString ProfilePath; // "ProfilePath"
    QString profileName; // first part of ProfilePath
    QString childProfileName; // second part of ProfilePath
    QString DisplayName = QStringLiteral("unnamed"); // "DisplayName"
    QString GUID; // "GUID": the device id
    float Width = 0; // "Width", mm
    float Height = 0; // "Height", mm
    float Depth = 0; // "Depth", mm; stored for galvo protocols only
    bool MirrorX = false; // "MirrorX"
    bool MirrorY = false; // "MirrorY"
    bool HomeOnStartup = false; // "HomeOnStartup"
    bool EnableProcessOffset = false; // "EnableProcessOffset"
    bool EnableLaser2Offset = false; // "EnableLaser2Offset"
    float ProcessOffsetX = 0; // "ProcessOffsetX"
    float ProcessOffsetY = 0; // "ProcessOffsetY"
    float Laser2OffsetX = 0; // "Laser2OffsetX"
    float Laser2OffsetY = 0; // "Laser2OffsetY"
    QString LastCamera; // "LastCamera"
    QString LastCameraName; // "LastCameraName"
    QString LastDevLibraryPath; // "LastDevLibraryPath"
    QString LastMachineExportPath; // "LastMachineExportPath"
    QString LastMachineExportFormat; // "LastMachineExportFormat"
    QStringList OperationsLibraries; // "OperationsLibraries"
    bool ReverseIntervalCompensation = false; // "ReverseIntervalCompensation"
    QList<REV_INTERVAL> ReverseIntervals; // "ReverseIntervals"
    QList<REV_INTERVAL> ReverseIntervals2; // "ReverseIntervals2"
    QList<UserCoordinate> UserCoords; // "UserCoords"
    // Four cut-setting lists held for the cut palette, in no file; the
    // last two are the stores of StoreCutSettings. Copies of the device
    // share them, so a copy never frees what another still holds.
    QList<std::shared_ptr<CutSetting>> CutSettings[4];
    QList<UserMacro> Macros; // "Macros"
    QMap<QString, QVariant> CustomErrorCodes; // "CustomErrorCodes"
    QMap<QString, QVariant> CustomAlarmCodes; // "CustomAlarmCodes"
    QString Checklist; // "Checklist"
    // "MoveJogDistance", "MoveJogZDistance", "MoveJogSpeed", "MoveJogZSpeed",
    // "ToolPower", "MoveJogFromOrigin", "JogContinuous".
    DeviceJogSettings JogSettings;
    bool PositionTimerEnable = true; // "PositionTimerEnable"
    bool RestPendantEnabled = false; // "RestPendantEnabled"
    int RestPendantPort = 0; // "RestPendantPort", 0 = none
    QString RestPendantSecret; // in the secret store only
    // Set by the main window when the device becomes current; in no file.
    bool RunTimeFlags[2] = { false, false };
    bool RestAppApiEnabled = false; // "RestAppApiEnabled"
    int RestAppApiPort = 0; // "RestAppApiPort", 0 = none
    QList<AppApiAuthorization> RestAppApiAuths; // "RestAppApiAuths"
    QMap<QString, CNCProbeDefinition> Probes; // "ProbeList", by probe name
    QString RunTimeText; // in no file; copied with the device
    int XYOrigin = 3; // "XYOrigin": 0 bottom left, 1 bottom right, 2 top left, 3 top right
    // The controller's homing cycle is on ($22 of a GRBL); in no file.
    bool controllerHomingEnabled = false;
    int ZOrigin = 0; // "ZOrigin": 1 bottom
    int XDir = 1; // "XDir", +1 or -1
    int YDir = 1; // "YDir"
    int ZDir = 1; // "ZDir"

    // The display name before a profile import appended a counter to it;
    // held by no file. The import notice reads and clears it.
    QString NameBeforeRename;

private:
    void storeSecrets() const;
};
