#pragma once

#include "MachineStatusReport.h"
#include "ProtocolFuture.h"
#include "core/ToolPosition.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>

#include <atomic>
#include <optional>

class Connection;
class Protocol_GCode_Base;

// The worker that talks to one G-code controller. It owns the conversation:
// it waits for the transport, wakes and identifies the controller, runs the
// handshake, then loops taking the protocol's hand-overs (one command, a
// command sequence or a job) from the shared fields of Protocol_GCode_Base,
// polling the position and reading every reply line. It reports through
// the protocol's message sink, through statusReported (queued to the
// protocol's thread, which applies it) and through atomic flags that the
// GUI thread only reads; it never writes the protocol's own objects, and
// the protocol hooks that do run on the protocol's thread. Real-time bytes
// (feed hold, resume, reset, overrides) reach it through a small queue and
// bypass any running stream.
//
// A controller family's thread derives from it for its reply parsers. Every
// wait is bounded and watches stopRequested, so Release stops it by its flag.
class Protocol_GCode_Thread : public QThread {
    Q_OBJECT

public:
    // Real-time byte -> type flags of the controller family.
    using RealtimeTable = QMap<char, int>;
    enum RealtimeType : int { RealtimeHold = 8, RealtimeResume = 16, RealtimeReset = 32 };
    // Connection states of the main loop.
    enum CommState : int {
        CommWaiting = 0,
        CommConnecting = 1,
        CommConnected = 4,
        CommAwaitingReply = 5,
        CommStreamStarting = 6,
    };
    // Last handshake step; the handshake is over once it is reached.
    static constexpr int HandshakeDone = 6;

    explicit Protocol_GCode_Thread(Protocol_GCode_Base *protocol);
    ~Protocol_GCode_Thread() override;

    // One real-time byte, optionally followed by a line feed, that the
    // table holds.
    bool IsImmediateCommand(const QByteArray &command) const;
    bool IsRealtimeByte(char byte) const;
    // Queues a real-time byte; the thread sends it on its next cycle.
    void AddImmediateCommand(char byte);
    // Thread side: the queued bytes, in order, and an empty queue.
    QByteArray TakeQueuedImmediateCommands();

    // Replace or extend the table; only before the thread starts.
    void SetImmediateCommands(const RealtimeTable &table);
    void ExtendImmediateCommands(const RealtimeTable &table);
    RealtimeTable ImmediateCommands() const;

    // Reply parsers of the controller family; the base understands none.
    virtual void ParseStatus(QByteArray &) { }
    virtual void ParseProbe(QByteArray &) { }
    virtual void ParseTLO(QByteArray &) { }
    virtual bool IsProbeResult(QByteArray &) { return false; }
    virtual bool IsTLOResult(QByteArray &) { return false; }
    // Explains a numbered "error:" or "ALARM:" reply (GRBL family only).
    virtual void ParseErrorCode(const QByteArray &line);
    // Fails the running stream; the explanation comes from ParseErrorCode.
    virtual void ParseAlarmCode(const QByteArray &line);

    // The built-in explanation of a GRBL error or alarm code; empty when
    // there is none.
    static QString GrblErrorText(int code);
    static QString GrblAlarmText(int code);

    // The controller's settings ($n=value), as the thread last read them.
    QMap<int, float> ControllerSettings() const;
    void SetControllerSetting(int number, float value);
    // Probe touch points. PopToolPos takes the newest one.
    void PushToolPos(const ToolPosition &position);
    bool PopToolPos(ToolPosition &position);
    void ClearToolPos();
    int ToolPosCount() const;

    QByteArray TakeCaptureBuffer();
    // A copy that leaves the buffer as it is.
    QByteArray CaptureBuffer() const;
    void AppendCapture(const QByteArray &line);
    void ClearCaptureBuffer();

    // The thread's merged view of the reports, as last published; sequence
    // 0 before the first. For waiters that need the answer at once.
    MachineStatusReport LatestStatus() const;
    // The controller's last error or alarm answer ("error:22") with its
    // explanation when one is known; empty before the first.
    QString LastErrorReply() const;

    // Called on the GUI thread by the homing command: the next Idle report
    // deduces the machine's origin corner from the homed position.
    void sentHomeCommand(bool originDetectionDisabled);
    // Stores the controller's type and tells the protocol (queued).
    void SetDeviceType(const QString &type);
    QString DeviceType() const;
    // Parses a status reply and resolves the waits on it.
    bool AcceptStatus(QByteArray &line, bool &unhandled);
    // After a homing cycle ends in Idle: the origin corner from the machine
    // position, or a settings re-read when the position cannot tell.
    void checkDeviceOriginFromHomePos(bool &configurationCurrent);

    // --- Used on the thread itself ---
    void FetchPosition(int timeoutMs);
    void FetchStatus(int timeoutMs);
    // Reads replies until an "ok" or the time-out; true on the "ok".
    bool WaitForOK(int timeoutMs);
    void SendImmediateCommands();
    // Sends the protocol's pending command; returns after writing.
    virtual void SendCommand();
    // Sends a command of the thread's own (handshake, unlock, abort), the
    // same way, without touching the protocol's hand-over.
    void SendCommand(const QByteArray &text);
    // Reads and handles every reply line that is waiting.
    void GetCommandResult();
    // Classifies and reports one reply line; true when it ends a command
    // (ok, error, alarm).
    bool ParseCommandResult(QByteArray &line, bool showOk, bool echo);
    void SendStatusUpdate(const QString &text);

    // --- Job streaming ---
    void StartStream();
    void StreamCommand(const QByteArray &piece);
    void StreamCommand_PingPong(const QByteArray &piece);
    // A line on its way to the controller: its bytes on the wire, and the
    // job's line number and text, for naming it when it is refused.
    struct InFlightLine {
        int bytes = 0;
        int lineNumber = 0;
        QByteArray text;
    };
    void CheckIncomingStreamResults(QByteArray &line, QQueue<InFlightLine> &inFlight,
                                    int &bytesInFlight, int &replyCount, int &okCount);
    // Waits for the reply to one line of a send-and-wait stream; true on ok.
    // The line's number and text name it when it is refused.
    bool StreamCommand_PingPong_ProcessResult(int lineNumber, const QByteArray &text);

    Protocol_GCode_Base *protocol; // not owned

    std::atomic<bool> stopRequested { false };
    std::atomic<bool> connected { false };
    std::atomic<bool> streaming { false };
    std::atomic<bool> busy { false };
    std::atomic<bool> paused { false };
    std::atomic<bool> abortRequested { false };
    std::atomic<bool> captureOutput { false };
    std::atomic<bool> positionQueriesPaused { false };
    std::atomic<bool> waitingForReply { false };
    std::atomic<bool> streamError { false };
    // A reset byte went out during a job: the controller dropped what it
    // held, so nothing more of the job may follow.
    std::atomic<bool> resetDuringStream { false };
    std::atomic<bool> resetRequired { false };
    std::atomic<bool> deviceWorking { false };
    std::atomic<bool> pauseApplied { false };
    std::atomic<float> progress { 0 };
    // Moves on whenever the thread takes a hand-over, writes part of a
    // command or reads a reply line other than a status report, so a caller
    // waiting for a command tells a slow answer from none.
    std::atomic<quint32> activity { 0 };
    std::atomic<float> jobTime { -1 };
    std::atomic<float> jobRemain { -1 };
    std::atomic<float> previousPiecesTime { -1 };
    std::atomic<float> jobEstimate { 0 };
    std::atomic<int> connectionState { 0 }; // CommState
    // Handshake step, 0 to HandshakeDone; step 5 is the work offset query.
    std::atomic<int> startupStep { 0 };
    std::atomic<int> clusterSize { 8 };
    std::atomic<int> machineState { 0 }; // 1 Idle, 2 Run, 3 Hold, ... 0 unknown
    // The controller's receive buffer in bytes: the streaming window.
    std::atomic<int> targetBufferSize { 128 };
    // Resolved by every accepted status report.
    ProtocolFuture positionReply;
    ProtocolFuture statusReply;

    // Controller kind, from the flavour; a banner may set WeCreat, a reply
    // xTool.
    bool isGrbl = false;
    bool isMarlin = false;
    bool isRepRap = false;
    bool isSmoothie = false;
    bool isWeCreat = false;
    bool isFluidNC = false;
    std::atomic<bool> isXTool { false };
    // Ask the controller for its work offsets ("$#") after its settings.
    bool queryWorkOffsets = false;

    // Thread-side state, public for the family parsers and the tests.
    int transferMode = 0; // copied when a job starts: 0 buffered
    Connection *connection = nullptr; // not owned
    bool identified = false; // a banner was seen since the connect
    bool responsive = false; // the controller answered since the connect
    bool verbose = false;
    bool portFailureShown = false;
    int jobTotalBytes = 0;
    int jobDoneBytes = 0;

    // A reply number: locale-free, finite, the whole text.
    static bool ReadReplyNumber(const QByteArray &text, float &out);
    // Stores a reported X or Y through the protocol's output transform.
    void SetReportedXY(ToolPosition &position, bool isX, float value) const;

signals:
    // Every status report and tool length reply, as a value; the protocol
    // takes it queued, on its own thread.
    void statusReported(const MachineStatusReport &report);

protected:
    void run() override;

    // The thread takes a hand-over: busy, and the GUI's flags cleared.
    void takeHandOver();
    // Set-up and end of a streamed piece, shared by both streaming modes.
    struct PieceTexts {
        QByteArray pause;
        QByteArray resume;
        QByteArray toolOff;
        QByteArray toolOn;
    };
    PieceTexts beginPiece();
    // Reports a halt or a lost link, then the completion note, and hands
    // the result back to the GUI.
    // Send-and-wait reports neither: its error already said where it stopped.
    enum class EndNote { HaltOrLoss, None };
    void endPiece(bool reachedEnd, bool halted, bool allAcknowledged, int completionCode,
                  const QString &completion, EndNote note = EndNote::HaltOrLoss);

    // Writes every byte unless the link drops or the thread is stopped;
    // false when something was left unsent.
    bool writeAll(const QByteArray &data);
    // Merges what a report told (absent axes change nothing) into the
    // thread's view and publishes the view.
    void publishStatus(const ToolPosition &machine, const ToolPosition &work,
                       const ToolPosition &offset);
    void publishToolLength(float offset);
    // Queues a protocol hook that changes the protocol's own objects (its
    // device, settings or hand-over) to the protocol's thread.
    void runOnProtocolThread(void (Protocol_GCode_Base::*hook)());
    void message(int code, const QString &text);
    void message(int code, const QByteArray &text);
    void applyRealtimeBits(const QByteArray &sent);
    void handshakeStep();
    void homeAtConnect();
    void checkHandshakeReply(const QByteArray &line);
    void checkBanner(const QByteArray &line);
    bool isUnlockPrompt(const QByteArray &line) const;
    void settlePollStep();
    void resetConnectionState();
    // Waits until the machine rests between two pieces; false ends the job.
    bool waitForRest();
    void waitForOperator();
    bool runToolLengthProbe();
    // firstLine: the index in the job's line numbers of the piece's first
    // line; -1 for a piece that is not part of the job's text.
    void streamPiece(const QByteArray &piece, int firstLine = -1);
    // The job's line number of the piece's line at rawLine (from 1).
    int jobLineNumber(int rawLine) const;
    // "On or near line N: text", the same in both streaming modes.
    void reportFailedLine(int lineNumber, const QByteArray &text);
    void abortSequence();
    void threadSleep(int ms);
    bool stopping() const;
    bool linkUp() const;

    mutable QMutex m_mutex; // the queue, the table, the capture buffer, the settings, the status
    QByteArray m_immediate;
    RealtimeTable m_realtime;
    QByteArray m_capture;
    QMap<int, float> m_controllerSettings;
    QList<ToolPosition> m_toolPositions;
    QString m_deviceType;
    MachineStatusReport m_status;
    QString m_lastErrorReply;
    // The controller gave the work offset since the link came up; the
    // thread alone reads and writes it.
    bool m_offsetKnown = false;
    // The tool length reference of the running job: the first touch since
    // the tool state's probes were reset, as the job's first probe found it.
    std::optional<float> m_jobProbeReference;
    // The running job's line numbers (see Protocol_GCode_Base::jobLineNumbers)
    // and where the streamed piece starts in them.
    QList<int> m_jobLineNumbers;
    int m_pieceFirstLine = -1;

    qint64 m_pollStart = -1; // -1: not running
    qint64 m_settleStart = 0;
    bool m_settleSeenMotion = false;
    bool m_lastSettleRequest = false;
    bool m_homeSent = false;
    bool m_originDetectionDisabled = false;
    // Auto-unlock is only for the power-up lock: not after an alarm, and not
    // when a job was cut off, until the user or homing unlocked.
    bool m_alarmSeen = false;
    bool m_jobCutOff = false;
    // Replies still owed for job lines in flight when the job stopped
    // early: they answer lines of the ended job, not the next command, and
    // must not turn its failure into success.
    int m_lateReplies = 0;
    // After a reset, replies the controller sent before it took the reset
    // still arrive; they answer nothing until the banner or the next command.
    bool m_dropRepliesAfterReset = false;
};
