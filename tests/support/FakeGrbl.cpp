#include "FakeGrbl.h"

#include "SocatPty.h"
#include "TestSupport.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OstraneTest {

namespace {

qint64 fakeNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool fakeIsRealtime(unsigned char byte)
{
    return byte == '?' || byte == '!' || byte == '~' || byte == 0x18 || byte >= 0x80;
}

int fakeListen(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

FakeGrbl::FakeGrbl(Link link, const QString &folder, Options options)
    : m_link(link)
    , m_folder(folder)
    , m_options(std::move(options))
{
    m_replyDelayMs = m_options.replyDelayMs;
}

FakeGrbl::FakeGrbl(Link link, const QString &folder)
    : FakeGrbl(link, folder, Options())
{
}

FakeGrbl::~FakeGrbl()
{
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_pty.reset();
}

bool FakeGrbl::start()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_link == Link::Pty) {
            m_pty = std::make_unique<SocatPty>(m_folder);
            if (!m_pty->start())
                return false;
        } else {
            m_listenFd = fakeListen(m_port);
            if (m_listenFd < 0) {
                ADD_FAILURE() << "cannot listen on the loopback interface";
                return false;
            }
        }
        m_linkUp = true;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

QString FakeGrbl::devicePath() const { return m_pty ? m_pty->devicePath() : QString(); }

void FakeGrbl::setScript(Script script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = std::move(script);
}

void FakeGrbl::Inject(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    writeOut(bytes);
}

void FakeGrbl::ReportPosition(const QByteArray &machine)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_position = machine;
}

void FakeGrbl::ReportOffset(const QByteArray &offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_offset = offset;
}

void FakeGrbl::Arm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = true;
    m_armedLines.clear();
    m_armedArrivals.clear();
}

void FakeGrbl::RequireFill(int bytes, int totalLines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fillBytes = bytes;
    m_fillTotal = totalLines;
}

int FakeGrbl::currentFd() const
{
    if (!m_linkUp)
        return -1;
    if (m_link == Link::Pty)
        return m_pty ? m_pty->peerFd() : -1;
    return m_clientFd;
}

void FakeGrbl::dropLink()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes already on their way belong to the session that ends.
    if (const int fd = currentFd(); fd >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            handleBytes(buffer, n);
        }
    }
    m_linkUp = false;
    m_sessionStarted = false;
    m_rx.clear();
    m_level = 0;
    if (m_link == Link::Pty) {
        m_pty->stop();
    } else {
        if (m_clientFd >= 0)
            ::close(m_clientFd);
        m_clientFd = -1;
        // No listener either, so a reconnect is refused until the link is
        // restored.
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
    }
    m_changed.notify_all();
}

bool FakeGrbl::restoreLink()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_link == Link::Pty) {
        if (!m_pty->start())
            return false;
    } else {
        m_listenFd = fakeListen(m_port);
        if (m_listenFd < 0)
            return false;
    }
    m_linkUp = true;
    return true;
}

QList<QByteArray> FakeGrbl::armedLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_armedLines;
}

QList<qint64> FakeGrbl::armedArrivals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_armedArrivals;
}

QByteArray FakeGrbl::sessionBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionBytes;
}

QList<QList<QByteArray>> FakeGrbl::sessionLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionLines;
}

QByteArray FakeGrbl::realtimeBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_realtime;
}

QList<qint64> FakeGrbl::realtimeArrivals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_realtimeArrivals;
}

QList<qint64> FakeGrbl::realtimeArrivalTimesNs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_realtimeTimesNs;
}

bool FakeGrbl::waitFor(const std::function<bool()> &predicate, int timeoutMs) const
{
    // Pumps the test thread's events too, so queued calls to the protocol
    // run while we wait.
    return waitUntil(predicate, timeoutMs);
}

void FakeGrbl::startSession()
{
    m_sessionStarted = true;
    m_sessionBytes.clear();
    m_sessionLines.append(QList<QByteArray>());
    ++m_sessions;
    m_locked = m_options.startLocked;
    m_hold = false;
    writeOut("\r\n" + m_options.banner + "\r\n");
    if (m_locked)
        writeOut("[MSG:'$H'|'$X' to unlock]\r\n");
}

void FakeGrbl::writeOut(const QByteArray &bytes)
{
    const int fd = currentFd();
    if (fd < 0)
        return;
    qsizetype done = 0;
    const qint64 giveUp = fakeNowMs() + 2000;
    while (done < bytes.size() && fakeNowMs() < giveUp) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p { fd, POLLOUT, 0 };
            ::poll(&p, 1, 5);
        }
    }
}

void FakeGrbl::handleRealtime(unsigned char byte)
{
    m_realtime.append(char(byte));
    m_realtimeArrivals.append(m_events++);
    m_realtimeTimesNs.append(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
    switch (byte) {
    case '?': {
        const char *state = "Idle";
        if (m_locked)
            state = "Alarm";
        else if (m_hold)
            state = "Hold:0";
        else if (m_rx.contains('\n'))
            state = "Run";
        else if (m_movingFor > 0) {
            --m_movingFor;
            state = "Run";
        }
        writeOut(QByteArray("<") + state + "|MPos:" + m_position + "|FS:0,0|WCO:" + m_offset
                 + ">\r\n");
        break;
    }
    case '!':
        m_hold = true;
        break;
    case '~':
        m_hold = false;
        break;
    case 0x18:
        m_rx.clear();
        m_level = 0;
        m_hold = false;
        writeOut("\r\n" + m_options.banner + "\r\n");
        if (m_locked)
            writeOut("[MSG:'$H'|'$X' to unlock]\r\n");
        break;
    default:
        break;
    }
}

void FakeGrbl::handleBytes(const char *data, qsizetype size)
{
    if (!m_sessionStarted)
        startSession();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (fakeIsRealtime(byte)) {
            handleRealtime(byte);
            continue;
        }
        m_rx.append(char(byte));
        m_sessionBytes.append(char(byte));
        // A 128-byte ring keeps one slot free.
        if (m_rx.size() > m_options.rxCapacity - 1)
            ++m_overflows;
    }
    m_level = int(m_rx.size());
    if (m_level.load() > m_maxLevel.load())
        m_maxLevel = m_level.load();
}

void FakeGrbl::answer(const QByteArray &line)
{
    QByteArray reply;
    if (m_script)
        reply = m_script(line, m_armed ? int(m_armedLines.size()) : 0);
    if (reply == "-")
        return;
    if (!reply.isEmpty()) {
        writeOut(reply.endsWith('\n') ? reply : reply + "\r\n");
        return;
    }
    const QByteArray command = line.trimmed().toUpper();
    if (command == "$I") {
        writeOut(m_options.version + "\r\n" + m_options.optionsLine + "\r\nok\r\n");
    } else if (command == "$$") {
        QByteArray all;
        for (const QByteArray &setting : std::as_const(m_options.settings))
            all += setting + "\r\n";
        writeOut(all + "ok\r\n");
    } else if (command == "$#") {
        writeOut("[G54:0.000,0.000,0.000]\r\n[G55:0.000,0.000,0.000]\r\n[TLO:0.000]\r\n"
                 "[PRB:0.000,0.000,0.000:0]\r\nok\r\n");
    } else if (command == "$X") {
        m_locked = false;
        writeOut("[MSG:Caution: Unlocked]\r\nok\r\n");
    } else if (command == "$H") {
        m_locked = false;
        writeOut("ok\r\n");
    } else if (m_locked && !command.startsWith('$')) {
        writeOut("error:9\r\n");
    } else {
        writeOut("ok\r\n");
    }
}

void FakeGrbl::processLines()
{
    while (m_rx.contains('\n') && !m_hold && !m_stalled.load()) {
        const int stall = m_stallAfter.load();
        if (stall > 0 && m_armed && m_armedLines.size() >= stall)
            return;
        if (m_fillBytes > 0 && m_armed) {
            // Held for as long as it takes: a streamer that stops refilling
            // stalls the job, whatever the machine's speed.
            const qsizetype arrived = m_armedLines.size() + m_rx.count('\n');
            if (arrived < m_fillTotal && m_rx.size() < m_fillBytes)
                return;
        }
        const qint64 now = fakeNowMs();
        const int delay = m_replyDelayMs.load();
        if (delay > 0) {
            if (m_lineReadyAt < 0)
                m_lineReadyAt = now + delay;
            if (now < m_lineReadyAt)
                return;
            m_lineReadyAt = -1;
        }
        const qsizetype end = m_rx.indexOf('\n');
        QByteArray line = m_rx.left(end);
        m_rx.remove(0, end + 1);
        m_level = int(m_rx.size());
        if (line.endsWith('\r'))
            line.chop(1);
        if (!m_sessionLines.isEmpty())
            m_sessionLines.last().append(line);
        if (m_armed) {
            m_armedLines.append(line);
            m_armedArrivals.append(m_events++);
        }
        m_movingFor = m_moveReports.load();
        answer(line);
        m_changed.notify_all();
    }
}

void FakeGrbl::run()
{
    char buffer[4096];
    while (!m_quit.load()) {
        int fd = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_link == Link::Tcp && m_linkUp && m_clientFd < 0 && m_listenFd >= 0) {
                const int client
                    = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (client >= 0) {
                    m_clientFd = client;
                    m_sessionStarted = false;
                }
            }
            fd = currentFd();
        }
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        pollfd p { fd, POLLIN, 0 };
        ::poll(&p, 1, 1);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (currentFd() != fd)
            continue; // the link was dropped meanwhile
        if (p.revents & POLLIN) {
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    handleBytes(buffer, n);
                    continue;
                }
                if (n == 0 && m_link == Link::Tcp) {
                    // The streamer went away: wait for it to come back.
                    ::close(m_clientFd);
                    m_clientFd = -1;
                    m_sessionStarted = false;
                    m_rx.clear();
                }
                break;
            }
        }
        processLines();
    }
}

} // namespace OstraneTest
