#pragma once

#include "GCodeFlavor.h"
#include "GCodeJobOperation.h"
#include "Protocol_GCode_Base.h"
#include "ProtocolCutSettings.h"
#include "ProtocolSettings.h"
#include "UserGCodeBlockManager.h"

#include <QMap>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class GCodeBlockManager;
class PathShape;
class VarStates;

// The one G-code protocol of this build: every G-code controller through
// the flavours, the differences held in the flavour's default settings, in
// the user-editable G-code blocks and in a few rules here. Job output
// expands the blocks against the job variable table.
//
// The block engine and its tables are used under one lock (blockLock):
// the stream thread's getters, job output, a device change and a block
// edit never expand or replace blocks at the same time.
class Protocol_GCode_Custom : public Protocol_GCode_Base {
    Q_OBJECT

public:
    explicit Protocol_GCode_Custom(GCodeFlavor flavor);
    ~Protocol_GCode_Custom() override;

    static Protocol *CreateGCodeCustom(const std::optional<QString> &flavorKey);

    // --- Object and device settings ---
    void SetDevicePointer(UserDeviceDef *device) override;
    void SetConnection(Connection *connection) override;
    void CacheSettings() override;
    void ReadDeviceSettings();
    bool Init() override;
    // The flavour's stream thread, or null for file-only flavours (and
    // until a flavour's thread class exists).
    virtual Protocol_GCode_Thread *CreateThreadObject();
    // Installs the flavour's real-time table on a thread not yet started.
    void ApplyRealtimeTable(Protocol_GCode_Thread *thread) const;
    void SetGCodeBlocks(QMap<QString, QVariant> blocks);
    void UpdateGCodeBlocks(const QString &key, const QString &text);
    static QString GetFlavorConfigName(GCodeFlavor flavor);
    GCodeFlavor GetGcodeFlavor() const { return userBlockManager->flavor; }

    // --- Capabilities ---
    QString GetName() override { return QStringLiteral("Custom GCode"); }
    QString GetDataFormatName() override { return QStringLiteral("G-code"); }
    QStringList GetDataFileExtensions() const override;
    bool SupportsComms() override;
    bool IsGRBL() override;
    bool IsGCodeCustom() override { return true; }
    bool NoDiagonalScanMoves() override;
    bool SupportsNewJog() const override;
    bool SupportsSplitJob() const override;
    bool SupportsToolProbe() const;
    bool SupportsGCodeClustering() override;
    bool SupportsG53Jog() override { return supportsG53; }
    bool SupportsQPulseWidth() override { return enableQPulse; }
    bool SupportsQPulseFrequency() override { return enableQPulse; }
    Point2 GetQPulseWidthRange() override { return Point2(1, 500); }
    Point2 GetQPulseFrequencyRange() override { return Point2(20, 4000); }
    bool ErrorIsOK(QString &reply) override;
    int GetBaudRate() override { return deviceBaudRate(); }
    void SetBaudRate(int rate) override { setDeviceBaudRate(rate); }
    bool SupportsDTR() override { return true; }
    bool SupportsBaudRate() override { return true; }
    bool SkipsPortAutoSelect() override { return true; }
    bool SupportsFocusZ() override { return true; }
    bool SupportsConsole() override { return SupportsComms(); }
    bool UsesGCode() const { return true; }
    bool SupportsSScale() override { return true; }
    float GetSScale() override { return deviceSScale(); }
    void SetSScale(float scale) override { setDeviceSScale(scale); }
    bool SupportsFire() override;
    bool SupportsAirAssistSettings() override { return false; }
    bool SupportsContinuousJogXY() override { return continuousJogXY; }
    bool SupportsContinuousJogZ() override { return continuousJogZ; }
    bool SupportsContinuousJogA() override { return continuousJogA; }
    bool SupportsFileCRLF() const override;
    bool SupportsReadSimulationValues() override { return IsGRBL(); }
    bool ReadSimulationValues(MotionPlannerParams &params) override;
    bool SupportsMachineSettings() override;
    void GetMachineSettingsInfo(QList<MachineSettings_Type> &rows) override;
    bool GetMachineSettingsValues(QMap<int, QVariant> &values) override;
    bool SetMachineSettingsValues(QMap<int, QVariant> &values) override;
    void ParseMachineConfiguration() override;
    // The controller reports positions in inches ($13 above 0).
    bool IsReportUnitInches() const;
    int GetToolOutputCount();
    bool BlockIsDefault(const QString &key);
    bool Stop() override;
    bool SendStatusCommand();

    // --- Machine commands: the "$J=" jogs where the flavour has them ---
    bool JogXY(float x, float y, float speed, float power, OriginType origin) override;
    bool JogZ(float z, float speed, float power, OriginType origin) override;
    bool HomeXY(float speed) override;

    // --- Command getters ---
    QByteArray GetSimpleCommand(const QString &key);
    QByteArray GetHomeXYCommand() override { return GetSimpleCommand(QStringLiteral("home")); }
    QByteArray GetAbortCommand() override { return GetSimpleCommand(QStringLiteral("abort")); }
    QByteArray GetLaserOnOffCommand(bool on, bool) override;
    QByteArray GetPierceEndCommand() { return {}; }
    QByteArray GetToolOnCommand(float value) override;
    QByteArray GetToolOffCommand() override;
    QByteArray GetFireOnCommand(float percent) override;
    QByteArray GetFireOffCommand() override;
    QByteArray GetAirAssistOnOffCommand(bool on, const CutSetting *);
    QByteArray GetAirOnCommand() override;
    QByteArray GetAirOffCommand() override;
    QByteArray GetVacuumOnCommand() override;
    QByteArray GetVacuumOffCommand() override;
    QByteArray GetCoolantOnCommand() override;
    QByteArray GetCoolantOffCommand() override;
    QByteArray GetPauseCommand() override { return GetSimpleCommand(QStringLiteral("pause")); }
    QByteArray GetResumeCommand() override { return GetSimpleCommand(QStringLiteral("resume")); }
    QByteArray GetPositionsCommand() override;
    QByteArray GetStatusCommand() override;
    QByteArray GetImperialModal() override;
    QByteArray GetMetricModal() override;
    QList<ProtocolSettings::SettingEntry> GetProtocolSettings() override;

    // --- Job output ---
    bool GenerateCuts(CutBuilder &builder, const PROTOCOL_CUTSETTINGS &settings, QByteArray &out,
                      bool) override;
    // The job of an operation list with its output bounds (mm).
    bool GenerateJob(const QList<GCodeJobOperation> &operations, const Rect2 &bounds,
                     const PROTOCOL_CUTSETTINGS &settings, QByteArray &out);
    virtual void OutputHeader(CUT_ORIGIN origin, QByteArray &out);
    virtual void OutputFooter(CUT_ORIGIN origin, QByteArray &out);
    QByteArray GetPostJobCommands(CUT_ORIGIN origin) override;
    void OutputProcessingModeHeader(QByteArray &out);
    void EmitDwell(float milliseconds, QByteArray &out);
    void EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool withZ, float z,
                       bool force);
    void EmitZMove(float z, QByteArray &out);
    // A coordinate equal to this does not move its axis.
    static constexpr float NoValue = -1e26f;

    // Progress of the walk; null does nothing. Called at most every 200 ms.
    using RefreshHook = std::function<void()>;
    static void SetRefreshHook(RefreshHook hook);

    // Serialises block expansion and block-set changes across threads.
    QRecursiveMutex blockLock;

    GCodeBlockManager *blockEngine;
    VarStates *jobVars;
    VarStates *commandVars;
    VarStates *controlVars;
    QChar commentStart = QLatin1Char(';');
    QChar commentEnd;
    bool suppressComments = false;
    bool verboseOutput = true;
    bool saveSingleFile = false;
    GCFValues flavorValues;
    bool continuousJogXY = false;
    bool continuousJogZ = false;
    bool continuousJogA = false;
    bool dwellIsMilliseconds = false;
    bool toolStateIsAutomatic = false;
    bool supportsG53 = true;
    bool enableQPulse = false;
    bool supportsAirAssistPower = false;
    float airPowerMax = 100;
    bool outputToolChange = false;
    bool hasToolLengthProbe = false;
    bool hasATC = false;
    bool spindleManualCtrl = false;
    bool abortVacOff = true;
    bool abortCoolantOff = true;
    bool hasCoolant = false;
    bool hasAir = false;
    bool hasVacuum = false;
    UserGCodeBlockManager *userBlockManager;
    float rotaryDiameter = 0;

    // Job state of the writers.
    float jobSafeZ = 0;
    float currentFeed = 0; // mm/s
    float currentPower = 0;

protected:
    void OutputShapeCuts(const QList<GCodeJobOperation> &operations,
                         const PROTOCOL_CUTSETTINGS &settings, QByteArray &out);
    void emitUnitsModal(QByteArray &out, VarStates *vars);
    void resetJobVarsKeepingPosition();
    bool emitBlock(const char *key, QByteArray &out, VarStates *vars = nullptr);
    void selectFlavor(const QString &key);

private:
    // While a job is written (the walk pumps window events) a second
    // generation is refused, and a device change or block edit from those
    // events is held back and applied when the job is done.
    bool deferWhileGenerating(std::function<void()> change);
    bool m_generating = false;
    QList<std::function<void()>> m_deferred;
};
