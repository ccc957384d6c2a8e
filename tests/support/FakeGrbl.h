#pragma once

// A scripted GRBL controller for the tests, on a socat pseudo-terminal (the
// serial transport opens devicePath()) or on a loopback TCP port (port()).
// It runs its own thread and models what a streamer must respect:
//
// - a receive buffer of rxCapacity bytes (a 128-byte ring holds 127);
//   bytes beyond it count as an overflow, which the tests assert never
//   happens;
// - one line taken from the buffer at a time, after replyDelayMs, answered
//   "ok" or what the script says ("error:22", extra lines, nothing);
// - real-time bytes ('?', '!', '~', 0x18, 0x80 and above) picked out of the
//   byte stream at once: '?' answers a status report, 0x18 resets;
// - the banner at the start of every session (a session starts with the
//   first byte of a new link), "$I" ([VER:], [OPT:]), "$$", "$#", "$X".
//
// Waits in here are for events, bounded, never for a fixed time.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class SocatPty;

namespace OstraneTest {

class FakeGrbl {
public:
    enum class Link { Pty, Tcp };

    struct Options {
        int rxCapacity = 128;
        QByteArray banner = "Grbl 1.1h ['$' for help]";
        QByteArray version = "[VER:1.1h.20190825:]";
        QByteArray optionsLine = "[OPT:V,15,128]";
        QList<QByteArray> settings
            = { "$0=10",         "$1=25",         "$13=0",        "$22=1",       "$23=3",
                "$110=5000.000", "$111=5000.000", "$112=500.000", "$120=50.000", "$121=50.000",
                "$122=10.000",   "$130=300.000",  "$131=200.000", "$132=50.000" };
        // The controller powers up locked: a "[MSG:'$H'|'$X' to unlock]"
        // after the banner and error:9 to G-code until "$X" or "$H".
        bool startLocked = false;
        // Milliseconds each line takes before the controller answers it.
        int replyDelayMs = 0;
    };

    // Replaces the answer to a line: number counts the lines since the
    // last Arm() (1 for the first); an empty result keeps the default
    // answer; "-" answers nothing.
    using Script = std::function<QByteArray(const QByteArray &line, int number)>;

    FakeGrbl(Link link, const QString &folder, Options options);
    FakeGrbl(Link link, const QString &folder);
    ~FakeGrbl();

    FakeGrbl(const FakeGrbl &) = delete;
    FakeGrbl &operator=(const FakeGrbl &) = delete;

    // Opens the link (socat pty, or a listening loopback socket) and starts
    // the controller's thread. A missing socat fails the test, naming the
    // package.
    bool start();
    QString devicePath() const;
    quint16 port() const { return m_port; }

    void setScript(Script script);
    void setReplyDelay(int ms) { m_replyDelayMs = ms; }
    // Starts counting lines from here (the job), and forgets earlier lines.
    void Arm();
    // Stops taking lines after the given count since Arm (0: never).
    void StallAfter(int lines) { m_stallAfter = lines; }
    // Takes no line at all while set; the buffer fills up.
    void Stall(bool stall) { m_stalled = stall; }
    // The machine goes on moving after it took a line, as a real one does
    // after its ok: that many status reports say Run even with an empty
    // buffer (0, the default: Idle as soon as the buffer is empty).
    void MoveAfterEachLine(int reports) { m_moveReports = reports; }
    // Writes bytes to the streamer unasked (alarms, noise).
    void Inject(const QByteArray &bytes);
    // The machine position the status reports give from now on, as the
    // report writes it ("1.000,2.000,3.000"); the work offset stays zero.
    void ReportPosition(const QByteArray &machine);
    // The work offset the status reports give from now on ("2.000,2.000,0.000").
    void ReportOffset(const QByteArray &offset);
    // Holds each line until the buffer holds at least this many bytes,
    // unless all of total lines since Arm() have arrived: a streamer that
    // does not refill after every ok stalls the job.
    void RequireFill(int bytes, int totalLines);

    // Drops the link as a pulled cable would: the pty vanishes, or the TCP
    // peer closes. restoreLink() brings it back for a new session.
    void dropLink();
    bool restoreLink();

    // --- What the controller saw ---
    // Lines taken since Arm(), in order, without their line ends.
    QList<QByteArray> armedLines() const;
    // Where each of armedLines() was taken in the controller's one sequence
    // of events (lines taken, real-time bytes), for their order.
    QList<qint64> armedArrivals() const;
    // Every byte of the current session that went into the line buffer.
    QByteArray sessionBytes() const;
    // Sessions started so far (banners sent on a new link).
    int sessions() const { return m_sessions.load(); }
    // Lines of every session, each session's list starting at its banner.
    QList<QList<QByteArray>> sessionLines() const;
    QByteArray realtimeBytes() const;
    int overflows() const { return m_overflows.load(); }
    int maxLevel() const { return m_maxLevel.load(); }
    int level() const { return m_level.load(); }
    // Where each real-time byte arrived in the same sequence of events.
    QList<qint64> realtimeArrivals() const;
    // When each real-time byte arrived: steady-clock nanoseconds.
    QList<qint64> realtimeArrivalTimesNs() const;

    // Bounded event wait (5 s by default, generous for a loaded machine):
    // true once the predicate holds.
    bool waitFor(const std::function<bool()> &predicate, int timeoutMs = 5000) const;

private:
    void run();
    void handleBytes(const char *data, qsizetype size);
    void handleRealtime(unsigned char byte);
    void processLines();
    void answer(const QByteArray &line);
    void writeOut(const QByteArray &bytes);
    void startSession();
    int currentFd() const;

    Link m_link;
    QString m_folder;
    Options m_options;
    std::unique_ptr<SocatPty> m_pty;
    int m_listenFd = -1;
    int m_clientFd = -1;
    quint16 m_port = 0;

    mutable std::mutex m_mutex; // everything below, and the fds
    mutable std::condition_variable m_changed;
    std::thread m_thread;
    std::atomic<bool> m_quit { false };
    bool m_linkUp = false;
    bool m_sessionStarted = false;
    bool m_locked = false;
    bool m_hold = false;
    QByteArray m_rx; // the modelled receive buffer
    QByteArray m_position = "0.000,0.000,0.000";
    QByteArray m_offset = "0.000,0.000,0.000";
    QByteArray m_sessionBytes;
    QList<QList<QByteArray>> m_sessionLines;
    QList<QByteArray> m_armedLines;
    QList<qint64> m_armedArrivals;
    QByteArray m_realtime;
    QList<qint64> m_realtimeArrivals;
    QList<qint64> m_realtimeTimesNs;
    qint64 m_events = 0; // lines taken and real-time bytes so far
    bool m_armed = false;
    Script m_script;
    std::atomic<int> m_replyDelayMs { 0 };
    std::atomic<int> m_stallAfter { 0 };
    std::atomic<bool> m_stalled { false };
    std::atomic<int> m_moveReports { 0 };
    int m_movingFor = 0; // status reports still saying Run
    int m_fillBytes = 0;
    int m_fillTotal = 0;
    qint64 m_lineReadyAt = -1;
    std::atomic<int> m_sessions { 0 };
    std::atomic<int> m_overflows { 0 };
    std::atomic<int> m_maxLevel { 0 };
    std::atomic<int> m_level { 0 };
};

} // namespace OstraneTest
