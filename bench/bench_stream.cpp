// Job streaming through the G-code stream thread to the scripted GRBL
// controller, over a socat pty (serial transport) and loopback TCP, in
// buffered (character counting) and send-and-wait mode; and the delay from
// queueing a real-time byte to the controller receiving it:
//   build/bench/bench_stream
// A 115200-baud serial link carries about 11520 bytes/s, about 460 lines/s
// of 24 characters plus the line end: the figure to beat. Send-and-wait is
// held against a bare blocking sender on the same kind of link
// (BM_StreamPtyBlockingReference).

#include "BenchMain.h"

#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/Protocol_GCode_Thread.h"

#include "FakeGrbl.h"
#include "GrblRig.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using OstraneTest::FakeGrbl;
using OstraneTest::GrblRig;

// 24 characters each.
QByteArray benchJob(int lines)
{
    QByteArray job;
    job.reserve(lines * 25);
    for (int i = 0; i < lines; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "G1 X%07.3f Y%07.3f F100", (i % 900) + 0.125,
                      ((i * 7) % 900) + 0.5);
        job += line;
        job += '\n';
    }
    return job;
}

void benchStream(benchmark::State &state, FakeGrbl::Link link, int mode, int lines)
{
    QTemporaryDir folder;
    GrblRig rig(link, folder.path());
    rig.device.Set(QLatin1StringView("TransferMode"), mode);
    if (!rig.Start()) {
        state.SkipWithError("the rig did not start");
        return;
    }
    const QByteArray job = benchJob(lines);
    for (auto _ : state) {
        rig.fake.Arm();
        QByteArray data = job;
        const auto start = std::chrono::steady_clock::now();
        if (rig.protocol->SendCutData(data, false, Protocol::JobData) != 0
            || !rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= lines; }, 600000)
            || !rig.WaitIdle()) {
            state.SkipWithError("the job did not arrive");
            return;
        }
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["lines_per_s"]
        = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["overflows"] = rig.fake.overflows();
}

void BM_StreamPtyBuffered(benchmark::State &state)
{
    benchStream(state, FakeGrbl::Link::Pty, 0, 5000);
}
void BM_StreamPtySendAndWait(benchmark::State &state)
{
    benchStream(state, FakeGrbl::Link::Pty, 1, 2000);
}
void BM_StreamTcpBuffered(benchmark::State &state)
{
    benchStream(state, FakeGrbl::Link::Tcp, 0, 5000);
}
void BM_StreamTcpSendAndWait(benchmark::State &state)
{
    benchStream(state, FakeGrbl::Link::Tcp, 1, 2000);
}

// The baseline for send-and-wait: the least a sender can do on the same
// pseudo-terminal, one blocking write and one blocking read of the reply per
// line, with nothing between them.
void BM_StreamPtyBlockingReference(benchmark::State &state)
{
    constexpr int lines = 2000;
    QTemporaryDir folder;
    FakeGrbl fake(FakeGrbl::Link::Pty, folder.path());
    if (!fake.start()) {
        state.SkipWithError("the controller did not start");
        return;
    }
    const int fd = ::open(fake.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        state.SkipWithError("the pseudo-terminal did not open");
        return;
    }
    termios tio {};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    QByteArray pending;
    char buffer[512];
    // One reply line, or an empty array when the link is silent for 2 s.
    auto readLine = [&]() -> QByteArray {
        for (;;) {
            const qsizetype end = pending.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                return line;
            }
            pollfd p { fd, POLLIN, 0 };
            if (::poll(&p, 1, 2000) <= 0)
                return {};
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return {};
            pending.append(buffer, qsizetype(n));
        }
    };
    // The banner and anything else the controller says on its own.
    while (!readLine().isEmpty() && !pending.isEmpty()) { }
    pending.clear();
    const QList<QByteArray> job = benchJob(lines).split('\n');
    for (auto _ : state) {
        fake.Arm();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; ++i) {
            const QByteArray wire = job[i] + '\n';
            if (::write(fd, wire.constData(), size_t(wire.size())) != wire.size()) {
                state.SkipWithError("the write failed");
                ::close(fd);
                return;
            }
            QByteArray reply;
            do {
                reply = readLine();
            } while (!reply.isEmpty() && !reply.startsWith("ok") && !reply.startsWith("error"));
            if (!reply.startsWith("ok")) {
                state.SkipWithError("the controller did not answer ok");
                ::close(fd);
                return;
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ::close(fd);
    state.counters["lines_per_s"]
        = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}

// Time from queueing a real-time byte (as the feed-hold button does) to
// the controller reading it.
void benchRealtime(benchmark::State &state, FakeGrbl::Link link)
{
    QTemporaryDir folder;
    GrblRig rig(link, folder.path());
    if (!rig.Start()) {
        state.SkipWithError("the rig did not start");
        return;
    }
    std::vector<double> delays;
    for (auto _ : state) {
        const qsizetype before = rig.fake.realtimeArrivals().size();
        const qint64 queued = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
        rig.protocol->SendImmediateCommand("?");
        if (!rig.fake.waitFor([&] { return rig.fake.realtimeArrivals().size() > before; })) {
            state.SkipWithError("the byte never arrived");
            return;
        }
        const double ms = double(rig.fake.realtimeArrivalTimesNs().value(before) - queued) / 1e6;
        delays.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    std::sort(delays.begin(), delays.end());
    if (!delays.empty()) {
        state.counters["median_ms"] = delays[delays.size() / 2];
        state.counters["max_ms"] = delays.back();
    }
}

void BM_RealtimeDelayPty(benchmark::State &state) { benchRealtime(state, FakeGrbl::Link::Pty); }
void BM_RealtimeDelayTcp(benchmark::State &state) { benchRealtime(state, FakeGrbl::Link::Tcp); }

} // namespace

BENCHMARK(BM_StreamPtyBuffered)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_StreamPtyBlockingReference)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK(BM_StreamPtySendAndWait)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_StreamTcpBuffered)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_StreamTcpSendAndWait)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RealtimeDelayPty)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_RealtimeDelayTcp)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

int main(int argc, char **argv) { return BenchMain<QCoreApplication>(argc, argv); }
