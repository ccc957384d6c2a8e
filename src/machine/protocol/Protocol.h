#pragma once

#include "core/Point2.h"
#include "core/Point3.h"
#include "core/ToolPosition.h"
#include "machine/device/DeviceCapabilities.h"
#include "machine/connection/Connection.h"
#include "ProtocolSettings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class CutBuilder;
class ProtocolDescriptor;
class ProtocolMsgCallback;
class SettingsObject;
class UserDeviceDef;
class VisionDevice;
struct MachineSettings_Type;
struct MotionPlannerParams;
struct PROTOCOL_CUTSETTINGS;
struct PROTOCOL_FILE;

// The abstract machine protocol: one object drives the selected machine.
// Almost every operation has a harmless default here, so a protocol
// overrides only what its machine supports; callers ask the capability
// query (Supports..., Is...) before they use an operation. Protocols never
// open dialogs or write to their connection from their own logic: they
// report through msgCallback and hand output to their stream thread.
class Protocol : public QObject {
    Q_OBJECT

public:
    // The kind of payload handed to SendCutData.
    enum DataType : int {
        JobData = 0,
        CommandData = 1,
    };

    // One external axis row of split marking, stored in the device settings
    // under "splitAxis<row>_<field>".
    struct GALVO_AXIS_SETTINGS {
        QJsonObject extra; // not stored
        int Axis = 0; // page axis a tiling row tiles along
        int WireAxis = 0; // motor the row drives
        float Steps = 5000;
        float UnitCount = 1;
        int MinSpeed = 500;
        int MaxSpeed = 3000;
        int AccelTime = 100;
        int ReturnSpeed = 3000;
        int HomeSpeed = 500;
        int HomeTimeout = 10; // seconds
        bool IsRotary = true;
        bool Reverse = false;
        bool ReturnToStart = true;
        bool DoHome = false;
        int Role = 0; // 0 = tiling axis
        float TargetPos = 0;
    };

    // Asks the user for the name of a file on the controller; installed by
    // the user interface. Answers false on cancel or when none is installed.
    using TargetFilenamePrompt
        = std::function<bool(const QString &title, const QString &prompt, unsigned maxLength,
                             QByteArray &name, bool &overwrite, bool canCheckExisting)>;

    Protocol() = default;
    ~Protocol() override;

    // --- Registry (ProtocolDescriptor) ---
    static ProtocolDescriptor *GetDesc(const QString &name);
    static Protocol *Create(const QString &name, const std::optional<QString> &flavour);
    static Protocol *Create(const QString &name);
    // The device's protocol with its "GCodeFlavor" setting as flavour.
    static Protocol *Create(UserDeviceDef *device);
    // What toolpath generation must know of the machine behind a protocol
    // (null: none); read from its device's settings.
    static DeviceCapabilities CapabilitiesOf(const Protocol *protocol);

    // --- Connection and set-up ---
    virtual bool GetUDPPorts(unsigned short &first, unsigned short &second);
    virtual bool GetTCPPort(unsigned short &port);
    virtual bool GetUSBDeviceIds(QList<int> &ids);
    virtual void SetConnection(Connection *connection) = 0;
    virtual void CacheSettings() { }
    virtual void SetDevicePointer(UserDeviceDef *device);
    virtual bool SupportsComms() { return true; }
    virtual bool UsesAsyncConnection() { return false; }
    virtual bool Init() = 0;
    virtual void Release() { }
    virtual QString GetName() = 0;
    virtual bool IsGRBL() { return false; }
    virtual bool IsGCodeCustom() { return false; }
    // The configurable G-code protocol: its G-code blocks and WaitForIdle
    // are there to use.
    virtual bool IsCustomGCode() { return false; }
    virtual bool UsesAltHandshake() { return false; }
    virtual bool NoDiagonalScanMoves() { return UsesAltHandshake(); }
    virtual bool SupportsMachineSettings() { return false; }
    virtual void GetMachineSettingsInfo(QList<MachineSettings_Type> &) { }
    virtual bool GetMachineSettingsValues(QMap<int, QVariant> &) { return false; }
    virtual bool SetMachineSettingsValues(QMap<int, QVariant> &) { return false; }
    virtual bool SupportsReadSimulationValues() { return false; }
    virtual bool ReadSimulationValues(MotionPlannerParams &) { return false; }
    virtual bool SupportsDTR() { return false; }
    virtual bool SupportsControllerInfo() { return false; }
    virtual bool GetControllerInfo(QString &) { return false; }
    virtual bool SupportsBaudRate() { return false; }
    virtual int GetBaudRate() { return 0; }
    virtual void SetBaudRate(int) { }
    virtual bool SkipsPortAutoSelect() { return true; }
    // Whether the protocol can find its serial or USB port by itself.
    virtual bool SupportsAutoPort() { return true; }
    virtual bool SupportsGCodeClustering() { return false; }

    // --- Origin and positions ---
    virtual bool SupportsSetOrigin() { return false; }
    virtual bool SetOriginToCurrentPosition(OriginType) { return false; }
    virtual bool SetOriginToAbsoluteZero() { return false; }
    virtual bool SupportsGoToOrigin() { return false; }
    virtual bool GetOrigin(Point2 &) { return false; }
    virtual bool SupportsFinishPosition() { return false; }
    virtual bool SetFinishToCurrentPosition() { return false; }
    virtual bool SkipsBoundsCheck() { return false; }
    virtual bool SupportsZ() { return false; }
    virtual bool SupportsZJog() { return SupportsZ(); }
    virtual bool DefaultRelativeZOnly() { return SupportsZ(); }
    virtual bool SupportsFocusZ() { return SupportsZ(); }
    virtual bool SupportsAJog() { return false; }
    virtual bool SupportsConsole() { return false; }
    virtual bool SendConsoleCommand(QByteArray &, bool) { return false; }
    virtual bool IsGCodeProtocol() { return SupportsConsole(); }
    virtual bool IsGalvo() { return false; }
    virtual ToolPosition GetRotaryParkPosition() const;
    virtual void SetRotaryParkPosition(ToolPosition position);
    virtual QStringList GetClassModelOptions() { return {}; }
    virtual QStringList GetClassSourceOptions(QString) { return {}; }
    virtual QString GetClassModel() const;
    virtual void SetClassModel(QString model, bool);
    virtual QString GetClassSource() const;
    virtual void SetClassSource(QString source, bool);
    virtual bool SupportsG0Overscan() { return false; }
    virtual bool SupportsG53Jog() { return false; }
    virtual bool SupportsTightFrame() { return false; }
    virtual bool SupportsQPulseFrequency() { return QPulseFrequencyHook() != 0; }
    virtual Point2 GetQPulseFrequencyRange() { return Point2(20, 80); }
    virtual bool SupportsQPulseWidth() { return QPulseWidthHook() != 0; }
    virtual Point2 GetQPulseWidthRange() { return Point2(1, 1000); }
    virtual bool IgnoresFastPausing() { return true; }
    virtual bool SupportsSScale() { return false; }
    virtual float GetSScale() { return 1.0f; }
    virtual void SetSScale(float) { }
    virtual bool SupportsMarlinM3() { return false; }
    virtual bool SupportsInlinePower() { return false; }
    virtual bool SupportsFire() { return false; }
    virtual bool SupportsAirAssistSettings() { return false; }

    // --- Tool, air, coolant and vacuum commands (empty: no such command) ---
    virtual QByteArray GetFireOnCommand(float) { return {}; }
    virtual QByteArray GetFireOffCommand() { return {}; }
    virtual QByteArray GetToolOnCommand(float) { return {}; }
    virtual QByteArray GetToolOffCommand() { return {}; }
    virtual QByteArray GetAirOffCommand() { return {}; }
    virtual QByteArray GetAirOnCommand() { return {}; }
    virtual QByteArray GetCoolantOffCommand() { return {}; }
    virtual QByteArray GetCoolantOnCommand() { return {}; }
    virtual QByteArray GetVacuumOffCommand() { return {}; }
    virtual QByteArray GetVacuumOnCommand() { return {}; }
    // "X", "Y", "Z", "A", "B"; "Invalid" for any other index.
    virtual QString GetAxisLetter(int axis) const;
    virtual bool SupportsFeeder() { return false; }

    // --- Special modes ---
    virtual bool SupportsRotary() { return true; }
    virtual bool GetRotarySettings(bool &, int &, float &, float &) { return false; }
    virtual bool EnableRotaryMode(bool, int, float, float) { return false; }
    virtual bool GetRotaryEnabled(bool &) { return false; }
    virtual bool SetRotaryEnabled(bool) { return false; }
    virtual bool SetGalvoRotarySettings(const QJsonObject &) { return false; }
    virtual bool SupportsSplitMarking() { return false; }
    virtual bool GetSplitMarkingEnabled(bool &) { return false; }
    virtual bool SetSplitMarkingEnabled(bool) { return false; }
    virtual bool SupportsCylinderCorrection() { return false; }
    virtual bool GetCylinderCorrectionSettings(bool &enabled, int &axis, float &diameter,
                                               float &focus, bool &convex) const;
    virtual bool EnableCylinderCorrectionMode(bool enabled, int axis, float diameter, float focus,
                                              bool convex);
    virtual bool GetCylinderCorrectionEnabled(bool &enabled) const;
    virtual bool SetCylinderCorrectionEnabled(bool enabled);
    virtual bool ReverseZJog() { return false; }

    // --- Machine state and job control ---
    virtual bool IsConnected() { return true; }
    virtual bool IsDeviceOnline() { return IsConnected(); }
    virtual bool IsBusy() { return false; }
    // True when jobs stream from this program line by line, so closing it
    // while busy stops the job.
    virtual bool StreamsJobs() { return false; }
    virtual bool IsReady() { return IsConnected() && !IsBusy(); }
    virtual bool CanSendCommands() { return IsConnected(); }
    virtual float GetProgress() { return -1; }
    virtual float GetJobTime() { return -1; }
    virtual float GetJobRemain() { return -1; }
    virtual bool IsPaused() { return false; }
    virtual bool Pause() { return false; }
    virtual bool Resume() { return false; }
    virtual bool Stop() { return false; }
    virtual bool ShowTightFrame(QList<Point2> &, const PROTOCOL_CUTSETTINGS &, float, float, bool,
                                bool)
    {
        return false;
    }
    virtual bool HidesTightFrame() { return false; }

    // --- Positions and jogging ---
    // Refreshes the position display; the position itself is dropped.
    virtual bool GetPositions();
    virtual bool GetPositions(ToolPosition &position);
    virtual bool GetPositions(float &x, float &y);
    virtual bool GetPositions(float &x, float &y, std::optional<float> &z, std::optional<float> &u)
        = 0;
    virtual void RequestSettlePoll() { }
    virtual bool JogXY(float x, float y, float speed, float power, OriginType origin) = 0;
    virtual bool JogZ(float z, float speed, float power, OriginType origin) = 0;
    virtual bool JogA(float, float, float, OriginType) { return false; }
    // Z first; XY only when Z succeeded.
    virtual bool JogXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                        OriginType origin);
    virtual bool JogXYZ(ToolPosition, float, float, float, OriginType) { return false; }
    virtual bool NeedsPositionForZJog() { return false; }
    virtual bool SupportsContinuousJogXY() { return false; }
    virtual bool SupportsContinuousJogZ() { return false; }
    virtual bool SupportsContinuousJogA() { return false; }
    virtual bool SupportsContinuousJog()
    {
        return SupportsContinuousJogXY() || SupportsContinuousJogZ() || SupportsContinuousJogA();
    }
    virtual bool JogStart(char, float, float) { return false; }
    virtual bool JogStop(char, float) { return false; }

    // --- Zeroing, overrides, homing ---
    virtual bool CanZeroAxis(int) const { return false; }
    virtual bool ZeroAxis(int) { return false; }
    virtual bool ZeroAllAxes() { return false; }
    virtual bool OverrideWorkpieceZero(int, float) { return false; }
    virtual bool SupportsOverrides() { return false; }
    virtual bool OverrideSpeed(int) { return false; }
    virtual bool OverridePower(int) { return false; }
    virtual bool OverrideToggleSpindle() { return false; }
    virtual bool OverrideToggleCoolant() { return false; }
    virtual bool OverrideToggleVacuum() { return false; }
    virtual bool SupportsSaveFile() { return true; }
    virtual QString GetDataFormatName() = 0;
    virtual QStringList GetDataFileExtensions() const = 0;
    virtual bool HomeAxis(int, float) { return false; }
    virtual bool HomeXY(float speed) = 0;
    virtual bool FocusZ(float) { return false; }

    // --- Job output ---
    virtual void SetTimeEstimateForUpload(float) { }
    // 0 when the data was handed over, 2 when it was refused.
    virtual int SendCutData(QByteArray &data, bool, DataType type) = 0;
    virtual bool GenerateCuts(CutBuilder &builder, const PROTOCOL_CUTSETTINGS &settings,
                              QByteArray &out, bool)
        = 0;
    virtual void ApplyFileLineEndings(QByteArray &) const { }
    virtual bool SupportsFileCRLF() const { return false; }
    virtual bool SupportsFileUpload() { return false; }

    // --- Files on the controller ---
    virtual bool GetFileList(QList<PROTOCOL_FILE> &, bool) { return false; }
    // 0 stored, 2 failed.
    virtual int UploadLaserFile(QByteArray &, bool, bool) { return 2; }
    virtual bool DownloadLaserFile(const QByteArray &, QByteArray &) { return false; }
    virtual bool ExecuteLaserFile(const QByteArray &) { return false; }
    virtual bool CalcLaserFileTime(const QByteArray &) { return false; }
    virtual bool DeleteLaserFile(const QByteArray &) { return false; }
    virtual bool DeleteAllLaserFiles() { return false; }
    virtual bool ErrorIsOK(QString &) { return false; }

    // --- Calibration, work offset, settings, cameras ---
    virtual bool SupportsCalibration() { return false; }
    // Axis letter -> the controller setting that calibrates it.
    virtual QMap<QString, int> CalibrationAxes(QMap<int, QVariant> &) { return {}; }
    virtual void BeforeFocusZ() { }
    virtual bool HasWorkOffset() { return false; }
    virtual QList<float> GetWorkOffsetInfo() { return QList<float>(4, 0.0f); }
    virtual QList<QVariant> VendorCameraPresets() { return {}; }
    // The options the device settings form offers for this protocol.
    virtual QList<ProtocolSettings::SettingEntry> GetProtocolSettings() { return {}; }

    // --- Base services ---
    // Polls the position every 50 ms until it is strictly within tolerance
    // of (x, y), checking at least once; false on time-out or disconnection.
    bool WaitForPosition(float x, float y, float tolerance, int timeoutMs);
    bool ReadSplitExtraAxes(QList<GALVO_AXIS_SETTINGS> &rows) const;
    bool WriteSplitExtraAxes(const QList<GALVO_AXIS_SETTINGS> &rows);
    static bool ValidateSplitAxes(const QList<GALVO_AXIS_SETTINGS> &rows, QString &error,
                                  int *badRow);
    static bool ValidateExternalAxisSettings(const GALVO_AXIS_SETTINGS &row, QString &error);
    void AddVendorCamera(std::shared_ptr<VisionDevice> camera);
    void ReleaseVendorCameras();
    bool GetTargetFilename(const QString &title, const QString &prompt, unsigned maxLength,
                           QByteArray &name, bool &overwrite, bool &canCheckExisting);
    static void SetTargetFilenamePrompt(TargetFilenamePrompt prompt);
    bool ConnectionPossible();
    // Posts the failed-transfer event to the main window when the user wants the sound.
    void PlayFailedTransfer();
    bool ShowMessage(const QString &title, const QString &text, bool askYesNo, bool warning);

    QList<std::shared_ptr<VisionDevice>> vendorCameras;
    bool jogActive = false;
    // The free-form settings of the device served, not owned; null until a
    // device is set, and every settings-backed service then fails.
    SettingsObject *settings = nullptr;
    ProtocolMsgCallback *msgCallback = nullptr; // not owned
    Connection *connection = nullptr; // not owned
    bool cylinderCorrectionEnabled = false;

signals:
    void lidarScanFinished(QList<Point3> points);
    void lidarScanError(QString error);

protected:
    // Pulse hooks of the laser sources; 0 = not supported.
    virtual int QPulseFrequencyHook() { return 0; }
    virtual int QPulseWidthHook() { return 0; }
};
