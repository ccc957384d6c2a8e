#include "Protocol_GCode_Thread.h"

#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Custom.h"
#include "core/Core_Clock.h"
#include "core/Logging.h"
#include "core/SettingsObject.h"
#include "machine/connection/Connection.h"
#include "machine/connection/Connection_Serial.h"
#include "machine/device/UserDeviceDef.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QStringList>

#include <cmath>

namespace {

QString threadTr(const char *text) { return QCoreApplication::translate("gcode_thread", text); }

QString grblTr(const char *text) { return QCoreApplication::translate("grbl_thread", text); }

// The wake-up line: GRBL answers it with ok (or error:9 while locked).
constexpr char kWakeUpLine[] = "G0\n";
constexpr int kPollIntervalMs = 500;
constexpr int kSettlePollIntervalMs = 150;
constexpr int kSettleQuietMs = 500;
constexpr int kSettleLimitMs = 30000;
// Commands up to this size go out in one write; longer ones in chunks.
constexpr int kLongCommandBytes = 1024;
constexpr int kLongCommandChunk = 256;

QByteArray threadTrimmedRight(QByteArray line)
{
    while (!line.isEmpty() && QChar::isSpace(uchar(line.back())))
        line.chop(1);
    return line;
}

// Reads a decimal integer at the start of text; false when none is there
// or anything but digits follows.
bool threadWholeInt(const QByteArray &text, int &out)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

} // namespace

Protocol_GCode_Thread::Protocol_GCode_Thread(Protocol_GCode_Base *protocol)
    : protocol(protocol)
{
    // Reset, feed hold and resume: every G-code controller family we drive
    // takes these three as real-time bytes.
    m_realtime = { { char(0x18), RealtimeReset }, { '!', RealtimeHold }, { '~', RealtimeResume } };
    if (!protocol)
        return;
    qRegisterMetaType<MachineStatusReport>();
    connect(this, &Protocol_GCode_Thread::statusReported, protocol,
            &Protocol_GCode_Base::ApplyStatusReport, Qt::QueuedConnection);
    isGrbl = protocol->IsGRBL();
    if (auto *custom = qobject_cast<Protocol_GCode_Custom *>(protocol)) {
        const GCodeFlavor flavor = custom->GetGcodeFlavor();
        isMarlin = flavor == GCodeFlavor_Marlin;
        isRepRap = flavor == GCodeFlavor_RRF;
        isSmoothie = flavor == GCodeFlavor_Smoothie;
        isWeCreat = flavor == GCodeFlavor_WeCreat || flavor == GCodeFlavor_WeCreatHttp;
        isFluidNC = flavor == GCodeFlavor_FluidNC;
    }
}

Protocol_GCode_Thread::~Protocol_GCode_Thread() = default;

// --- Real-time table and queue ------------------------------------------------

bool Protocol_GCode_Thread::IsRealtimeByte(char byte) const
{
    QMutexLocker lock(&m_mutex);
    return m_realtime.contains(byte);
}

bool Protocol_GCode_Thread::IsImmediateCommand(const QByteArray &command) const
{
    if (command.size() == 2 && command[1] == '\n')
        return IsRealtimeByte(command[0]);
    return command.size() == 1 && IsRealtimeByte(command[0]);
}

void Protocol_GCode_Thread::AddImmediateCommand(char byte)
{
    QMutexLocker lock(&m_mutex);
    m_immediate.append(byte);
    // A stream waiting for a reply sends it now, not after the reply. The
    // protocol's pointer, not the worker's copy: callers share its thread.
    if (protocol && protocol->connection)
        protocol->connection->InterruptWait();
}

QByteArray Protocol_GCode_Thread::TakeQueuedImmediateCommands()
{
    QMutexLocker lock(&m_mutex);
    QByteArray taken;
    taken.swap(m_immediate);
    return taken;
}

void Protocol_GCode_Thread::SetImmediateCommands(const RealtimeTable &table)
{
    QMutexLocker lock(&m_mutex);
    m_realtime = table;
}

void Protocol_GCode_Thread::ExtendImmediateCommands(const RealtimeTable &table)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        m_realtime.insert(it.key(), it.value());
}

Protocol_GCode_Thread::RealtimeTable Protocol_GCode_Thread::ImmediateCommands() const
{
    QMutexLocker lock(&m_mutex);
    return m_realtime;
}

void Protocol_GCode_Thread::applyRealtimeBits(const QByteArray &sent)
{
    const RealtimeTable table = ImmediateCommands();
    for (char byte : sent) {
        const auto it = table.constFind(byte);
        if (it == table.cend())
            continue;
        const int bits = it.value();
        if (bits & RealtimeHold) {
            paused = true;
            pauseApplied = true;
        }
        if (bits & RealtimeResume) {
            paused = false;
            pauseApplied = false;
        }
        if (bits & RealtimeReset) {
            if (streaming.load())
                resetDuringStream = true;
            m_lateReplies = 0; // the controller dropped what it held
            m_dropRepliesAfterReset = true;
            protocol->commandDone.store(true, std::memory_order_release);
            busy = false;
        }
    }
}

void Protocol_GCode_Thread::SendImmediateCommands()
{
    QByteArray sent;
    {
        QMutexLocker lock(&m_mutex);
        if (m_immediate.isEmpty())
            return;
        if (!linkUp())
            return; // kept until a connection is open
        sent.swap(m_immediate);
    }
    writeAll(sent);
    applyRealtimeBits(sent);
    message(-12, sent);
}

// --- Shared data ------------------------------------------------------------------

QByteArray Protocol_GCode_Thread::TakeCaptureBuffer()
{
    QMutexLocker lock(&m_mutex);
    QByteArray taken;
    taken.swap(m_capture);
    return taken;
}

QByteArray Protocol_GCode_Thread::CaptureBuffer() const
{
    QMutexLocker lock(&m_mutex);
    return m_capture;
}

void Protocol_GCode_Thread::AppendCapture(const QByteArray &line)
{
    QMutexLocker lock(&m_mutex);
    m_capture.append(line);
}

void Protocol_GCode_Thread::ClearCaptureBuffer()
{
    QMutexLocker lock(&m_mutex);
    m_capture.clear();
}

QMap<int, float> Protocol_GCode_Thread::ControllerSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_controllerSettings;
}

void Protocol_GCode_Thread::SetControllerSetting(int number, float value)
{
    QMutexLocker lock(&m_mutex);
    m_controllerSettings.insert(number, value);
}

void Protocol_GCode_Thread::PushToolPos(const ToolPosition &position)
{
    QMutexLocker lock(&m_mutex);
    m_toolPositions.append(position);
}

bool Protocol_GCode_Thread::PopToolPos(ToolPosition &position)
{
    QMutexLocker lock(&m_mutex);
    if (m_toolPositions.isEmpty())
        return false;
    position = m_toolPositions.takeLast();
    return true;
}

void Protocol_GCode_Thread::ClearToolPos()
{
    QMutexLocker lock(&m_mutex);
    m_toolPositions.clear();
}

int Protocol_GCode_Thread::ToolPosCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_toolPositions.size());
}

void Protocol_GCode_Thread::sentHomeCommand(bool originDetectionDisabled)
{
    QMutexLocker lock(&m_mutex);
    m_homeSent = true;
    m_originDetectionDisabled = originDetectionDisabled;
}

void Protocol_GCode_Thread::SetDeviceType(const QString &type)
{
    {
        QMutexLocker lock(&m_mutex);
        m_deviceType = type;
    }
    QMetaObject::invokeMethod(protocol, "updateDeviceType", Qt::QueuedConnection,
                              Q_ARG(QString, type));
}

QString Protocol_GCode_Thread::DeviceType() const
{
    QMutexLocker lock(&m_mutex);
    return m_deviceType;
}

MachineStatusReport Protocol_GCode_Thread::LatestStatus() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

QString Protocol_GCode_Thread::LastErrorReply() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastErrorReply;
}

void Protocol_GCode_Thread::publishStatus(const ToolPosition &machine, const ToolPosition &work,
                                          const ToolPosition &offset)
{
    MachineStatusReport report;
    {
        QMutexLocker lock(&m_mutex);
        m_status.machine.update(machine);
        m_status.work.update(work);
        m_status.offset.update(offset);
        m_status.offsetKnown = m_offsetKnown;
        ++m_status.sequence;
        report = m_status;
    }
    emit statusReported(report);
}

void Protocol_GCode_Thread::publishToolLength(float offset)
{
    MachineStatusReport report;
    {
        QMutexLocker lock(&m_mutex);
        m_status.toolLengthOffset = offset;
        ++m_status.sequence;
        report = m_status;
    }
    emit statusReported(report);
}

void Protocol_GCode_Thread::runOnProtocolThread(void (Protocol_GCode_Base::*hook)())
{
    Protocol_GCode_Base *target = protocol;
    QMetaObject::invokeMethod(
        target, [target, hook] { (target->*hook)(); }, Qt::QueuedConnection);
}

bool Protocol_GCode_Thread::AcceptStatus(QByteArray &line, bool &unhandled)
{
    ParseStatus(line);
    unhandled = false;
    positionReply.Resolve(true);
    statusReply.Resolve(true);
    return true;
}

void Protocol_GCode_Thread::checkDeviceOriginFromHomePos(bool &configurationCurrent)
{
    bool disabled = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_homeSent)
            return;
        m_homeSent = false;
        disabled = m_originDetectionDisabled;
    }
    if (disabled || !protocol->commandOk.load(std::memory_order_acquire))
        return;
    const ToolPosition position = LatestStatus().machine;
    const float x = position.x.value_or(0.0f);
    const float y = position.y.value_or(0.0f);
    const bool xZero = std::fabs(x) < 0.00001f;
    const bool yZero = std::fabs(y) < 0.00001f;
    if (xZero || yZero) {
        // The homed position does not tell the corner: read the settings
        // again and let the machine configuration decide.
        SendCommand("$$\n");
        threadSleep(40);
        configurationCurrent = false;
        return;
    }
    const int corner = (x > 0 ? 0 : 1) + (y > 0 ? 0 : 2);
    Protocol_GCode_Base *target = protocol;
    QMetaObject::invokeMethod(
        target,
        [target, corner] {
            if (target->deviceDef)
                target->deviceDef->XYOrigin = corner;
            if (target->settings)
                target->settings->Set(QLatin1StringView("DeviceOriginDetected"), true);
        },
        Qt::QueuedConnection);
}

// --- Helpers -------------------------------------------------------------------

void Protocol_GCode_Thread::message(int code, const QString &text)
{
    if (ProtocolMsgCallback *sink = protocol->msgCallback)
        sink->ProtocolMessage(code, text);
}

void Protocol_GCode_Thread::message(int code, const QByteArray &text)
{
    if (ProtocolMsgCallback *sink = protocol->msgCallback)
        sink->ProtocolMessage(code, text);
}

void Protocol_GCode_Thread::threadSleep(int ms) { QThread::msleep(ulong(ms)); }

bool Protocol_GCode_Thread::stopping() const
{
    return stopRequested.load() || streamError.load() || abortRequested.load()
        || resetDuringStream.load();
}

bool Protocol_GCode_Thread::linkUp() const { return connection && connection->IsConnected(); }

bool Protocol_GCode_Thread::writeAll(const QByteArray &data)
{
    if (!connection)
        return false;
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        connection->Flush(int(left));
        const qint64 accepted = connection->Send(p, int(left));
        if (accepted > 0) {
            p += accepted;
            left -= accepted;
            continue;
        }
        // The transport is full or gone: wait for room, never drop the rest
        // of a line silently.
        if (stopRequested.load() || !connection->IsConnected())
            return false;
        threadSleep(1);
    }
    return true;
}

void Protocol_GCode_Thread::SendStatusUpdate(const QString &text)
{
    if (!DoLogging.load())
        return;
    qDebug().noquote() << text << " busy: " << (busy.load() ? "true" : "false")
                       << " state: " << connectionState.load();
}

// --- Main loop -----------------------------------------------------------------

void Protocol_GCode_Thread::resetConnectionState()
{
    m_lateReplies = 0;
    m_dropRepliesAfterReset = false;
    connectionState = CommWaiting;
    waitingForReply = false;
    connected = false;
    busy = false;
    deviceWorking = false;
    threadSleep(20);
    SendStatusUpdate(QStringLiteral("Disconnecting..."));
    identified = false;
    responsive = false;
    m_offsetKnown = false;
    publishStatus(ToolPosition(), ToolPosition(), ToolPosition());
}

void Protocol_GCode_Thread::run()
{
    connected = false;
    portFailureShown = false;
    progress = 1.0f;
    targetBufferSize = protocol->targetBufferSize > 0 ? protocol->targetBufferSize : 128;
    clusterSize = 8;
    connection = protocol->connection;
    previousPiecesTime = -1.0f;
    jobTime = -1.0f;
    jobRemain = -1.0f;
    jobEstimate = 0;
    identified = false;
    responsive = false;
    ClearToolPos();
    message(0, threadTr("Waiting for connection..."));
    SendStatusUpdate(QStringLiteral("starting"));

    while (!stopRequested.load()) {
        verbose = protocol->verboseConsole.load();
        const bool pollingEnabled = protocol->positionTimerEnabled.load();
        const bool settleRequested = protocol->settlePollRequested.load();
        if (settleRequested && !m_lastSettleRequest) {
            m_settleStart = Core_Clock::MonotonicMs();
            m_settleSeenMotion = false;
        }
        m_lastSettleRequest = settleRequested;

        switch (connectionState.load()) {
        case CommWaiting:
            if (linkUp()) {
                connectionState = CommConnecting;
                threadSleep(100);
                startupStep = 0;
                SendStatusUpdate(QStringLiteral("Attempting to connect"));
                identified = false;
                responsive = false;
            } else {
                threadSleep(20);
                auto *serial = qobject_cast<Connection_Serial *>(connection);
                if (serial && serial->busy.load() && !portFailureShown) {
                    message(0, threadTr("Port failed to open - already in use?"));
                    portFailureShown = true;
                }
            }
            break;
        case CommConnecting:
            if (busy.load()) {
                SendStatusUpdate(QStringLiteral("Waiting for not busy..."));
                threadSleep(20);
                break;
            }
            SendStatusUpdate(QStringLiteral("Connecting..."));
            connected = true;
            if (responsive) {
                connectionState = CommConnected;
                portFailureShown = false;
            } else {
                writeAll(QByteArray(kWakeUpLine));
                if (verbose)
                    message(0, QByteArray(kWakeUpLine));
                threadSleep(50);
                GetCommandResult();
                if (!responsive)
                    threadSleep(200);
            }
            break;
        case CommConnected:
            SendImmediateCommands();
            if (startupStep.load() < HandshakeDone) {
                if (!busy.load())
                    handshakeStep();
                else
                    GetCommandResult();
                break;
            }
            if (m_pollStart < 0 && (pollingEnabled || settleRequested))
                m_pollStart = Core_Clock::MonotonicMs();
            if (protocol->commandQueued.load(std::memory_order_acquire)) {
                const bool stream = protocol->streamRequested.load(std::memory_order_relaxed);
                if (stream) {
                    message(0, threadTr("Starting stream"));
                    connectionState = CommStreamStarting;
                    transferMode = protocol->jobData.load(std::memory_order_relaxed)
                        ? protocol->transferMode.load()
                        : 1;
                    streamError = false;
                    StartStream();
                    if (abortRequested.load())
                        abortSequence();
                    connectionState = CommConnected;
                    if (pollingEnabled)
                        m_pollStart = Core_Clock::MonotonicMs();
                } else {
                    SendCommand();
                }
            } else if (responsive && (pollingEnabled || settleRequested) && m_pollStart >= 0
                       && Core_Clock::MonotonicMs() - m_pollStart
                           >= (settleRequested ? kSettlePollIntervalMs : kPollIntervalMs)) {
                FetchPosition(connection ? connection->GetStatusReplyTimeout() : 200);
                m_pollStart = Core_Clock::MonotonicMs();
                if (settleRequested)
                    settlePollStep();
            } else {
                GetCommandResult();
            }
            break;
        case CommAwaitingReply:
            SendImmediateCommands();
            GetCommandResult();
            break;
        case CommStreamStarting:
            connectionState = CommConnected;
            break;
        default:
            connectionState = CommWaiting;
            break;
        }
        if (!linkUp() && connectionState.load() != CommWaiting)
            resetConnectionState();
    }
    busy = false;
    deviceWorking = false;
    positionReply.Resolve(false);
    statusReply.Resolve(false);
}

void Protocol_GCode_Thread::settlePollStep()
{
    const qint64 elapsed = Core_Clock::MonotonicMs() - m_settleStart;
    bool done = elapsed >= kSettleLimitMs;
    switch (machineState.load()) {
    case 2: // Run
    case 4: // Jog
        m_settleSeenMotion = true;
        break;
    case 1: // Idle
        done = done || m_settleSeenMotion || elapsed >= kSettleQuietMs;
        break;
    case 0:
        done = done || elapsed >= kSettleQuietMs;
        break;
    default:
        break;
    }
    if (done)
        protocol->settlePollRequested = false;
}

void Protocol_GCode_Thread::handshakeStep()
{
    auto send = [this](const char *log, const QByteArray &text) {
        if (DoLogging.load())
            qDebug() << log;
        SendCommand(text);
    };
    switch (startupStep.load()) {
    case 0:
        if (isGrbl || isWeCreat)
            send("issuing buffer check", "$I\n");
        else if (isXTool.load())
            send("issuing device check", "M2002\nM99\n");
        startupStep = 1;
        break;
    case 1:
        if (isGrbl) {
            if (protocol->allowSettingsFetch)
                send("issuing settings query", "$$\n");
            startupStep = queryWorkOffsets ? 5 : 2;
        } else {
            startupStep = 2;
        }
        break;
    case 5:
        if (isGrbl)
            send("Issuing NGC query", "$#\n");
        startupStep = 2;
        break;
    case 2:
        if (protocol->SupportsMachineSettings())
            runOnProtocolThread(&Protocol_GCode_Base::ParseMachineConfiguration);
        startupStep = 3;
        break;
    case 3:
        runOnProtocolThread(&Protocol_GCode_Base::OnConnected);
        startupStep = HandshakeDone;
        if (protocol->homeOnStartup)
            homeAtConnect();
        break;
    default:
        startupStep = HandshakeDone;
        break;
    }
}

void Protocol_GCode_Thread::takeHandOver()
{
    busy = true;
    activity.fetch_add(1, std::memory_order_release);
    protocol->commandDone.store(false, std::memory_order_release);
    protocol->commandQueued.store(false, std::memory_order_release);
    protocol->commandOk.store(false, std::memory_order_release);
}

bool Protocol_GCode_Thread::ReadReplyNumber(const QByteArray &text, float &out)
{
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

void Protocol_GCode_Thread::SetReportedXY(ToolPosition &position, bool isX, float value) const
{
    const bool toX = isX != protocol->swapXY;
    (toX ? position.x : position.y) = protocol->xSign * value;
}

void Protocol_GCode_Thread::homeAtConnect()
{
    takeHandOver();
    message(0, threadTr("Homing"));
    const QByteArray home = protocol->GetHomeXYCommand();
    writeAll(home);
    if (verbose)
        message(-11, home);
    // Homing unlocks the controller: no alarm is pending any more.
    m_alarmSeen = false;
    m_jobCutOff = false;
    connectionState = CommAwaitingReply;
    waitingForReply = true;
    SendStatusUpdate(QStringLiteral("Waiting for response..."));
}

// --- Positions and status ------------------------------------------------------------

void Protocol_GCode_Thread::FetchPosition(int timeoutMs)
{
    if (positionQueriesPaused.load())
        return;
    const QByteArray request = protocol->GetPositionsCommand();
    if (request.isEmpty())
        return;
    if (IsImmediateCommand(request)) {
        AddImmediateCommand(request[0]);
        return;
    }
    writeAll(request);
    WaitForOK(timeoutMs);
}

void Protocol_GCode_Thread::FetchStatus(int timeoutMs)
{
    const QByteArray request = protocol->GetStatusCommand();
    if (request.isEmpty())
        return;
    if (!IsImmediateCommand(request)) {
        writeAll(request);
        WaitForOK(timeoutMs);
        return;
    }
    const std::shared_future<bool> answer = statusReply.Promise();
    AddImmediateCommand(request[0]);
    const qint64 start = Core_Clock::MonotonicMs();
    while (Core_Clock::MonotonicMs() - start < timeoutMs && !stopRequested.load()) {
        SendImmediateCommands();
        QByteArray line;
        if (connection && connection->ReadLine(line)) {
            line = threadTrimmedRight(line);
            ParseCommandResult(line, false, false);
        }
        if (ProtocolFuture::WaitFor(answer, 5))
            break;
        if (!linkUp())
            break;
    }
}

// --- Commands and replies --------------------------------------------------------------

void Protocol_GCode_Thread::SendCommand()
{
    const QByteArray text = protocol->pendingCommand;
    SendCommand(text);
}

void Protocol_GCode_Thread::SendCommand(const QByteArray &text)
{
    takeHandOver();
    if (IsImmediateCommand(text)) {
        if (connection) {
            connection->Flush(1);
            connection->Send(text.constData(), 1);
        }
        applyRealtimeBits(text.left(1));
        if (verbose)
            message(-12, text);
        progress = 1.0f;
        protocol->commandDone.store(true, std::memory_order_release);
        busy = false;
        return;
    }
    // The user (or homing) unlocks the controller.
    if (text.startsWith("$X") || text.startsWith("$H")) {
        m_alarmSeen = false;
        m_jobCutOff = false;
    }
    if (!text.isEmpty() && text[0] != char(0x18))
        m_dropRepliesAfterReset = false;
    if (!text.isEmpty() && text.size() < kLongCommandBytes) {
        writeAll(text);
        activity.fetch_add(1, std::memory_order_release);
        if (verbose)
            message(-11, text);
        if (text.size() <= 2 && text[0] == char(0x18)) {
            protocol->commandDone.store(true, std::memory_order_release);
            busy = false;
            return;
        }
    } else if (!text.isEmpty()) {
        if (verbose)
            message(-11, text.left(256) + "\n...\n" + text.right(256));
        const qsizetype total = text.size();
        qsizetype sent = 0;
        while (sent < total && !stopRequested.load() && linkUp()) {
            const int chunk = int(std::min<qsizetype>(kLongCommandChunk, total - sent));
            connection->Flush(chunk);
            const qint64 accepted = connection->Send(text.constData() + sent, chunk);
            if (accepted > 0) {
                sent += accepted;
                activity.fetch_add(1, std::memory_order_release);
                progress = 1.0f - float(total - sent) / float(total);
            } else {
                threadSleep(1);
            }
        }
    }
    progress = 1.0f;
    connectionState = CommAwaitingReply;
    waitingForReply = true;
    SendStatusUpdate(QStringLiteral("Waiting for response..."));
}

bool Protocol_GCode_Thread::WaitForOK(int timeoutMs)
{
    if (stopRequested.load())
        return false;
    const qint64 start = Core_Clock::MonotonicMs();
    while (Core_Clock::MonotonicMs() - start < timeoutMs) {
        SendImmediateCommands();
        QByteArray line;
        if (connection && connection->ReadLine(line)) {
            line = threadTrimmedRight(line);
            ParseCommandResult(line, false, false);
            if (line.size() >= 2 && line.startsWith("ok"))
                return true;
        } else {
            threadSleep(5);
        }
        if (stopRequested.load() || !linkUp())
            return false;
    }
    return false;
}

void Protocol_GCode_Thread::GetCommandResult()
{
    bool any = false;
    QByteArray line;
    while (connection && connection->ReadLine(line)) {
        any = true;
        line = threadTrimmedRight(line);
        // Status reports come whether or not a command is answered.
        if (!line.startsWith('<'))
            activity.fetch_add(1, std::memory_order_release);
        if (line.startsWith("Grbl"))
            m_dropRepliesAfterReset = false;
        const bool late = (m_lateReplies > 0 || m_dropRepliesAfterReset)
            && (line.startsWith("ok") || line.startsWith("error"));
        const bool resultBefore = protocol->commandOk.load(std::memory_order_acquire);
        ParseCommandResult(line, true, true);
        if (late) {
            if (m_lateReplies > 0)
                --m_lateReplies;
            protocol->commandOk.store(resultBefore, std::memory_order_release);
            continue;
        }
        if (line.size() < 2)
            continue;
        if (!identified)
            checkBanner(line);
        const bool xToolReply = isXTool.load() && line.size() >= 2 && line[0] == 'M'
            && line[1] >= '0' && line[1] <= '9';
        const bool grblBanner
            = line.startsWith("Grbl ") && line.right(15).contains("['$' for help]");
        if (line.startsWith("ok") || line.startsWith("er") || line.startsWith("AL") || xToolReply
            || grblBanner) {
            protocol->commandDone.store(true, std::memory_order_release);
            busy = false;
            responsive = true;
        }
        if (machineState.load() == 3 && line.startsWith('<') && line.endsWith('>')) {
            busy = false;
            protocol->commandDone.store(true, std::memory_order_release);
            responsive = true;
            paused = true;
            pauseApplied = true;
        }
        if (connectionState.load() != CommConnecting) {
            connectionState = CommConnected;
            waitingForReply = false;
        }
        if (line.startsWith('[') || line.startsWith('A'))
            checkHandshakeReply(line);
    }
    if (!any)
        threadSleep(5);
}

void Protocol_GCode_Thread::checkBanner(const QByteArray &line)
{
    if (isXTool.load() && line.startsWith("M99 ")) {
        identified = true;
        const QString type = QString::fromUtf8(line.mid(4));
        SetDeviceType(type);
        const QStringList parts = type.split(QLatin1Char('.'));
        if (parts.size() >= 3 && parts[0].compare(QLatin1String("v1"), Qt::CaseInsensitive) != 0
            && parts[1] == QLatin1String("32")) {
            SendCommand("$I\n");
        }
        return;
    }
    if (line.startsWith("Grbl ")) {
        identified = true;
        const qsizetype bracket = line.indexOf('[');
        SetDeviceType(QString::fromUtf8(bracket >= 0 ? line.left(bracket) : line).trimmed());
        const QByteArray version = line.mid(5);
        bool variable = false;
        if (version.startsWith("1.")) {
            const char third = version.size() > 2 ? version[2] : '\0';
            const char fourth = version.size() > 3 ? version[3] : '\0';
            variable = third > '1' || (third == '1' && (fourth == '.' || fourth >= 'f'));
        } else {
            variable = !version.isEmpty() && version[0] >= '2';
        }
        if (!variable && protocol->variablePower != 0) {
            message(1, threadTr("Your Grbl may not support Variable Power mode (M4)"));
            message(1, threadTr("If your laser does not turn off between cuts,"));
            message(1, threadTr("switch to the GRBL-M3 device"));
        }
        return;
    }
    if (line.startsWith("Smoothie")) {
        identified = true;
        SetDeviceType(QStringLiteral("Smoothie"));
        return;
    }
    if (line.startsWith("[WeCreat")) {
        identified = true;
        SetDeviceType(QStringLiteral("WeCreat"));
        isWeCreat = true;
        auto *custom = qobject_cast<Protocol_GCode_Custom *>(protocol);
        if (!custom) {
            message(1,
                    threadTr("Your laser has been detected as a WeCreat device\nbut you are not "
                             "using a custom G-code device with the WeCreat\ndevice flavor. The "
                             "device may not work correctly as a result."));
        } else if (custom->GetGcodeFlavor() != GCodeFlavor_WeCreat
                   && custom->GetGcodeFlavor() != GCodeFlavor_WeCreatHttp) {
            message(1,
                    threadTr("Your laser has been detected as a WeCreat device\nbut you have not "
                             "selected the WeCreat device flavor\nin Deroz Areva > Device "
                             "Settings. The device may not work\ncorrectly as a result."));
        } else {
            message(0, tr("Found WeCreat Device"));
        }
    }
}

bool Protocol_GCode_Thread::isUnlockPrompt(const QByteArray &line) const
{
    return line == "['$H'|'$X' to unlock]" || line == "[MSG:'$H'|'$X' to unlock]";
}

void Protocol_GCode_Thread::checkHandshakeReply(const QByteArray &line)
{
    if (isUnlockPrompt(line)) {
        // Only the lock of a fresh power-up is lifted unasked. After an
        // alarm or a cut-off job the machine may not be where it thinks it
        // is: the user or homing unlocks.
        if (startupStep.load() < HandshakeDone && !m_alarmSeen && !m_jobCutOff) {
            if (DoLogging.load())
                qDebug() << "issuing unlock";
            SendCommand("$X\n");
        } else {
            message(1,
                    threadTr("The controller is locked. Home the machine or unlock it once "
                             "it is safe to move."));
        }
        return;
    }
    if (line.startsWith("[OPT:")) {
        const qsizetype first = line.indexOf(',');
        const qsizetype second = first >= 0 ? line.indexOf(',', first + 1) : -1;
        if (second < 0)
            return;
        qsizetype end = second + 1;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9')
            ++end;
        const QByteArray digits = line.mid(second + 1, end - second - 1);
        // A report without a size keeps the configured window.
        int value = 0;
        if (digits.isEmpty() || !threadWholeInt(digits, value) || value <= 0)
            return;
        if (protocol->targetBufferOverride) {
            message(0,
                    threadTr("Target buffer size reported: %1 (override active, keeping user "
                             "value %2)")
                        .arg(value)
                        .arg(targetBufferSize.load()));
        } else {
            targetBufferSize = value;
            message(0, threadTr("Target buffer size found: ") + QString::number(value));
        }
        return;
    }
    if (line.startsWith("[CLUSTER:")) {
        qsizetype end = 9;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9')
            ++end;
        const int value = line.mid(9, end - 9).toInt();
        clusterSize = value < 2 ? 1 : std::min(value, 16);
        message(0, threadTr("Cluster size found"));
        return;
    }
    if (line.startsWith("[G54")) {
        float values[3] = { 0, 0, 0 };
        int index = 0;
        double integer = 0;
        double fraction = 0;
        double scale = 0.1;
        bool afterPoint = false;
        for (qsizetype i = 4; i < line.size() && line[i] != ']' && index < 3; ++i) {
            const char c = line[i];
            if (c == ',') {
                values[index++] = float(integer + fraction);
                integer = fraction = 0;
                scale = 0.1;
                afterPoint = false;
            } else if (c == '.') {
                afterPoint = true;
            } else if (c >= '0' && c <= '9') {
                if (afterPoint) {
                    fraction += (c - '0') * scale;
                    scale /= 10;
                } else {
                    integer = integer * 10 + (c - '0');
                }
            }
        }
        if (index < 3 && (integer != 0 || fraction != 0))
            values[index] = float(integer + fraction);
        if (std::fabs(values[0]) > 0.0001f || std::fabs(values[1]) > 0.0001f)
            message(-4, QStringLiteral("G54 Offset values not 0"));
    }
}

bool Protocol_GCode_Thread::ParseCommandResult(QByteArray &line, bool showOk, bool echo)
{
    line = threadTrimmedRight(line);
    if (line.isEmpty())
        return false;
    if (line.startsWith('{')) {
        const qsizetype close = line.indexOf('}', 1);
        if (close > 0)
            line.remove(0, close + 1);
    }
    if (line.startsWith("ok")) {
        protocol->commandOk.store(true, std::memory_order_release);
        if (showOk)
            message(-10, line);
        captureOutput = false;
        if (isXTool.load() && line.size() > 2 && line[2] == ':') {
            const QByteArray state = line.mid(3);
            if (state == "IDLE")
                deviceWorking = false;
            else if (state == "WORKING_ONLINE")
                deviceWorking = true;
        }
        return true;
    }
    if (line.startsWith("er") || line.startsWith("AL")) {
        protocol->commandOk.store(false, std::memory_order_release);
        if (connectionState.load() == CommConnecting && line == "error:9")
            return true; // a locked GRBL answers the wake-up line so
        if (line.startsWith("AL"))
            m_alarmSeen = true;
        {
            QMutexLocker lock(&m_mutex);
            m_lastErrorReply = QString::fromUtf8(line);
        }
        message(2, line);
        captureOutput = false;
        ParseErrorCode(line);
        return true;
    }
    const bool capture = captureOutput.load();
    if (line.startsWith('$') && line.contains('=')) {
        const QList<QByteArray> parts = line.mid(1).split('=');
        int number = 0;
        // A setting whose number does not parse ("$N0=G20") is not stored.
        if (parts.size() == 2 && threadWholeInt(parts[0], number)) {
            QByteArray value = parts[1];
            const qsizetype note = value.indexOf(" (");
            if (note > 0)
                value = value.left(note);
            bool ok = false;
            const float v = value.trimmed().toFloat(&ok);
            if (ok && std::isfinite(v))
                SetControllerSetting(number, v);
        }
    }
    int code = 0;
    if (line.isEmpty() && DoLogging.load())
        qDebug() << "Got an empty response\n";
    if (line.startsWith('<') || (line.startsWith("X:") && (isMarlin || isRepRap))) {
        bool unhandled = true;
        AcceptStatus(line, unhandled);
        message(-13, line);
        return false;
    }
    if (line.startsWith('[')) {
        if (line == "[MSG:Reset to continue]") {
            if (isGrbl) {
                if (DoLogging.load())
                    qDebug() << "issuing reset";
                if (echo)
                    message(0, line);
                echo = false;
                SendCommand(QByteArray(1, char(0x18)));
            } else {
                resetRequired = true;
            }
        } else if (line.startsWith("[xTool")) {
            isXTool = true;
        } else if (IsProbeResult(line)) {
            ParseProbe(line);
        } else if (IsTLOResult(line)) {
            ParseTLO(line);
        } else if (isFluidNC && line.startsWith("[MSG:")) {
            const QByteArray text = line.mid(5);
            if (text.startsWith("ERR")) {
                code = 2;
            } else if (text.startsWith("Homed")) {
                code = 0;
            } else if (text.startsWith("WARN")) {
                code = 1;
                echo = echo && verbose;
            } else {
                echo = echo && verbose;
            }
        }
    }
    if (echo)
        message(code, line);
    if (capture)
        AppendCapture(line + '\n');
    return false;
}

void Protocol_GCode_Thread::ParseErrorCode(const QByteArray &line)
{
    if (!isGrbl)
        return;
    int number = 0;
    bool alarm = false;
    if (line.startsWith("error:")) {
        if (!threadWholeInt(line.mid(6), number))
            return;
    } else if (line.startsWith("ALARM:")) {
        if (!threadWholeInt(line.mid(6), number))
            return;
        alarm = true;
    } else {
        return;
    }
    QString text = alarm ? GrblAlarmText(number) : GrblErrorText(number);
    if (text.isEmpty() && protocol->deviceDef) {
        const QMap<QString, QVariant> &custom
            = alarm ? protocol->deviceDef->CustomAlarmCodes : protocol->deviceDef->CustomErrorCodes;
        text = custom.value(QString::number(number)).toString();
    }
    if (!text.isEmpty()) {
        {
            QMutexLocker lock(&m_mutex);
            m_lastErrorReply = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(line), text);
        }
        message(1, text);
    }
}

void Protocol_GCode_Thread::ParseAlarmCode(const QByteArray &) { streamError = true; }

QString Protocol_GCode_Thread::GrblErrorText(int code)
{
    static const char *const s_texts[] = {
        nullptr,
        "G-code words consist of a letter and a value. Letter was not found.",
        "Numeric value format is not valid or missing an expected value.",
        "Grbl '$' system command was not recognized or supported.",
        "Negative value received for an expected positive value.",
        "Homing cycle is not enabled in your Grbl settings.",
        "Minimum step pulse time must be greater than 3usec.",
        "EEPROM read failed. Reset and restored to default values.",
        "Grbl \u2018$\u2019 command cannot be used unless Grbl is IDLE. Ensures smooth operation "
        "during a job.",
        "G-code locked out during alarm or jog state.",
        "Soft limits cannot be enabled without homing also enabled.",
        "Max characters per line exceeded. Line was not processed and executed.",
        "(Compile Option) Grbl \u2018$\u2019 setting value exceeds the maximum step rate "
        "supported.",
        "Safety door detected as opened and door state initiated.",
        "(Grbl-Mega Only) Build info or startup line exceeded EEPROM line length limit.",
        "Jog target exceeds machine travel. Command ignored.",
        "Jog command with no \u2018=\u2019 or contains prohibited G-code.",
        nullptr,
        nullptr,
        nullptr,
        "Unsupported or invalid G-code command found in block.",
        "More than one G-code command from same modal group found in block.",
        "Feed rate has not yet been set or is undefined.",
        "G-code command in block requires an integer value.",
        "Two G-code commands that both require the use of the XYZ axis words were detected in "
        "the block.",
        "A G-code word was repeated in the block.",
        "A G-code command implicitly or explicitly requires XYZ axis words in the block, but none "
        "were detected.",
        "N line number value is not within the valid range of 1 \u2013 9,999,999.",
        "A G-code command was sent, but is missing some required P or L value words in the line.",
        "Grbl supports six work coordinate systems G54-G59. G59.1, G59.2, and G59.3 are not "
        "supported.",
        "The G53 G-code command requires either a G0 seek or G1 feed motion mode to be active. A "
        "different motion was active.",
        "There are unused axis words in the block and G80 motion mode cancel is active.",
        "A G2 or G3 arc was commanded but there are no XYZ axis words in the selected plane to "
        "trace the arc.",
        nullptr,
        nullptr,
        nullptr,
        "There are unused, leftover G-code words that aren\u2019t used by any command in the "
        "block.",
        nullptr,
        "An invalid tool number sent to the parser",
    };
    constexpr int count = int(sizeof(s_texts) / sizeof(s_texts[0]));
    if (code <= 0 || code >= count || !s_texts[code])
        return {};
    return grblTr(s_texts[code]);
}

QString Protocol_GCode_Thread::GrblAlarmText(int code)
{
    static const char *const s_texts[] = {
        nullptr,
        "Hard limit triggered. Machine position is likely lost due to sudden and immediate halt. "
        "Re-homing is highly recommended.",
        "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may "
        "be unlocked. (Right-click the 'Devices' button to reset the connection)",
        "Reset while in motion. Grbl cannot guarantee position. Lost steps are likely. Re-homing "
        "is highly recommended.",
        "Probe fail. The probe is not in the expected initial state before starting probe cycle, "
        "where G38.2 and G38.3 is not triggered and G38.4 and G38.5 is triggered.",
        "Probe fail. Probe did not contact the workpiece within the programmed travel for G38.2 "
        "and G38.4.",
        "Homing fail. Reset during active homing cycle.",
        "Homing fail. Safety door was opened during active homing cycle.",
        "Homing fail. Cycle failed to clear limit switch when pulling off. Try increasing "
        "pull-off setting or check wiring.",
        "Homing fail. Could not find limit switch within search distance. Defined as 1.5 * "
        "max_travel on search and 5 * pulloff on locate phases.",
    };
    constexpr int count = int(sizeof(s_texts) / sizeof(s_texts[0]));
    if (code <= 0 || code >= count || !s_texts[code])
        return {};
    return grblTr(s_texts[code]);
}
