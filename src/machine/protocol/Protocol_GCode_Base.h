#pragma once

#include "MachineStatusReport.h"
#include "Protocol.h"
#include "core/Rect2.h"
#include "core/CutOrigin.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cmath>
#include <functional>

class CNCProbeDefinition;
class CutSetting;
class Protocol_GCode_Thread;

// One pause point of a split job: pause k follows piece k.
struct GCPause {
    int kind = 0; // 0 a pause with a message, 1 a tool-length probe
    QString text;
    bool operator==(const GCPause &) const = default;
};

// The common base of the G-code protocols. It owns the link between the GUI
// thread and the stream thread: single commands, command sequences and jobs
// go over through one hand-over (the payload first, then jobData and
// streamRequested, commandDone cleared, commandQueued set last with release
// order; the thread reads the payload only after it saw commandQueued with
// acquire order). Real-time bytes bypass it through the thread's queue.
// It never writes to the connection itself. Every wait is bounded and ends
// when the connection drops.
class Protocol_GCode_Base : public Protocol {
    Q_OBJECT

public:
    // Move kinds of the writers: 0 rapid, 1 cut, 2 cut without power update.
    enum MV_Type : int32_t { MV_Rapid = 0, MV_Cut = 1, MV_CutNoPower = 2 };

    Protocol_GCode_Base();
    ~Protocol_GCode_Base() override;

    // Replaces the fixed sleeps of the waits (milliseconds); null restores
    // the real sleep. Tests step their fake thread here.
    using PollSleep = std::function<void(int ms)>;
    static void SetPollSleepForTest(PollSleep sleep);

    // --- Settings ---
    void SetDevicePointer(UserDeviceDef *device) override;
    void CacheSettings() override;
    void ReadGCodeClustering();
    void SetOutputTransform(bool swap, bool negate);
    bool GetTCPPort(unsigned short &port) override;
    virtual QByteArray GetImperialModal() { return "G20"; }
    virtual QByteArray GetMetricModal() { return "G21"; }
    void SetNewDimensions(float reportedX, float deviceWidth, float reportedY, float deviceHeight,
                          float reportedZ, float deviceDepth);
    float CalculateSafeZ(OriginType origin);
    void SetTimeEstimateForUpload(float seconds) override { uploadTimeEstimate = seconds; }
    void Release() override;

    // --- Command getters the writers and the thread use (empty: none) ---
    virtual QByteArray GetAbortCommand() { return {}; }
    virtual QByteArray GetPauseCommand() { return {}; }
    virtual QByteArray GetResumeCommand() { return {}; }
    virtual QByteArray GetPositionsCommand() { return {}; }
    virtual QByteArray GetStatusCommand() { return {}; }
    virtual QByteArray GetHomeXYCommand() { return {}; }
    virtual QByteArray GetLaserOnOffCommand(bool, bool) { return {}; }
    virtual QByteArray GetPostJobCommands(CUT_ORIGIN) { return {}; }
    virtual QByteArray GetClearOverridesCommand() { return {}; }

    // --- Hooks of the stream thread's handshake and tool-length probe ---
    // Reads the machine configuration from the controller's settings.
    virtual void ParseMachineConfiguration() { }
    // The handshake is done: the protocol's on-connect work.
    virtual void OnConnected() { }
    // The homing directions (inverted or not) tell the device's origin
    // corner.
    virtual void UpdateOriginPoint(bool, bool) { }
    // The device's tool length probe; false when it has none.
    virtual bool GetTLOProbe(CNCProbeDefinition &) { return false; }
    virtual QByteArray TLOMoveData() { return {}; }
    virtual QByteArray GetTLOCommand(const float &) { return {}; }
    // Waits until count probe positions are queued, at most seconds;
    // keepGoing (may be empty) ends the wait early when it answers false.
    virtual bool WaitForProbeParse(int, int, const std::function<bool()> &) { return false; }

    // The main window's reset of its feed and power override display; the
    // stream thread asks for it (queued to the GUI thread) after a job.
    using OverrideDisplayReset = std::function<void()>;
    static void SetOverrideDisplayReset(OverrideDisplayReset reset);
    static void RequestOverrideDisplayReset();
    virtual bool SupportsSplitJob() const { return false; }
    virtual bool SupportsNewJog() const { return false; }
    // True when the application is the milling edition; job splitting at
    // pause points only happens there.
    static bool IsMillingEdition();

    // --- Command channel ---
    bool SendImmediateCommand(const QByteArray &command);
    bool TakeImmediateCommands(QByteArray &command, bool);
    bool SendCommand(const QByteArray &command, bool wait);
    bool SendCommandSequence(const QByteArray &text);
    bool SendLongCommand(const QByteArray &command, int ticks);
    bool SendConsoleCommand(QByteArray &command, bool wait) override;
    bool CaptureCommandOutput(QByteArray &command, QByteArray &output, int timeoutMs);
    bool PausePositionQuery(int);
    void ResumePositionQuery();
    void RequestSettlePoll() override { settlePollRequested = true; }
    using Protocol::GetPositions;
    bool GetPositions(float &x, float &y, std::optional<float> &z,
                      std::optional<float> &a) override;
    // Takes a report of the stream thread on this protocol's thread: the
    // tool state, wcoKnown and reportTLO follow it. A report older than one
    // applied already changes nothing.
    void ApplyStatusReport(const MachineStatusReport &report);

    // --- Jobs ---
    // Splits a job at its "@P" (message) and "@T" (tool probe) lines.
    // lineNumbers, when given, gets the job's own line number (from 1) of
    // every line put into a piece, in order, so errors name the file's line.
    static QList<QByteArray> SplitCutData(const QByteArray &data, QList<GCPause> &pauses,
                                          QList<int> *lineNumbers = nullptr);
    int SendCutData(QByteArray &data, bool, DataType type) override;
    bool IsConnected() override;
    bool IsBusy() override;
    bool StreamsJobs() override { return true; }
    bool IsReady() override;
    bool IsPaused() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    float GetProgress() override;
    float GetJobTime() override;
    float GetJobRemain() override;
    bool HasWorkOffset() override { return hasWorkOffset; }
    QList<float> GetWorkOffsetInfo() override;

    // --- Overrides, jogs and number output ---
    bool OverrideSpeed(int step) override;
    bool OverridePower(int step) override;
    bool OverrideToggleSpindle() override;
    bool OverrideToggleCoolant() override;
    bool OverrideToggleVacuum() override;
    bool JogStart(char axis, float direction, float speed) override;
    bool JogStop(char axis, float) override;
    bool JogXY_New(float x, float y, float speed, OriginType origin);
    bool JogZA_New(float z, float a, float speed, OriginType origin);
    // The controller's setting number (the thread's copy); fallback when
    // the controller has not reported it.
    virtual float ControllerSetting(int number, float fallback) const;
    // The simulation's motion limits from GRBL settings ($110..$112 rates in
    // mm/min, $120..$122 accelerations): params is reset first; false when
    // $110, $111, $120 or $121 is missing.
    bool SimulationValuesFromGrbl(const QMap<int, QVariant> &values,
                                  MotionPlannerParams &params) const;
    int CZ_NumPrint(char *out, float value, int precision) const;
    // Appends the value as printed and returns it as printed.
    float Number(float value, int precision, QByteArray &out) const;
    void EmitSpeedValue(float speed, int precision, QByteArray &out) const;
    static bool GC_IsClose(float a, float b) { return std::fabs(a - b) < 0.0025f; }
    void ApplyFileLineEndings(QByteArray &data) const override;
    bool SupportsG53() { return SupportsG53Jog(); }

    UserDeviceDef *deviceDef = nullptr; // the device of settings, not owned

    // --- Fields (shared with the stream thread where atomic) ---
    QString deviceTypeText;
    Point2 jobOrigin;
    Rect2 jobBounds;
    QByteArray axisLetters = "XYZAB";
    std::atomic<bool> waitingAtPause { false };
    std::atomic<bool> skipNextToolProbe { false };
    bool toolChangeOffered = false;
    std::atomic<bool> abortAtPause { false };
    int variablePower = 1;
    float sScale = 1.0f;
    bool homeOnStartup = true;
    bool userFinishEnabled = true;
    bool suppressLeadingZero = false;
    bool modalMotion = false;
    bool skipWhite = false;
    bool useG0ForOverscan = false;
    bool skipWhiteAtZeroSpeed = false;
    bool gcodeClustering = false;
    bool optimizeZ = false;
    bool grblJogCommand = true;
    std::atomic<bool> positionTimerEnabled { false };
    std::atomic<bool> settlePollRequested { false };
    // Echo sent lines and every reply to the console.
    std::atomic<bool> verboseConsole { false };
    bool forceSValueOutput = false;
    bool useCRLF = false;
    float skipWhiteSpeed = 0;
    bool negativeZ = false;
    Point2 userOrigin;
    Point2 userFinish;
    std::atomic<int> transferMode { 0 };
    int baudRate = 115200;
    bool enableDTR = false;
    bool useHardwareFlow = false;
    bool isTextBased = false;
    QString targetPort;
    bool allowSettingsFetch = true;
    int targetBufferSize = 128;
    bool targetBufferOverride = false;
    float headerZ = 0;
    bool relativeMode = false;
    bool relativeZOnly = true;
    float cutSpeed = 0; // mm/s
    float cutPower = 0;
    float outputOrigin[3] = { 0, 0, 0 };
    int lastMotion = 0; // tool state of the writers: 1 cut, 0 rapid, -1 unknown
    int clusterLimit = 8;
    bool rotaryEnabled = false;
    char rotaryAxisLetter = 'Y';
    float rotaryScale = 1.0f;
    float rotaryCircumference = 100.0f;
    bool swapXY = false;
    bool negateX = false;
    char xLetter = 'X';
    char yLetter = 'Y';
    float xSign = 1.0f;
    Protocol_GCode_Thread *streamThread = nullptr; // owned
    int positionQueryPauseDepth = 0;
    CutSetting *currentCut = nullptr; // the operation being written, not owned

    // The hand-over: payload, then the flags.
    QList<QByteArray> jobPieces;
    // The job's line number of each line of the pieces; empty when the job
    // went over as one piece, whose own lines are the job's.
    QList<int> jobLineNumbers;
    QList<GCPause> jobPauses;
    QByteArray pendingCommand;
    std::atomic<int> streamLineTotal { 0 };
    std::atomic<int> streamLinesDone { 0 };
    std::atomic<bool> commandQueued { false };
    std::atomic<bool> streamRequested { false };
    std::atomic<bool> commandDone { true };
    std::atomic<bool> commandOk { false };
    std::atomic<bool> jobData { false };
    float uploadTimeEstimate = -1;

    bool hasWorkOffset = false;
    float workOffsetInfo[12] = {};
    int workOffsetCode = 0;
    int jogPrecision = 3;
    int powerPrecision = 1;
    bool machineSizeMismatch = false;
    float reportedTravel[3] = { 0, 0, 0 };
    float safeZ = 5.0f;

    // From the stream thread's reports, as ApplyStatusReport took them: the
    // last tool length reply, and whether the tool state's work offset is
    // one the controller reported.
    float reportTLO = 0;
    std::atomic<bool> wcoKnown { false };

public slots:
    virtual void updateDeviceType(QString) { }

protected:
    // The device-backed baud rate and S scale of the protocols that offer
    // them: reloaded from the device when it holds them, stored with it.
    int deviceBaudRate();
    void setDeviceBaudRate(int rate);
    float deviceSScale();
    void setDeviceSScale(float scale);
    static void pollSleep(int ms);
    // The rotary settings kept with the device (defaults: off, axis 1, 360
    // steps, 50 mm); false without a device.
    bool readRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) const;
    bool storeRotarySettings(bool enabled, int axis, float steps, float diameter);
    bool readRotaryEnabled(bool &enabled) const;
    bool storeRotaryEnabled(bool enabled);
    // The rotary state of one output from its settings; an axis outside the
    // letters falls back to Y.
    void setUpRotary(const PROTOCOL_CUTSETTINGS &settings);
    // A finish position outside the work area stands only when the user
    // confirms it.
    bool confirmFinishPosition(float x, float y);
    // Waits (ten 100 ms steps) for the previous hand-over to finish; a
    // dropped connection lets the hand-over go on.
    bool waitForPreviousHandOver();
    // Samples the thread's progress every 100 ms until the hand-over is
    // done; false after limit unchanged samples or a lost connection.
    bool waitForCompletion(int limit, bool processEvents, int *unchanged);
    // Waits for the answer to a waited command just handed over; false on an
    // error reply, a lost link, or when nothing moves on for longer than the
    // command can need (its dwell included).
    bool waitForAnswer(const QByteArray &command);
    void handOver(bool stream, bool job);
    // Queues a real-time byte; false without a stream thread.
    bool queueRealtimeByte(unsigned char byte);
    // Applies the stream thread's latest report at once, on this protocol's
    // thread: a waiter that got its reply reads the tool state right after,
    // while the queued copy of the report may still wait for this thread.
    void applyLatestStatus();

private:
    quint64 m_appliedStatusSequence = 0;
};
