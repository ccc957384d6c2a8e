// Bytes per second through the serial transport (over a socat pty pair) and
// the TCP transport (over loopback), each against a raw write loop on the
// same pty or socket with a reader draining the other end:
//   build/bench/bench_transports

#include "BenchMain.h"

#include "machine/connection/Connection_Serial_Async.h"
#include "machine/connection/Connection_TCP.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr qint64 kBenchBytes = 4 * 1024 * 1024;

// Reads a file descriptor until the expected byte count arrived.
class BenchDrain {
public:
    BenchDrain(int fd, qint64 expected)
        : m_thread([fd, expected, this] {
            char buffer[65536];
            while (m_count < expected && !m_stop) {
                const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                if (n > 0)
                    m_count += n;
                else
                    QThread::usleep(100);
            }
        })
    {
    }
    ~BenchDrain()
    {
        m_stop = true;
        m_thread.join();
    }
    qint64 count() const { return m_count; }

private:
    std::atomic<qint64> m_count { 0 };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Each iteration sends kBenchBytes, a chunk a call to send (which answers
// how many bytes went), and ends when all of them arrived at in.
template<class Send> void benchPump(benchmark::State &state, int in, Send send)
{
    for (auto _ : state) {
        BenchDrain drain(in, kBenchBytes);
        qint64 sent = 0;
        while (sent < kBenchBytes)
            sent += send();
        while (drain.count() < kBenchBytes)
            QThread::usleep(100);
    }
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}

// Plain write calls on out, the floor the transports are measured against;
// closes both ends.
void benchRawWrite(benchmark::State &state, int out, int in, const QByteArray &chunk)
{
    benchPump(state, in, [&] {
        return qint64(std::max<ssize_t>(0, ::write(out, chunk.constData(), size_t(chunk.size()))));
    });
    ::close(out);
    ::close(in);
}

struct BenchPty {
    QTemporaryDir dir;
    QProcess socat;
    QString device;
    QString peer;
    bool start()
    {
        device = dir.path() + QStringLiteral("/dev");
        peer = dir.path() + QStringLiteral("/peer");
        socat.start(QStringLiteral("socat"),
                    { QStringLiteral("pty,raw,echo=0,link=") + device,
                      QStringLiteral("pty,raw,echo=0,link=") + peer });
        QElapsedTimer timer;
        timer.start();
        while (!(QFile::exists(device) && QFile::exists(peer)) && timer.elapsed() < 5000)
            QThread::msleep(10);
        return QFile::exists(peer);
    }
    ~BenchPty()
    {
        socat.terminate();
        socat.waitForFinished(3000);
    }
};

void BM_SerialRawWrite(benchmark::State &state)
{
    BenchPty pty;
    if (!pty.start()) {
        state.SkipWithError("socat is missing: install the Debian package socat");
        return;
    }
    const int out = ::open(QFile::encodeName(pty.device).constData(), O_RDWR | O_NOCTTY);
    const int in = ::open(QFile::encodeName(pty.peer).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    benchRawWrite(state, out, in, QByteArray(3968, 'r'));
}
BENCHMARK(BM_SerialRawWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SerialTransport(benchmark::State &state)
{
    BenchPty pty;
    if (!pty.start()) {
        state.SkipWithError("socat is missing: install the Debian package socat");
        return;
    }
    Connection_Serial::AddTestPort(pty.device);
    Connection_Serial_Async serial;
    serial.enableDTR = true;
    serial.SetTargetPort(pty.device);
    if (!serial.Connect(5000)) {
        state.SkipWithError("the pty did not open");
        return;
    }
    const int in = ::open(QFile::encodeName(pty.peer).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const QByteArray chunk(1024, 's');
    benchPump(state, in, [&] {
        serial.Flush(int(chunk.size()));
        return serial.Send(chunk.constData(), int(chunk.size()));
    });
    serial.Release();
    ::close(in);
    Connection_Serial::ClearTestPorts();
}
BENCHMARK(BM_SerialTransport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A listening loopback socket and the accepted end, in plain POSIX calls.
struct BenchLoopback {
    int listener = -1;
    quint16 port = 0;
    bool listen()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(listener, 1) != 0)
            return false;
        socklen_t length = sizeof(address);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        return true;
    }
    int accept() { return ::accept(listener, nullptr, nullptr); }
    ~BenchLoopback()
    {
        if (listener >= 0)
            ::close(listener);
    }
};

void BM_TcpRawWrite(benchmark::State &state)
{
    BenchLoopback loopback;
    if (!loopback.listen()) {
        state.SkipWithError("no loopback socket");
        return;
    }
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(loopback.port);
    ::connect(out, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    const int in = loopback.accept();
    benchRawWrite(state, out, in, QByteArray(256, 't'));
}
BENCHMARK(BM_TcpRawWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TcpTransport(benchmark::State &state)
{
    BenchLoopback loopback;
    if (!loopback.listen()) {
        state.SkipWithError("no loopback socket");
        return;
    }
    Connection_TCP tcp;
    tcp.SetTargetPorts(loopback.port, loopback.port);
    tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    tcp.Connect();
    const int in = loopback.accept();
    ::fcntl(in, F_SETFL, O_NONBLOCK);
    const QByteArray chunk(1024, 't');
    benchPump(state, in, [&] {
        tcp.Flush(int(chunk.size()));
        return tcp.Send(chunk.constData(), int(chunk.size()));
    });
    tcp.Release();
    ::close(in);
}
BENCHMARK(BM_TcpTransport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) { return BenchMain<QCoreApplication>(argc, argv); }
