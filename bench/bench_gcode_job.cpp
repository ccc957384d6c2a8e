// Job output of the configurable G-code protocol: a job of one million
// segments written absolute and relative, and a 50 MB job split at its
// pause points, each beside the bare snprintf loop that writes the same
// coordinates. Peak memory is reported as a counter (VmHWM, kB).
//   build/bench/bench_gcode_job

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kSegments = 1000000;

double peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

// One toolpath of kSegments cuts wandering over a 600 x 400 mm sheet.
const PathShape &benchPath()
{
    static const std::unique_ptr<PathShape> path = [] {
        auto p = std::make_unique<PathShape>();
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(0, 600), y(0, 400), z(-3, 0);
        p->verts.reserve(kSegments + 1);
        for (int i = 0; i <= kSegments; ++i) {
            VERT v(x(random), y(random));
            v.c0x = 12000;
            v.c0y = z(random);
            v.c1x = 20;
            p->verts.append(v);
        }
        for (int i = 0; i < kSegments; ++i)
            p->prims.append(PRIM(PRIM_LINE, i, i + 1));
        return p;
    }();
    return *path;
}

void BM_GenerateJob(benchmark::State &state)
{
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    UserDeviceDef device;
    device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("grbl"));
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    protocol.SetDevicePointer(&device);
    const PathShape &path = benchPath();
    QList<GCodeJobOperation> operations { { nullptr, { &path } } };
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = state.range(0) ? CUT_ORIGIN_CURRENT : CUT_ORIGIN_ABSOLUTE;
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        protocol.GenerateJob(operations, Rect2(Point2(0, 0), Point2(600, 400)), settings, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["moves/s"]
        = benchmark::Counter(double(kSegments) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_GenerateJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: the same coordinates written with snprintf, no state, no
// blocks.
void BM_SnprintfMoves(benchmark::State &state)
{
    const PathShape &path = benchPath();
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        out.reserve(kSegments * 32);
        char line[96];
        for (const VERT &v : path.verts) {
            const int n
                = std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f Z%.3f F%.0f\n", double(v.vx),
                                double(v.vy), double(v.c0y), double(v.c1x * 60));
            out.append(line, n);
        }
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["moves/s"]
        = benchmark::Counter(double(kSegments) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SnprintfMoves)->Unit(benchmark::kMillisecond);

const QByteArray &splitInput()
{
    static const QByteArray text = [] {
        QByteArray all;
        const qsizetype target = 50 * 1024 * 1024;
        all.reserve(target + 64);
        char line[64];
        for (int i = 0; all.size() < target; ++i) {
            if (i % 100000 == 99999) {
                all += "@T\n";
                continue;
            }
            const int n = std::snprintf(line, sizeof line, "  G1 X%.3f Y%.3f\r\n",
                                        double(i % 600) * 0.5, double(i % 400) * 0.25);
            all.append(line, n);
        }
        return all;
    }();
    return text;
}

void BM_SplitCutData(benchmark::State &state)
{
    const QByteArray &text = splitInput();
    for (auto _ : state) {
        QList<GCPause> pauses;
        benchmark::DoNotOptimize(Protocol_GCode_Base::SplitCutData(text, pauses));
    }
    state.SetBytesProcessed(text.size() * state.iterations());
    state.counters["peak_kB"] = peakMemoryKb();
}
BENCHMARK(BM_SplitCutData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
