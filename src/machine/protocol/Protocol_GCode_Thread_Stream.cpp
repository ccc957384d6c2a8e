// Job streaming of Protocol_GCode_Thread: the pieces of a job between its
// pause points, buffered (character counting) or send-and-wait.

#include "Protocol_GCode_Thread.h"

#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Base.h"
#include "settings/PlatformHelpers.h"
#include "cnc/tools/CNCProbeDefinition.h"
#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Logging.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "machine/connection/Connection.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

QString streamTr(const char *text) { return QCoreApplication::translate("gcode_thread", text); }

constexpr int kOperatorPollMs = 250;
constexpr int kProbeCount = 2;
constexpr int kProbeSeconds = 120;

bool streamIsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray streamTrimmedRight(QByteArray line)
{
    while (!line.isEmpty() && streamIsWhite(line.back()))
        line.chop(1);
    return line;
}

// The next line of a piece from pos: leading white space skipped, up to the
// first line end. Moves pos to the line's end; the start is returned in
// lineStart so a line that does not fit can be read again. rawLine counts
// the line ends passed, so it holds the piece's line number (from 1) of the
// line returned.
QByteArray streamNextLine(const QByteArray &piece, qsizetype &pos, qsizetype &lineStart,
                          int &rawLine)
{
    const qsizetype size = piece.size();
    while (pos < size && streamIsWhite(piece[pos])) {
        if (piece[pos] == '\n'
            || (piece[pos] == '\r' && (pos + 1 == size || piece[pos + 1] != '\n')))
            ++rawLine;
        ++pos;
    }
    lineStart = pos;
    qsizetype end = pos;
    while (end < size && piece[end] != '\n' && piece[end] != '\r')
        ++end;
    const QByteArray line = piece.mid(pos, end - pos);
    pos = end;
    return line;
}

// The lines of a pause-side text, each a line of its own on the wire.
QList<QByteArray> streamTextLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    for (const QByteArray &part : text.split('\n')) {
        const QByteArray line = streamTrimmedRight(part).trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString streamCompletion(float seconds)
{
    const int s = int(seconds);
    if (s < 3600)
        return streamTr("Stream completed in %1:%2")
            .arg(s / 60)
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return streamTr("Stream completed in %1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// What the stream knows about the laser or spindle: a sent line holding
// the off text turns it off, one holding the on text turns it on.
struct StreamToolState {
    QByteArray offText;
    QByteArray onText;
    bool on = false;
    void update(const QByteArray &line)
    {
        if (!offText.isEmpty() && line.contains(offText))
            on = false;
        else if (!onText.isEmpty() && line.contains(onText))
            on = true;
    }
};

// One piece's hold side and clock: the texts sent when the stream enters
// or leaves a hold it acts on, and the piece time, which stops while held.
struct StreamPiece {
    StreamPiece(const QByteArray &pause, const QByteArray &resume, const QByteArray &toolOff,
                const QByteArray &toolOn)
        : pauseText(pause)
        , resumeText(resume)
    {
        tool.offText = toolOff;
        tool.onText = toolOn;
    }

    QByteArray pauseText;
    QByteArray resumeText;
    StreamToolState tool;
    qint64 start = Core_Clock::MonotonicMs();
    float beforeHold = 0;

    float Seconds(bool held) const
    {
        return held ? beforeHold : beforeHold + float(Core_Clock::MonotonicMs() - start) / 1000.0f;
    }
    template<typename Send> void EnterHold(const Send &send)
    {
        if (!pauseText.isEmpty())
            send(pauseText);
        else if (tool.on && !tool.offText.isEmpty())
            send(tool.offText);
        beforeHold = Seconds(false);
    }
    template<typename Send> void LeaveHold(const Send &send)
    {
        if (!resumeText.isEmpty())
            send(resumeText);
        else if (tool.on && !tool.onText.isEmpty())
            send(tool.onText);
        start = Core_Clock::MonotonicMs();
    }
};

} // namespace

// --- The job --------------------------------------------------------------------

void Protocol_GCode_Thread::StartStream()
{
    resetDuringStream = false;
    streaming = true;
    m_dropRepliesAfterReset = false;
    QList<QByteArray> pieces = protocol->jobPieces;
    const QList<GCPause> pauses = protocol->jobPauses;
    if (pieces.isEmpty())
        pieces.append(protocol->pendingCommand);
    protocol->commandQueued.store(false, std::memory_order_release);
    previousPiecesTime = 0;
    jobTotalBytes = 0;
    jobDoneBytes = 0;
    m_jobProbeReference.reset();
    m_jobLineNumbers = protocol->jobLineNumbers;
    int firstLine = 0;
    if (DoLogging.load())
        qDebug() << "SS: Command Count: " << pieces.size();
    for (const QByteArray &piece : std::as_const(pieces))
        jobTotalBytes += int(piece.size());

    bool completed = true;
    for (qsizetype j = 0; j < pieces.size(); ++j) {
        if (DoLogging.load())
            qDebug() << "SS: Sending command #" << j;
        streamPiece(pieces[j], firstLine);
        firstLine += int(pieces[j].count('\n'));
        if (!protocol->commandOk.load(std::memory_order_acquire) || stopping()) {
            completed = false;
            break;
        }
        if (j + 1 == pieces.size())
            break;
        // A pause point: the machine comes to rest first.
        if (!waitForRest()) {
            completed = false;
            break;
        }
        protocol->waitingAtPause = true;
        protocol->abortAtPause = false;
        const bool probe = j < pauses.size() && pauses[j].kind == 1;
        if (!probe) {
            const QString text = j < pauses.size() ? pauses[j].text : streamTr("Pause Requested");
            message(-2, text);
            waitForOperator();
        } else if (protocol->skipNextToolProbe.exchange(false)) {
            protocol->waitingAtPause = false;
        } else if (!runToolLengthProbe()) {
            completed = false;
            break;
        }
        if (stopping() || protocol->abortAtPause.load()) {
            completed = false;
            break;
        }
        jobDoneBytes += int(pieces[j].size());
    }
    protocol->waitingAtPause = false;
    protocol->abortAtPause = false;
    m_jobCutOff = !completed;
    if (!completed)
        protocol->commandOk.store(false, std::memory_order_release);
    if (isGrbl)
        Protocol_GCode_Base::RequestOverrideDisplayReset();
    protocol->commandDone.store(true, std::memory_order_release);
    streaming = false;
    resetDuringStream = false;
}

void Protocol_GCode_Thread::streamPiece(const QByteArray &piece, int firstLine)
{
    m_pieceFirstLine = firstLine;
    if (transferMode != 0) {
        if (DoLogging.load())
            qDebug() << "Got stream - sending synchronous";
        StreamCommand_PingPong(piece);
    } else {
        if (DoLogging.load())
            qDebug() << "Got stream - sending asynchronous";
        StreamCommand(piece);
    }
}

int Protocol_GCode_Thread::jobLineNumber(int rawLine) const
{
    if (m_pieceFirstLine < 0 || m_jobLineNumbers.isEmpty())
        return rawLine;
    return m_jobLineNumbers.value(m_pieceFirstLine + rawLine - 1, rawLine);
}

void Protocol_GCode_Thread::reportFailedLine(int lineNumber, const QByteArray &text)
{
    constexpr int kShownBytes = 80;
    QString shown = QString::fromUtf8(text.left(kShownBytes));
    if (text.size() > kShownBytes)
        shown += QStringLiteral("...");
    message(1, streamTr("On or near line %1: %2").arg(lineNumber).arg(shown));
}

bool Protocol_GCode_Thread::waitForRest()
{
    const int timeout = connection ? connection->GetStatusReplyTimeout() : 200;
    const bool canAsk = !protocol->GetStatusCommand().isEmpty();
    for (;;) {
        if (stopping() || protocol->abortAtPause.load())
            break;
        if (!canAsk)
            return true; // nothing to ask: the controller holds its queue itself
        const std::shared_future<bool> answer = statusReply.Promise();
        FetchStatus(timeout);
        const bool fresh = ProtocolFuture::WaitFor(answer, 0);
        const int state = machineState.load();
        if (!linkUp())
            break;
        if (!fresh || state == 2)
            continue; // still running, or no report yet
        if (state == 1)
            return true;
        break;
    }
    if (DoLogging.load())
        qDebug() << "Stream resulted in non-idle state or disconnected. Aborting...";
    return false;
}

void Protocol_GCode_Thread::waitForOperator()
{
    while (protocol->waitingAtPause.load() && !stopping() && !protocol->abortAtPause.load()) {
        SendImmediateCommands();
        GetCommandResult();
        const qint64 start = Core_Clock::MonotonicMs();
        while (Core_Clock::MonotonicMs() - start < kOperatorPollMs && !stopping()
               && protocol->waitingAtPause.load())
            threadSleep(5);
    }
}

bool Protocol_GCode_Thread::runToolLengthProbe()
{
    CNCProbeDefinition probe;
    if (!protocol->GetTLOProbe(probe)) {
        // No tool length probe defined: the point is passed over.
        protocol->waitingAtPause = false;
        return true;
    }
    // Never go on with a stale offset: the job ends, saying why.
    auto fail = [this](const QString &why) {
        message(2, why);
        if (!streamError.exchange(true))
            message(2, streamTr("Job halted"));
        return false;
    };
    ClearToolPos();
    streamPiece(protocol->TLOMoveData());
    if (stopping() || !protocol->commandOk.load())
        return fail(streamTr("The tool length probe cycle was not accepted."));
    if (!waitForRest())
        return fail(streamTr("The machine did not come to rest after the tool length probe."));
    const bool probed = protocol->WaitForProbeParse(kProbeCount, kProbeSeconds,
                                                    [this] { return !stopping() && linkUp(); });
    ToolPosition touch;
    if (!probed || !PopToolPos(touch) || !touch.z.has_value())
        return fail(streamTr("The tool length probe reported no position."));
    // The offset is measured against the first touch since the tool state's
    // probes were reset. The state takes this touch only when the protocol's
    // thread gets to it, so within a job the thread keeps the reference.
    if (!m_jobProbeReference)
        m_jobProbeReference = Globs::Tool()->state()->getReferenceProbe().z.value_or(*touch.z);
    const float toolLengthOffset = *touch.z - *m_jobProbeReference;
    Protocol_GCode_Base *target = protocol;
    QMetaObject::invokeMethod(
        target, [target, touch] { Globs::Tool()->state()->updateProbe(touch, target); },
        Qt::QueuedConnection);
    ClearToolPos();
    const QByteArray command = protocol->GetTLOCommand(toolLengthOffset);
    if (DoLogging.load())
        qDebug() << "Set TLO: " << command;
    streamPiece(command);
    if (stopping() || !protocol->commandOk.load())
        return fail(streamTr("The tool length offset was not accepted."));
    if (!waitForRest())
        return fail(streamTr("The machine did not come to rest after the tool length probe."));
    waitForOperator();
    return true;
}

void Protocol_GCode_Thread::abortSequence()
{
    abortRequested = false;
    protocol->jobData.store(false, std::memory_order_relaxed);
    protocol->commandQueued.store(false, std::memory_order_release);
    protocol->commandDone.store(false, std::memory_order_release);
    if (DoLogging.load())
        qDebug() << "User abort";
    threadSleep(200);
    SendCommand(protocol->GetAbortCommand());
    threadSleep(200);
    SendCommand(protocol->GetLaserOnOffCommand(false, true));
    if (protocol->SupportsOverrides())
        SendCommand(protocol->GetClearOverridesCommand());
    connectionState = CommConnected;
}

// --- One piece ----------------------------------------------------------------------

Protocol_GCode_Thread::PieceTexts Protocol_GCode_Thread::beginPiece()
{
    takeHandOver();
    protocol->waitingAtPause = false;
    jobEstimate = protocol->uploadTimeEstimate;
    progress = jobTotalBytes > 0 ? float(jobDoneBytes) / float(jobTotalBytes) : 0.0f;
    pauseApplied = paused.load();
    PieceTexts texts;
    texts.pause = protocol->GetPauseCommand();
    texts.resume = protocol->GetResumeCommand();
    texts.toolOff = streamTrimmedRight(protocol->GetLaserOnOffCommand(false, true));
    texts.toolOn = streamTrimmedRight(protocol->GetLaserOnOffCommand(true, true));
    return texts;
}

void Protocol_GCode_Thread::endPiece(bool reachedEnd, bool halted, bool allAcknowledged,
                                     int completionCode, const QString &completion, EndNote note)
{
    // An error on the piece's last line halts the job as much as one before.
    if (!stopRequested.load() && note == EndNote::HaltOrLoss) {
        if (streamError.load() || abortRequested.load() || resetDuringStream.load() || halted)
            message(2, streamTr("Job halted"));
        else if (!reachedEnd)
            message(2, streamTr("Connection lost"));
    }
    message(completionCode, completion);
    CZ_AllowSleeping(true);
    paused = false;
    pauseApplied = false;
    progress = 1.0f;
    protocol->commandOk.store(reachedEnd && allAcknowledged && !streamError.load()
                                  && !abortRequested.load() && !resetDuringStream.load(),
                              std::memory_order_release);
    protocol->commandDone.store(true, std::memory_order_release);
    jobTime = -1.0f;
    jobRemain = -1.0f;
    jobEstimate = 0;
    busy = false;
}

// --- Buffered streaming ------------------------------------------------------------

void Protocol_GCode_Thread::StreamCommand(const QByteArray &piece)
{
    connection = protocol->connection;
    const PieceTexts texts = beginPiece();
    StreamPiece state(texts.pause, texts.resume, texts.toolOff, texts.toolOn);
    StreamToolState &tool = state.tool;
    const int reserve = int(texts.pause.size() + texts.resume.size() + texts.toolOff.size()
                            + texts.toolOn.size());
    int window = targetBufferSize.load();
    if (connection && connection->GetSendBufferSize() > 0)
        window = std::min(window, connection->GetSendBufferSize());

    QQueue<InFlightLine> inFlight;
    int bytesInFlight = 0;
    int linesSent = 0;
    int okCount = 0;
    int replyCount = 0;
    qsizetype pos = 0;
    int rawLine = 1;
    bool tooLong = false;
    if (connection)
        connection->FlushReceiver();
    CZ_AllowSleeping(false);
    state.start = Core_Clock::MonotonicMs();
    jobTime = 0;

    // Sends one line and books it in flight: every line gets an answer.
    // lineNumber is 0 for the hold side's own texts.
    auto sendLine = [&](const QByteArray &line, int lineNumber) {
        QByteArray wire = line;
        wire.append('\n');
        writeAll(wire);
        if (verbose)
            message(-11, wire);
        tool.update(line);
        inFlight.enqueue({ int(wire.size()), lineNumber, line });
        bytesInFlight += int(wire.size());
        ++linesSent;
        if (DoLogging.load())
            qDebug() << "S:" << wire.size() << "TB:" << bytesInFlight << "LC:" << linesSent
                     << "OK:" << okCount << "RC:" << replyCount;
    };
    auto sendText = [&](const QByteArray &text) {
        for (const QByteArray &line : streamTextLines(text))
            sendLine(line, 0);
    };

    QByteArray reply;
    while (!stopping()) {
        if (pos >= piece.size() && bytesInFlight <= 0)
            break;
        if (!linkUp())
            break;
        if (!paused.load() && !pauseApplied.load()) {
            const float pieceTime = state.Seconds(false);
            jobTime = previousPiecesTime.load() + pieceTime;
            if (jobEstimate.load() != 0)
                jobRemain = jobEstimate.load() - jobTime.load();
        }
        verbose = protocol->verboseConsole.load();
        if (m_pollStart >= 0 && Core_Clock::MonotonicMs() - m_pollStart >= 500
            && protocol->positionTimerEnabled.load() && isGrbl) {
            AddImmediateCommand('?');
            m_pollStart = Core_Clock::MonotonicMs();
        }
        SendImmediateCommands();
        if (stopping())
            break; // a reset may just have gone out
        bool idle = true;
        if (!paused.load() && bytesInFlight < window && pos < piece.size()) {
            qsizetype lineStart = pos;
            const QByteArray line = streamNextLine(piece, pos, lineStart, rawLine);
            const bool comment
                = !line.isEmpty() && (line[0] == ';' || (isXTool.load() && line[0] == '#'));
            if (line.isEmpty()) {
                // only white space was left
            } else if (comment) {
                if (line.size() >= 8 && line.startsWith("; Layer "))
                    message(-1, line.mid(2));
                idle = false;
            } else if (line.size() + 1 >= window) {
                // It can never fit the controller's buffer: waiting would
                // hang the job, so it ends here, naming the line.
                message(2,
                        streamTr("Line %1 is longer than the controller's receive buffer (%2 "
                                 "bytes) and cannot be sent: %3")
                            .arg(jobLineNumber(rawLine))
                            .arg(window)
                            .arg(QString::fromUtf8(line.left(80))));
                tooLong = true;
                pos = lineStart;
                streamError = true;
                break;
            } else if (bytesInFlight + line.size() + 1 < window) {
                sendLine(line, jobLineNumber(rawLine));
                progress = float(jobDoneBytes + pos) / float(std::max(jobTotalBytes, 1));
                idle = false;
            } else {
                pos = lineStart;
            }
        }
        if (paused.load() && !pauseApplied.load() && reserve + bytesInFlight < window) {
            state.EnterHold(sendText);
            pauseApplied = true;
        } else if (!paused.load() && pauseApplied.load()) {
            state.LeaveHold(sendText);
            pauseApplied = false;
        }
        const int repliesBefore = replyCount;
        CheckIncomingStreamResults(reply, inFlight, bytesInFlight, replyCount, okCount);
        if (replyCount > linesSent)
            break; // the count of lines in flight can no longer be trusted
        if (idle && repliesBefore == replyCount)
            threadSleep(1);
    }
    // Drain: the last lines' answers.
    while ((deviceWorking.load() || bytesInFlight > 0) && linkUp() && !stopping()) {
        SendImmediateCommands();
        const int before = replyCount;
        CheckIncomingStreamResults(reply, inFlight, bytesInFlight, replyCount, okCount);
        if (before == replyCount)
            threadSleep(1);
    }
    const float pieceTime = state.Seconds(pauseApplied.load());
    jobTime = pieceTime;
    previousPiecesTime = previousPiecesTime.load() + pieceTime;
    if (DoLogging.load()) {
        if (!streamError.load() && !abortRequested.load())
            qDebug() << "Piece bytes:" << piece.size() << "seconds:" << pieceTime
                     << "bytes/s:" << (pieceTime > 0 ? piece.size() / pieceTime : 0);
        qDebug() << "Lines sent:" << linesSent
                 << "lines/s:" << (pieceTime > 0 ? linesSent / pieceTime : 0);
    }
    // Lines still in flight are answered after the job: those replies must
    // not count for whatever comes next. A reset leaves none to answer.
    m_lateReplies = resetDuringStream.load() || !linkUp() ? 0 : int(inFlight.size());
    // The piece ran to its end only when every line went out and nothing
    // stopped it.
    const bool reachedEnd = !tooLong && pos >= piece.size() && bytesInFlight <= 0;
    endPiece(reachedEnd, false, linesSent == okCount, -1, streamCompletion(jobTime.load()));
}

void Protocol_GCode_Thread::CheckIncomingStreamResults(QByteArray &line,
                                                       QQueue<InFlightLine> &inFlight,
                                                       int &bytesInFlight, int &replyCount,
                                                       int &okCount)
{
    // The oldest line in flight is the one a reply answers.
    InFlightLine answered;
    auto release = [&] {
        if (!inFlight.isEmpty()) {
            answered = inFlight.dequeue();
            bytesInFlight -= answered.bytes;
        }
        if (DoLogging.load())
            qDebug() << "R:"
                     << "TB:" << bytesInFlight << "OK:" << okCount << "RC:" << replyCount;
    };
    while (connection && connection->ReadLine(line)) {
        line = streamTrimmedRight(line);
        if (line.isEmpty())
            continue;
        if (m_lateReplies > 0 && (line.startsWith("ok") || line.startsWith("error"))) {
            --m_lateReplies; // an answer to a line of an earlier job
            continue;
        }
        ParseCommandResult(line, false, true);
        const bool ok = line.startsWith("ok");
        if (line == "ok") {
            ++replyCount;
            ++okCount;
            ++ENG.streamingLine;
            release();
        } else if (ok) {
            release();
        } else if (line.startsWith("error")) {
            ++replyCount;
            streamError = true;
            release();
        } else if (line.startsWith("ALARM:")) {
            ParseAlarmCode(line);
            release();
        }
        if (!ok && streamError.load())
            reportFailedLine(answered.lineNumber > 0 ? answered.lineNumber : okCount + 1,
                             answered.text);
    }
}

// --- Send-and-wait -----------------------------------------------------------------

void Protocol_GCode_Thread::StreamCommand_PingPong(const QByteArray &piece)
{
    const PieceTexts texts = beginPiece();
    StreamPiece state(texts.pause, texts.resume, texts.toolOff, texts.toolOn);
    StreamToolState &tool = state.tool;

    // Replies of earlier commands are not answers to this piece.
    QByteArray stale;
    while (connection && linkUp() && !stopping() && connection->ReadLine(stale)) { }
    CZ_AllowSleeping(false);
    state.start = Core_Clock::MonotonicMs();
    jobTime = 0;
    qsizetype pos = 0;
    int rawLine = 1;
    int lineIndex = 0;
    int sent = 0;
    int acknowledged = 0;
    bool failed = false;

    auto sendAndWait = [&](const QByteArray &line, int lineNumber) {
        QByteArray wire = line;
        wire.append('\n');
        writeAll(wire);
        if (verbose)
            message(-11, wire);
        tool.update(line);
        ++sent;
        if (StreamCommand_PingPong_ProcessResult(lineNumber, line))
            ++acknowledged;
        else
            failed = true;
    };
    auto sendText = [&](const QByteArray &text) {
        for (const QByteArray &line : streamTextLines(text))
            sendAndWait(line, 0);
    };

    while (!stopping() && !failed && pos < piece.size()) {
        if (!linkUp())
            break;
        SendImmediateCommands();
        if (stopping())
            break; // a reset may just have gone out
        if (!paused.load() && !pauseApplied.load()) {
            verbose = protocol->verboseConsole.load();
            const float pieceTime = state.Seconds(false);
            jobTime = previousPiecesTime.load() + pieceTime;
            if (jobEstimate.load() != 0)
                jobRemain = jobEstimate.load() - jobTime.load();
            qsizetype lineStart = pos;
            const QByteArray line = streamNextLine(piece, pos, lineStart, rawLine);
            const bool comment
                = !line.isEmpty() && (line[0] == ';' || (isXTool.load() && line[0] == '#'));
            if (!line.isEmpty() && !comment) {
                progress = float(pos + jobDoneBytes) / float(std::max(jobTotalBytes, 1));
                sendAndWait(line, jobLineNumber(rawLine));
            }
            ++lineIndex;
            ENG.streamingLine = lineIndex;
        } else if (paused.load() && !pauseApplied.load()) {
            state.EnterHold(sendText);
            pauseApplied = true;
        } else if (!paused.load() && pauseApplied.load()) {
            state.LeaveHold(sendText);
            pauseApplied = false;
        } else {
            // Held: only real-time bytes move.
            GetCommandResult();
        }
    }
    const float pieceTime = state.Seconds(pauseApplied.load());
    jobTime = pieceTime;
    previousPiecesTime = previousPiecesTime.load() + pieceTime;
    if (DoLogging.load())
        qDebug() << "Lines sent:" << sent << "lines/s:" << (pieceTime > 0 ? sent / pieceTime : 0);
    const bool reachedEnd = !failed && pos >= piece.size();
    // As in buffered streaming: a stream that did not run to its end says
    // why, and only a fully acknowledged one counts as done.
    const int s = int(pieceTime);
    endPiece(reachedEnd, failed && linkUp(), sent == acknowledged, 0,
             QString::asprintf("Stream completed in %d:%02d", s / 60, s % 60), EndNote::None);
}

bool Protocol_GCode_Thread::StreamCommand_PingPong_ProcessResult(int lineNumber,
                                                                 const QByteArray &text)
{
    QByteArray line;
    for (;;) {
        if (!linkUp() || stopping())
            return false;
        SendImmediateCommands();
        // Blocks until the reply comes; a real-time byte to send ends the
        // wait early, and the bound keeps stop requests and the link looked at.
        if (!connection->WaitForLine(line, 20))
            continue;
        line = streamTrimmedRight(line);
        if (line.isEmpty())
            continue;
        if (m_lateReplies > 0 && (line.startsWith("ok") || line.startsWith("error"))) {
            --m_lateReplies; // an answer to a line of an earlier job
            continue;
        }
        ParseCommandResult(line, false, true);
        if (line.startsWith("ok"))
            return true;
        if (line.startsWith("error"))
            streamError = true;
        else if (line.startsWith("ALARM:"))
            ParseAlarmCode(line);
        if (streamError.load()) {
            reportFailedLine(lineNumber > 0 ? lineNumber : 1, text);
            return false;
        }
    }
}
