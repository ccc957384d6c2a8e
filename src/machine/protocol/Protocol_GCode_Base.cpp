#include "Protocol_GCode_Base.h"

#include "GCodeBlockManager.h"
#include "ProtocolCutSettings.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "machine/device/UserDeviceDef.h"
#include "preview/MotionPlannerParams.h"
#include "services/BuildEnvUtil.h"
#include "ui/kit/Core_Message.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

Protocol_GCode_Base::PollSleep &gcodeBasePollSleep()
{
    static Protocol_GCode_Base::PollSleep s_sleep;
    return s_sleep;
}

QLatin1StringView gcodeBaseKey(const char *key) { return QLatin1StringView(key); }

// Number of 100 ms tests before a hand-over gives up waiting for the
// previous one: the tenth sleep ends the wait.
constexpr int kHandOverTries = 10;
// How many times longer a long command may sit untaken than unanswered.
constexpr int kQueuedWaitFactor = 10;
constexpr int kPollMs = 100;
// A waited command has failed once nothing moved on for this long: the
// thread neither took nor wrote it and the controller sent no reply line.
// A loaded machine answers late, not never.
constexpr qint64 kCommandQuietLimitMs = 5000;
// A hand-over the thread has not taken yet has not left at all.
constexpr qint64 kCommandTakeLimitMs = 10000;
// However much the controller talks, a command not answered by then failed.
constexpr qint64 kCommandOverallLimitMs = 60000;
// Dwells longer than this are not waited for (an hour).
constexpr qint64 kLongestDwellMs = 3600000;

// How long a dwell in the command ("G4 P2", "G04 S1.5") keeps the controller
// quiet before it answers. The dwell word counts as seconds: where a firmware
// reads milliseconds, that only lengthens the wait.
qint64 gcodeBaseDwellMs(const QByteArray &command)
{
    static const QRegularExpression dwell(
        QStringLiteral(R"((?i)(?<![A-Z0-9.])G0*4(?![0-9.])[^PS\n]*[PS]\s*([0-9]*\.?[0-9]+))"));
    qint64 longest = 0;
    auto it = dwell.globalMatch(QString::fromLatin1(command));
    while (it.hasNext()) {
        bool ok = false;
        const double seconds = it.next().captured(1).toDouble(&ok);
        if (ok && std::isfinite(seconds))
            longest
                = std::max(longest, qint64(std::min(seconds * 1000.0, double(kLongestDwellMs))));
    }
    return longest;
}

bool gcodeBaseIsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

Protocol_GCode_Base::OverrideDisplayReset &gcodeBaseOverrideReset()
{
    static Protocol_GCode_Base::OverrideDisplayReset s_reset;
    return s_reset;
}

} // namespace

Protocol_GCode_Base::Protocol_GCode_Base() = default;

Protocol_GCode_Base::~Protocol_GCode_Base() = default;

void Protocol_GCode_Base::SetPollSleepForTest(PollSleep sleep)
{
    gcodeBasePollSleep() = std::move(sleep);
}

void Protocol_GCode_Base::pollSleep(int ms)
{
    if (const PollSleep &sleep = gcodeBasePollSleep())
        sleep(ms);
    else
        QThread::msleep(ms);
}

void Protocol_GCode_Base::SetOverrideDisplayReset(OverrideDisplayReset reset)
{
    gcodeBaseOverrideReset() = std::move(reset);
}

void Protocol_GCode_Base::RequestOverrideDisplayReset()
{
    if (!gcodeBaseOverrideReset() || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (const OverrideDisplayReset &reset = gcodeBaseOverrideReset())
                reset();
        },
        Qt::QueuedConnection);
}

bool Protocol_GCode_Base::IsMillingEdition() { return BuildEnvUtil::AppType() == 2; }

// --- Settings ---------------------------------------------------------------

void Protocol_GCode_Base::SetDevicePointer(UserDeviceDef *device)
{
    Protocol::SetDevicePointer(device);
    deviceDef = device;
    if (device)
        positionTimerEnabled = device->PositionTimerEnable;
}

void Protocol_GCode_Base::CacheSettings()
{
    if (!settings)
        return;
    settings->Get(gcodeBaseKey("UserOriginX"), userOrigin.x);
    settings->Get(gcodeBaseKey("UserOriginY"), userOrigin.y);
    settings->Get(gcodeBaseKey("EnableUserFinish"), userFinishEnabled);
    settings->Get(gcodeBaseKey("UserFinishX"), userFinish.x);
    settings->Get(gcodeBaseKey("UserFinishY"), userFinish.y);
    if (SupportsSScale())
        settings->Get(gcodeBaseKey("S_Scale"), sScale);
    skipWhite = false;
    settings->Get(gcodeBaseKey("SkipWhiteFlag"), skipWhite);
    skipWhiteSpeed = 0;
    settings->Get(gcodeBaseKey("SkipWhiteSpeed"), skipWhiteSpeed);
    skipWhiteAtZeroSpeed = skipWhite && skipWhiteSpeed == 0;
    useG0ForOverscan = false;
    settings->Get(gcodeBaseKey("UseG0ForOverscan"), useG0ForOverscan);
    settings->Get(gcodeBaseKey("EnableGrblJCommand"), grblJogCommand);
    ReadGCodeClustering();
    settings->Get(gcodeBaseKey("ForceSValueOutput"), forceSValueOutput);
    useCRLF = false;
    if (SupportsFileCRLF())
        settings->Get(gcodeBaseKey("GCodeUseCRLF"), useCRLF);
    optimizeZ = false;
    settings->Get(gcodeBaseKey("OptimizeZ"), optimizeZ);
    if (auto *device = deviceDef)
        homeOnStartup = device->HomeOnStartup;
    settings->Get(gcodeBaseKey("TargetBufferSize"), targetBufferSize);
    targetBufferOverride = false;
    settings->Get(gcodeBaseKey("TargetBufferOverride"), targetBufferOverride);
    int mode = 0;
    settings->Get(gcodeBaseKey("TransferMode"), mode);
    transferMode = mode != 0 ? 1 : 0;
    bool negate = negateX;
    if (IsGCodeProtocol())
        settings->Get(gcodeBaseKey("NegativeWorkspace"), negate);
    SetOutputTransform(false, negate);
}

int Protocol_GCode_Base::deviceBaudRate()
{
    if (settings)
        settings->Get(gcodeBaseKey("BaudRate"), baudRate);
    return baudRate;
}

void Protocol_GCode_Base::setDeviceBaudRate(int rate)
{
    baudRate = rate;
    if (settings)
        settings->Set(gcodeBaseKey("BaudRate"), rate);
}

bool Protocol_GCode_Base::readRotarySettings(bool &enabled, int &axis, float &steps,
                                             float &diameter) const
{
    if (!settings)
        return false;
    enabled = false;
    axis = 1;
    steps = 360;
    diameter = 50;
    settings->Get(gcodeBaseKey("rotaryMode"), enabled);
    settings->Get(gcodeBaseKey("rotaryAxis"), axis);
    settings->Get(gcodeBaseKey("rotarySteps"), steps);
    settings->Get(gcodeBaseKey("rotaryDiameter"), diameter);
    return true;
}

bool Protocol_GCode_Base::storeRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    if (!settings)
        return false;
    settings->Set(gcodeBaseKey("rotaryMode"), enabled);
    settings->Set(gcodeBaseKey("rotaryAxis"), axis);
    settings->Set(gcodeBaseKey("rotarySteps"), steps);
    settings->Set(gcodeBaseKey("rotaryDiameter"), diameter);
    return true;
}

bool Protocol_GCode_Base::readRotaryEnabled(bool &enabled) const
{
    if (!settings)
        return false;
    enabled = false;
    settings->Get(gcodeBaseKey("rotaryMode"), enabled);
    return true;
}

bool Protocol_GCode_Base::storeRotaryEnabled(bool enabled)
{
    if (!settings)
        return false;
    settings->Set(gcodeBaseKey("rotaryMode"), enabled);
    return true;
}

void Protocol_GCode_Base::setUpRotary(const PROTOCOL_CUTSETTINGS &settings)
{
    if (settings.rotaryEnabled) {
        rotaryEnabled = true;
        rotaryAxisLetter = settings.rotaryAxis >= 0 && settings.rotaryAxis < axisLetters.size()
            ? axisLetters.at(settings.rotaryAxis)
            : 'Y';
        rotaryCircumference = settings.rotaryDiameter * 3.1415927f;
        rotaryScale
            = rotaryCircumference > 0 ? settings.rotaryUnitsPerRev / rotaryCircumference : 1.0f;
    } else {
        rotaryEnabled = false;
        rotaryAxisLetter = 'Y';
        rotaryScale = 1;
    }
}

bool Protocol_GCode_Base::confirmFinishPosition(float x, float y)
{
    const float width = deviceDef ? deviceDef->Width : 0.0f;
    const float height = deviceDef ? deviceDef->Height : 0.0f;
    if (x >= 0 && x <= width && y >= 0 && y <= height)
        return true;
    const QString text
        = tr("The current position (%1 x, %2 y) is outside the workspace.  Are you sure?")
              .arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6));
    return Core_Message::ShowWarn(tr("Coordinate out of bounds"), text, true, false);
}

float Protocol_GCode_Base::deviceSScale()
{
    if (settings)
        settings->Get(gcodeBaseKey("S_Scale"), sScale);
    return sScale;
}

void Protocol_GCode_Base::setDeviceSScale(float scale)
{
    sScale = scale;
    if (settings)
        settings->Set(gcodeBaseKey("S_Scale"), scale);
}

void Protocol_GCode_Base::ReadGCodeClustering()
{
    gcodeClustering = false;
    if (!settings || !SupportsGCodeClustering())
        return;
    settings->Get(gcodeBaseKey("SmoothieClustering"), gcodeClustering);
    settings->Get(gcodeBaseKey("GCodeClustering"), gcodeClustering);
}

void Protocol_GCode_Base::SetOutputTransform(bool swap, bool negate)
{
    swapXY = swap;
    xLetter = swap ? 'Y' : 'X';
    yLetter = swap ? 'X' : 'Y';
    negateX = negate;
    xSign = negate ? -1.0f : 1.0f;
}

bool Protocol_GCode_Base::GetTCPPort(unsigned short &port)
{
    port = 23;
    int configured = 0;
    if (settings && settings->Get(gcodeBaseKey("NetworkPort"), configured) && configured > 0
        && configured < 65536)
        port = static_cast<unsigned short>(configured);
    return true;
}

void Protocol_GCode_Base::SetNewDimensions(float reportedX, float deviceWidth, float reportedY,
                                           float deviceHeight, float reportedZ, float)
{
    reportedTravel[0] = reportedX;
    reportedTravel[1] = reportedY;
    reportedTravel[2] = reportedZ;
    machineSizeMismatch = std::round(deviceWidth) > std::round(reportedX)
        || std::round(deviceHeight) > std::round(reportedY);
    if (machineSizeMismatch && msgCallback)
        msgCallback->ProtocolMessage(-3, tr("Machine size mismatch"));
}

float Protocol_GCode_Base::CalculateSafeZ(OriginType origin)
{
    if (origin == OriginRelative)
        return 0;
    auto *device = deviceDef;
    if (!device) {
        qDebug() << "cannot determine safe Z: no device";
        return 0;
    }
    const float w = Globs::Tool()->state()->getWCO().z.value_or(0.0f);
    const Project *project = Globs::Proj();
    const float s = project ? project->cncSetup.safeZ : 0.0f;
    const float v = device->IsZAxisPositive() ? device->ClampZ(w - s) : device->ClampZ(w + s);
    return origin == OriginMachine ? v : v - w;
}

void Protocol_GCode_Base::Release()
{
    if (!streamThread)
        return;
    // Every wait of the thread is bounded and watches the flag, so it ends
    // by itself; it is never terminated in the middle of a line.
    streamThread->stopRequested.exchange(true);
    streamThread->quit(); // a thread that runs an event loop ends it too
    streamThread->wait();
    delete streamThread;
    streamThread = nullptr;
}

// --- Command channel ----------------------------------------------------------

bool Protocol_GCode_Base::SendImmediateCommand(const QByteArray &command)
{
    if (!streamThread || !streamThread->IsImmediateCommand(command))
        return false;
    streamThread->AddImmediateCommand(command[0]);
    return true;
}

bool Protocol_GCode_Base::TakeImmediateCommands(QByteArray &command, bool)
{
    if (!streamThread)
        return false;
    QByteArray rest;
    rest.reserve(command.size());
    bool took = false;
    for (char c : std::as_const(command)) {
        if (streamThread->IsRealtimeByte(c)) {
            streamThread->AddImmediateCommand(c);
            took = true;
        } else {
            rest.append(c);
        }
    }
    if (took)
        command = rest;
    return took;
}

bool Protocol_GCode_Base::waitForPreviousHandOver()
{
    for (int tries = 0; !commandDone.load(std::memory_order_acquire); ++tries) {
        if (!IsConnected())
            return true; // the connection dropped: the hand-over goes ahead
        if (tries >= kHandOverTries)
            return false;
        pollSleep(100);
    }
    return true;
}

void Protocol_GCode_Base::handOver(bool stream, bool job)
{
    jobData.store(job, std::memory_order_relaxed);
    streamRequested.store(stream, std::memory_order_relaxed);
    commandDone.store(false, std::memory_order_relaxed);
    commandQueued.store(true, std::memory_order_release);
}

bool Protocol_GCode_Base::waitForCompletion(int limit, bool processEvents, int *unchanged)
{
    float last = -1;
    int count = 0;
    int queued = 0;
    while (!commandDone.load(std::memory_order_acquire) && IsConnected() && count < limit) {
        pollSleep(100);
        if (processEvents)
            QCoreApplication::processEvents();
        const float now = streamThread ? streamThread->progress.load() : -1;
        // A command the thread has not taken yet has not left: a busy
        // machine may schedule the thread late. That wait has its own,
        // longer bound.
        if (commandQueued.load(std::memory_order_acquire)) {
            if (++queued >= limit * kQueuedWaitFactor)
                break;
            count = 0;
        } else {
            count = now == last ? count + 1 : 0;
        }
        last = now;
    }
    if (unchanged)
        *unchanged = count;
    return commandDone.load(std::memory_order_acquire);
}

bool Protocol_GCode_Base::SendCommand(const QByteArray &command, bool wait)
{
    if (!IsConnected() || command.isEmpty())
        return false;
    if (SendImmediateCommand(command))
        return true;
    if (IsBusy())
        return false;
    if (!waitForPreviousHandOver())
        return false;
    pendingCommand = command;
    handOver(false, false);
    if (!wait)
        return true;
    qDebug() << "Command sending with timeout";
    return waitForAnswer(command);
}

bool Protocol_GCode_Base::waitForAnswer(const QByteArray &command)
{
    // Measured on the clock, not in sleeps: on a loaded machine a sleep
    // runs long, and the thread and the controller answer late.
    const qint64 dwell = gcodeBaseDwellMs(command);
    const qint64 quietLimit = kCommandQuietLimitMs + dwell;
    const qint64 overallLimit = kCommandOverallLimitMs + dwell;
    // A clock that stands still (a test's) still lets the wait end.
    const qint64 pollLimit = 10 * (overallLimit / kPollMs + 1);
    const qint64 start = Core_Clock::MonotonicMs();
    qint64 lastMove = start;
    quint32 seen = streamThread ? streamThread->activity.load(std::memory_order_acquire) : 0;
    bool timedOut = false;
    for (qint64 polls = 0; !commandDone.load(std::memory_order_acquire) && IsConnected(); ++polls) {
        pollSleep(kPollMs);
        const qint64 now = Core_Clock::MonotonicMs();
        if (commandQueued.load(std::memory_order_acquire)) {
            // Not taken yet: the thread runs late, the controller has not
            // even seen the command.
            timedOut = now - start >= kCommandTakeLimitMs || polls >= pollLimit;
            if (timedOut)
                break;
            lastMove = now;
            continue;
        }
        const quint32 activity
            = streamThread ? streamThread->activity.load(std::memory_order_acquire) : seen;
        if (activity != seen) {
            seen = activity;
            lastMove = now;
        }
        timedOut
            = now - lastMove >= quietLimit || now - start >= overallLimit || polls >= pollLimit;
        if (timedOut)
            break;
    }
    if (commandDone.load(std::memory_order_acquire))
        return commandOk.load(std::memory_order_acquire);
    if (timedOut)
        qDebug() << "Command" << command << "timed out.";
    return false;
}

bool Protocol_GCode_Base::SendCommandSequence(const QByteArray &text)
{
    if (IsBusy() || !IsConnected())
        return false;
    if (!waitForPreviousHandOver())
        return false;
    const int savedMode = transferMode.exchange(1);
    // A sequence streams the text alone, never the pieces of an earlier job.
    jobPieces.clear();
    jobPauses.clear();
    jobLineNumbers.clear();
    pendingCommand = text;
    handOver(true, false);
    for (int tries = 0; commandQueued.load(std::memory_order_acquire) && IsConnected(); ++tries) {
        if (tries >= kHandOverTries) {
            transferMode = savedMode;
            qDebug() << "Command sequence failed after" << kHandOverTries << "retries.";
            return false;
        }
        pollSleep(100);
    }
    transferMode = savedMode;
    return true;
}

bool Protocol_GCode_Base::SendLongCommand(const QByteArray &command, int ticks)
{
    if (streamThread)
        streamThread->progress.store(0);
    if (!SendCommand(command, false))
        return false;
    int unchanged = 0;
    if (ticks > 0 && !commandDone.load(std::memory_order_acquire))
        waitForCompletion(ticks, true, &unchanged);
    if (unchanged == ticks) {
        qDebug().noquote() << "Command " << command.left(1024) << "... (" << command.size() << ")"
                           << "timed out.";
        return false;
    }
    return commandDone.load(std::memory_order_acquire) && commandOk.load();
}

bool Protocol_GCode_Base::SendConsoleCommand(QByteArray &command, bool wait)
{
    if (!IsConnected())
        return false;
    if (TakeImmediateCommands(command, true) && (command.isEmpty() || command == "\n"))
        return true;
    if (IsBusy())
        return false;
    return SendCommand(command, wait);
}

bool Protocol_GCode_Base::CaptureCommandOutput(QByteArray &command, QByteArray &output,
                                               int timeoutMs)
{
    if (!streamThread)
        return true;
    streamThread->ClearCaptureBuffer();
    streamThread->captureOutput.exchange(true);
    SendConsoleCommand(command, false);
    for (int waited = 0; streamThread->captureOutput.load() && waited < timeoutMs; waited += 20)
        pollSleep(20);
    streamThread->captureOutput.exchange(false);
    pollSleep(30);
    output = streamThread->TakeCaptureBuffer();
    return true;
}

bool Protocol_GCode_Base::PausePositionQuery(int)
{
    if (streamThread)
        streamThread->positionQueriesPaused.exchange(true);
    ++positionQueryPauseDepth;
    return true;
}

void Protocol_GCode_Base::ResumePositionQuery()
{
    if (positionQueryPauseDepth-- > 1)
        return;
    positionQueryPauseDepth = 0;
    if (streamThread)
        streamThread->positionQueriesPaused.exchange(false);
}

bool Protocol_GCode_Base::GetPositions(float &x, float &y, std::optional<float> &z,
                                       std::optional<float> &a)
{
    if (!IsConnected())
        return false;
    const QByteArray command = GetPositionsCommand();
    if (streamThread && streamThread->IsImmediateCommand(command)) {
        const int wait = connection ? std::max(1, connection->GetStatusReplyTimeout()) : 200;
        const int tries = connection ? connection->PositionQueryAttempts() : 1;
        streamThread->positionReply.Promise();
        bool answered = false;
        for (int i = 0; i < tries && !answered; ++i) {
            streamThread->AddImmediateCommand(command[0]);
            answered = streamThread->positionReply.WaitFor(wait);
        }
        if (!answered)
            return false;
    } else {
        if (IsBusy() || !SendCommand(command, true))
            return false;
    }
    applyLatestStatus();
    const ToolPosition position = Globs::Tool()->state()->getPosition(OriginMachine);
    x = position.x.value_or(0.0f);
    y = position.y.value_or(0.0f);
    z = position.z;
    a = position.u;
    return true;
}

void Protocol_GCode_Base::ApplyStatusReport(const MachineStatusReport &report)
{
    if (report.sequence <= m_appliedStatusSequence)
        return;
    m_appliedStatusSequence = report.sequence;
    ToolState *state = Globs::Tool()->state();
    state->updateWCO(report.offset, this);
    state->updatePosition(report.work, OriginWorkpiece, this);
    state->updatePosition(report.machine, OriginMachine, this);
    wcoKnown = report.offsetKnown;
    if (report.toolLengthOffset)
        reportTLO = *report.toolLengthOffset;
}

void Protocol_GCode_Base::applyLatestStatus()
{
    if (streamThread && QThread::currentThread() == thread())
        ApplyStatusReport(streamThread->LatestStatus());
}

// --- Jobs --------------------------------------------------------------------

QList<QByteArray> Protocol_GCode_Base::SplitCutData(const QByteArray &data, QList<GCPause> &pauses,
                                                    QList<int> *lineNumbers)
{
    QList<QByteArray> pieces;
    QByteArray piece;
    const char *p = data.constData();
    const char *const end = p + data.size();
    int lineNumber = 1;
    while (p < end) {
        while (p < end && gcodeBaseIsWhite(*p)) {
            if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n')))
                ++lineNumber;
            ++p;
        }
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        if (lineEnd == p)
            continue;
        const qsizetype length = lineEnd - p;
        if (length >= 2 && p[0] == '@' && (p[1] == 'T' || p[1] == 'P')) {
            GCPause pause;
            if (p[1] == 'T') {
                pause.kind = 1;
                pause.text = QStringLiteral("Probe tool");
            } else if (length >= 4) {
                pause.text = QString::fromUtf8(p + 3, length - 3);
            }
            pauses.append(pause);
            pieces.append(piece);
            piece.clear();
        } else {
            piece.append(p, length);
            piece.append('\n');
            if (lineNumbers)
                lineNumbers->append(lineNumber);
        }
        p = lineEnd;
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

int Protocol_GCode_Base::SendCutData(QByteArray &data, bool, DataType type)
{
    if (IsBusy() || !IsConnected())
        return 2;
    toolChangeOffered = false;
    const bool job = type == JobData;
    if (!waitForPreviousHandOver())
        return 2;
    pendingCommand.clear();
    if (job && IsMillingEdition() && SupportsSplitJob()) {
        jobPieces.clear();
        jobPauses.clear();
        jobLineNumbers.clear();
        jobPieces = SplitCutData(data, jobPauses, &jobLineNumbers);
    } else {
        jobPieces = { data };
        jobLineNumbers.clear();
    }
    handOver(true, job);
    return 0;
}

bool Protocol_GCode_Base::IsConnected() { return streamThread && streamThread->connected.load(); }

bool Protocol_GCode_Base::IsBusy()
{
    if (!streamThread)
        return false;
    return streamThread->streaming.load() || streamThread->busy.load()
        || streamThread->resetRequired.load();
}

bool Protocol_GCode_Base::IsReady()
{
    return streamThread && streamThread->connected.load() && !streamThread->streaming.load()
        && !streamThread->busy.load() && streamThread->connectionState.load() == 4
        && streamThread->startupStep.load() >= 4 && streamThread->startupStep.load() != 5
        && !streamThread->waitingForReply.load();
}

bool Protocol_GCode_Base::IsPaused() { return streamThread && streamThread->paused.load(); }

bool Protocol_GCode_Base::Pause()
{
    if (!streamThread || !IsConnected())
        return false;
    const QByteArray command = GetPauseCommand();
    if (SendImmediateCommand(command))
        return true;
    if (streamThread->streaming.load()) {
        streamThread->paused.exchange(true);
        return true;
    }
    return false;
}

bool Protocol_GCode_Base::Resume()
{
    if (!streamThread || !IsConnected())
        return false;
    const QByteArray command = GetResumeCommand();
    if (SendImmediateCommand(command))
        return true;
    if (IsPaused())
        streamThread->paused.exchange(false);
    else
        SendCommand(command, false);
    return true;
}

bool Protocol_GCode_Base::Stop()
{
    ENG.jobKind = 0;
    if (!streamThread)
        return true;
    if (streamThread->streaming.load()) {
        streamThread->abortRequested.exchange(true);
        return true;
    }
    QByteArray command = GetAbortCommand();
    if (command.isEmpty())
        return true;
    if (command[0] != char(0x18))
        command.append('\n');
    SendCommand(command, true);
    return true;
}

float Protocol_GCode_Base::GetProgress()
{
    return streamThread ? streamThread->progress.load() : -1;
}

float Protocol_GCode_Base::GetJobTime() { return streamThread ? streamThread->jobTime.load() : -1; }

float Protocol_GCode_Base::GetJobRemain()
{
    return streamThread ? streamThread->jobRemain.load() : -1;
}

QList<float> Protocol_GCode_Base::GetWorkOffsetInfo()
{
    return QList<float>(std::begin(workOffsetInfo), std::end(workOffsetInfo));
}

// --- Overrides, jogs and number output ----------------------------------------

namespace {

// The GRBL real-time override bytes for the steps -2 .. 2.
constexpr unsigned char kSpeedOverrideBytes[5] = { 0x92, 0x94, 0x90, 0x93, 0x91 };
constexpr unsigned char kPowerOverrideBytes[5] = { 0x9B, 0x9D, 0x99, 0x9C, 0x9A };

bool gcodeBaseInchUnits() { return Globs::DevUnits()->type >= UNITS_IN_SEC; }

// Feed in mm/s to the device's feed per minute.
float gcodeBaseFeedPerMinute(float speed)
{
    const UnitConv *units = Globs::DevUnits();
    const float perMinute = speed * 60.0f;
    if (units->type == UNITS_IN_MM_SEC || units->type == UNITS_IN_MM_MIN)
        return perMinute / 25.4f;
    return perMinute * units->distFactor;
}

} // namespace

bool Protocol_GCode_Base::OverrideSpeed(int step)
{
    if (!IsGRBL() || step < -2 || step > 2)
        return false;
    return queueRealtimeByte(kSpeedOverrideBytes[step + 2]);
}

bool Protocol_GCode_Base::OverridePower(int step)
{
    if (!IsGRBL() || step < -2 || step > 2)
        return false;
    return queueRealtimeByte(kPowerOverrideBytes[step + 2]);
}

bool Protocol_GCode_Base::queueRealtimeByte(unsigned char byte)
{
    if (streamThread)
        streamThread->AddImmediateCommand(char(byte));
    return streamThread != nullptr;
}

bool Protocol_GCode_Base::OverrideToggleSpindle() { return queueRealtimeByte(0x9E); }

bool Protocol_GCode_Base::OverrideToggleCoolant() { return queueRealtimeByte(0xA0); }

bool Protocol_GCode_Base::OverrideToggleVacuum() { return queueRealtimeByte(0xA1); }

float Protocol_GCode_Base::ControllerSetting(int number, float fallback) const
{
    return streamThread ? streamThread->ControllerSettings().value(number, fallback) : fallback;
}

bool Protocol_GCode_Base::SimulationValuesFromGrbl(const QMap<int, QVariant> &values,
                                                   MotionPlannerParams &params) const
{
    params = MotionPlannerParams();
    if (!values.contains(110) || !values.contains(111))
        return false;
    // Rates are per minute on the controller, per second here.
    params.maxSpeedX = float(values.value(110).toDouble() / 60.0);
    params.maxSpeedY = float(values.value(111).toDouble() / 60.0);
    params.rapidSpeed = (params.maxSpeedX + params.maxSpeedY) * 0.5f;
    params.maxSpeedZ
        = values.contains(112) ? float(values.value(112).toDouble() / 60.0) : params.maxSpeedY;
    if (!values.contains(120) || !values.contains(121))
        return false;
    params.maxAccelX = params.scanAccelX = float(values.value(120).toDouble());
    params.maxAccelY = params.scanAccelY = float(values.value(121).toDouble());
    params.maxAccelZ
        = values.contains(122) ? float(values.value(122).toDouble()) : params.maxAccelY;
    params.fastWhiteScan = skipWhite;
    params.fastWhiteScanSpeed = std::min(skipWhiteSpeed, params.maxSpeedX);
    return true;
}

bool Protocol_GCode_Base::JogStart(char axis, float direction, float speed)
{
    const bool inch = gcodeBaseInchUnits();
    const int distancePrecision = inch ? 4 : 2;
    const int speedPrecision = inch ? 3 : 1;
    QByteArray command("$J=");
    command += inch ? "G20 " : "G21 ";
    jogPrecision = distancePrecision;
    if (SupportsG53())
        command += "G53";
    command += "G90 ";
    float d = direction * xSign * 10000.0f;
    auto *device = deviceDef;
    // The default jog feed is the controller's maximum rate ($110..$112, in
    // mm/min), whatever the display units.
    auto defaultSpeed = [this](int number) { return ControllerSetting(number, 0) / 60.0f; };
    switch (axis) {
    case 'X':
        command += xLetter;
        if (speed == 0)
            speed = defaultSpeed(110);
        if (device)
            d = device->ClampX(d);
        break;
    case 'Y':
        command += yLetter;
        if (speed == 0)
            speed = defaultSpeed(111);
        if (device)
            d = device->ClampY(d);
        break;
    case 'Z':
        // The negated workspace mirrors X and Y only; Z keeps its sense,
        // as in stepped jogs.
        d = direction * 10000.0f;
        command += 'Z';
        if (speed == 0)
            speed = defaultSpeed(112);
        if (device)
            d = device->ClampZ(d);
        break;
    default:
        command += axis;
        break;
    }
    if (inch)
        d /= 25.4f;
    Number(d, distancePrecision, command);
    command += " F";
    Number(gcodeBaseFeedPerMinute(speed), speedPrecision, command);
    command += '\n';
    jogActive = true;
    SendCommand(command, true);
    return true;
}

bool Protocol_GCode_Base::JogStop(char, float)
{
    if (!jogActive)
        return true;
    jogActive = false;
    SendCommand(QByteArray("\x85\n"), true);
    return true;
}

bool Protocol_GCode_Base::JogXY_New(float x, float y, float speed, OriginType origin)
{
    if (IsBusy() || !IsConnected())
        return false;
    QByteArray command("$J=");
    if (origin == OriginRelative) {
        command += "G91";
    } else if (origin == OriginMachine) {
        if (SupportsG53())
            command += "G53";
        command += "G90";
    } else if (origin == OriginWorkpiece) {
        command += "G90";
    }
    const bool inch = gcodeBaseInchUnits();
    const int precision = inch ? 4 : 3;
    command += inch ? "G20 " : "G21 ";
    jogPrecision = precision;
    const float factor = Globs::DevUnits()->distFactor;
    command += ' ';
    command += xLetter;
    Number(x * factor * xSign, precision, command);
    command += ' ';
    command += yLetter;
    Number(y * factor * xSign, precision, command);
    command += " F";
    const float feed = speed != 0 ? speed : ControllerSetting(110, 0) / 60.0f;
    Number(gcodeBaseFeedPerMinute(feed), precision - 1, command);
    return SendCutData(command, false, CommandData) == 0;
}

bool Protocol_GCode_Base::JogZA_New(float z, float a, float speed, OriginType origin)
{
    if (IsBusy() || !IsConnected())
        return false;
    QByteArray command("$J=");
    if (origin == OriginRelative) {
        command += "G91";
    } else {
        // Only a machine target takes G53; a work target is in the frame
        // of the work offset.
        if (origin == OriginMachine && SupportsG53())
            command += "G53";
        command += "G90";
    }
    // A jog that turns the fourth axis goes in degrees and mm/min under G21,
    // whatever the device units: the inch factor would scale the degrees.
    const bool inch = gcodeBaseInchUnits() && a == 0;
    const int precision = inch ? 4 : 3;
    command += inch ? "G20 " : "G21 ";
    jogPrecision = precision;
    const float factor = inch ? Globs::DevUnits()->distFactor : 1.0f;
    command += " Z";
    Number(z * factor, precision, command);
    if (a != 0) {
        command += " A";
        Number(a, precision, command);
    }
    command += " F";
    const float feed = speed != 0 ? speed : ControllerSetting(112, 0) / 60.0f;
    Number(inch || a == 0 ? gcodeBaseFeedPerMinute(feed) : feed * 60.0f, precision - 1, command);
    qDebug() << command;
    return SendCutData(command, false, CommandData) == 0;
}

int Protocol_GCode_Base::CZ_NumPrint(char *out, float value, int precision) const
{
    return GCodeBlockManager::NumPrint(out, value, precision);
}

float Protocol_GCode_Base::Number(float value, int precision, QByteArray &out) const
{
    char text[40];
    int length = CZ_NumPrint(text, value, precision);
    const char *start = text;
    if (suppressLeadingZero) {
        if (length >= 4 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
            text[1] = '-';
            ++start;
            --length;
        } else if (length >= 3 && text[0] == '0' && text[1] == '.') {
            ++start;
            --length;
        }
    }
    out.append(start, length);
    // The value as printed: NumPrint writes at most nine decimals.
    const int decimals = precision < 0 ? (precision < -9 ? 9 : -precision) : std::min(precision, 9);
    const float scale = std::pow(10.0f, float(decimals));
    return std::round(value * scale) / scale;
}

void Protocol_GCode_Base::EmitSpeedValue(float speed, int precision, QByteArray &out) const
{
    Number(gcodeBaseFeedPerMinute(speed), precision - 1, out);
}

void Protocol_GCode_Base::ApplyFileLineEndings(QByteArray &data) const
{
    if (!useCRLF || !data.contains('\n'))
        return;
    QByteArray result;
    result.reserve(data.size() + data.count('\n'));
    char previous = 0;
    for (char c : std::as_const(data)) {
        if (c == '\n' && previous != '\r')
            result.append('\r');
        result.append(c);
        previous = c;
    }
    data = result;
}
