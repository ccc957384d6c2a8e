#pragma once

#include "GCodeFlavor.h"
#include "GCodeJobOperation.h"
#include "MachineOpResult.h"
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

class CNCProbeDefinition;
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
    // The network flavours drive their machines through a device API client
    // that lives above the protocols; they install their makers when the
    // library loads. A flavour without a maker is made as a plain one.
    using FlavorMaker = Protocol *(*)(GCodeFlavor flavor);
    static void InstallFlavorMaker(GCodeFlavor flavor, FlavorMaker maker);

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
    bool IsCustomGCode() override { return true; }
    bool SupportsAutoPort() override { return false; }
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
    // The controllers of this protocol are mills: Z, a fourth axis, the
    // user origin and finish position, and real-time overrides on GRBL.
    bool SupportsZ() override { return true; }
    bool SupportsAJog() override { return true; }
    bool SupportsSetOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool SupportsFinishPosition() override { return true; }
    bool SupportsOverrides() override { return IsGRBL(); }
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

    // --- Machine commands: console, jogs, go-to, homing and focus ---
    // Every text comes from the flavour's blocks, expanded with controlVars.
    bool SendConsoleCommand(QByteArray &text, bool wait) override;
    bool HomeAxis(int axis, float speed) override;
    bool HomeXY(float speed) override;
    bool FocusZ(float speed) override;
    bool JogXY(float x, float y, float speed, float power, OriginType origin) override;
    bool JogZ(float z, float speed, float power, OriginType origin) override;
    bool JogA(float a, float speed, float power, OriginType origin) override;
    using Protocol_GCode_Base::JogXYZ;
    bool JogXYZ(ToolPosition target, float speedXY, float speedZ, float power,
                OriginType origin) override;
    // Whether a block may be prefixed "G53 " (machine coordinates): the
    // flavour knows the word and the device has not turned it off.
    bool CanWriteMachineFrame() const;
    // A machine-frame target as work coordinates, through the offset the
    // controller reported; false (target unchanged) while none is known or
    // an axis of the target cannot be converted.
    bool ConvertMachineToWork(ToolPosition &position) const;

    // --- Work zero, user origin and finish, rotary, frame ---
    bool CanZeroAxis(int axis) const override;
    bool ZeroAxis(int axis) override;
    bool ZeroAllAxes() override;
    bool OverrideWorkpieceZero(int axis, float value) override;
    bool SetOriginToCurrentPosition(OriginType frame) override;
    bool SetOriginToAbsoluteZero() override;
    bool GetOrigin(Point2 &origin) override;
    bool SetFinishToCurrentPosition() override;
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool EnableRotaryMode(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;
    // After the connection handshake (the stream thread calls it).
    void OnConnected() override;
    void SendOnConnectCommand();
    // Records the machine's origin corner from the homing-direction bits.
    void UpdateOriginPoint(bool xFlag, bool yFlag) override;
    bool ShowTightFrame(QList<Point2> &outline, const PROTOCOL_CUTSETTINGS &settings, float speed,
                        float power, bool, bool) override;
    // The frame's text for a head at the given machine position (x, y).
    QByteArray BuildFrameText(const QList<Point2> &outline, const PROTOCOL_CUTSETTINGS &settings,
                              float speed, float power, const Point2 &machine);

    // --- Touch probing and tool length offset ---
    QByteArray GetProbeCommands(const CNCProbeDefinition &probe, const char &axis, float direction,
                                ToolPosition start);
    QByteArray GetProbeXCommands(const CNCProbeDefinition &probe, float direction,
                                 ToolPosition start);
    QByteArray GetProbeYCommands(const CNCProbeDefinition &probe, float direction,
                                 ToolPosition start);
    QByteArray GetProbeZCommands(const CNCProbeDefinition &probe, ToolPosition start);
    QByteArray GetToolLengthProbeCommands(const CNCProbeDefinition &probe);
    MachineOpResult ProbeMove(const CNCProbeDefinition &probe, const char &axis, float direction,
                              ToolPosition start);
    QByteArray TLOMoveData() override;
    MachineOpResult TLOMove(const std::function<bool()> &keepGoing);
    bool GetTLOProbe(CNCProbeDefinition &out) override;
    bool SetTLO(const float &tlo);
    QByteArray GetTLOCommand(const float &tlo) override;
    bool ClearTLO();
    QByteArray GetClearOverridesCommand() override;
    // Waits for count probed positions, at most seconds (Core_Clock).
    bool WaitForProbeParse(int count, int seconds, const std::function<bool()> &keepGoing) override;
    bool WaitForIdle(const std::function<bool()> &keepGoing);
    void StopToolState();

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
    // Machine commands: the unit modal into controlVars, a homing or focus
    // block with the speed added, and the hand-over of command text.
    void emitControlUnits(QByteArray &out);
    QByteArray controlBlockWithSpeed(const char *key, float speed);
    bool handOverCommandText(QByteArray &text);
    // A jog target in the frame the text will use; false (logged) when a
    // machine target cannot be written. g53: the move takes "G53 ".
    bool resolveJogTarget(OriginType origin, ToolPosition &target, bool &g53,
                          const char *operation) const;
    // Probe cycles appended to out; false (out unchanged) when the request
    // lacks a value the cycle needs or cannot be written for the flavour.
    bool appendProbeCycle(const CNCProbeDefinition &probe, char axis, float direction,
                          const ToolPosition &start, QByteArray &out);
    bool appendEdgeCycle(const CNCProbeDefinition &probe, char axis, float direction,
                         const ToolPosition &start, QByteArray &out);
    bool appendSurfaceCycle(const CNCProbeDefinition &probe, const ToolPosition &start,
                            QByteArray &out);
    bool appendToolLengthCycle(const CNCProbeDefinition &probe, QByteArray &out);

private:
    // While a job is written (the walk pumps window events) a second
    // generation is refused, and a device change or block edit from those
    // events is held back and applied when the job is done.
    bool deferWhileGenerating(std::function<void()> change);
    bool m_generating = false;
    QList<std::function<void()>> m_deferred;
};
