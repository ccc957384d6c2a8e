// Job streaming through the G-code stream thread to the scripted GRBL
// controller, over a socat pty (serial transport) and loopback TCP, in
// buffered (character counting) and send-and-wait mode; and the delay from
// queueing a real-time byte to the controller receiving it:
//   build/bench/bench_stream
// A 115200-baud serial link carries about 11520 bytes/s, about 460 lines/s
// of 24 characters plus the line end: the figure to beat.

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
        const double ms = double(rig.fake.realtimeArrivals().value(before) - queued) / 1e6;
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
BENCHMARK(BM_StreamPtySendAndWait)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_StreamTcpBuffered)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_StreamTcpSendAndWait)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_RealtimeDelayPty)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_RealtimeDelayTcp)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

int main(int argc, char **argv) { return BenchMain<QCoreApplication>(argc, argv); }
