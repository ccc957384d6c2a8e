// Job output of the fixed-firmware writer (GRBL) on a raster of one
// million segments: lines 0.1 mm apart, each a run of short cuts of varying
// power with white gaps between them. The same cut list goes through the
// configurable protocol for comparison; "ratio" is the fixed writer's
// MB/s over the configurable protocol's.
//   build/bench/bench_fixed_gcode

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/Protocol_GRBL.h"
#include "shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <memory>

namespace {

constexpr int kRasterSegments = 1000000;

// Raster rows of 1000 segments of 0.1 mm; every fifth segment is a white
// travel, the others cut at one of a few powers.
const PathShape &rasterPath()
{
    static const std::unique_ptr<PathShape> path = [] {
        auto p = std::make_unique<PathShape>();
        constexpr int perRow = 1000;
        p->verts.reserve(kRasterSegments + kRasterSegments / perRow + 1);
        int segments = 0;
        for (int row = 0; segments < kRasterSegments; ++row) {
            const bool forward = row % 2 == 0;
            for (int i = 0; i <= perRow && segments < kRasterSegments; ++i) {
                const float x = forward ? i * 0.1f : (perRow - i) * 0.1f;
                VERT v(x, row * 0.1f);
                const bool white = i == 0 || i % 5 == 0;
                v.c0x = white ? 0.0f : float(20 + (i * 7) % 60); // percent
                v.c0y = 0;
                v.c1x = white ? 0.0f : 80.0f; // mm/s, 0 travel
                p->verts.append(v);
                if (p->verts.size() > 1) {
                    p->prims.append(
                        PRIM(PRIM_LINE, int(p->verts.size()) - 2, int(p->verts.size()) - 1));
                    ++segments;
                }
            }
        }
        return p;
    }();
    return *path;
}

void BM_FixedGenerateRaster(benchmark::State &state)
{
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    UserDeviceDef device;
    Protocol_GRBL fixed;
    fixed.SetDevicePointer(&device);
    fixed.CacheSettings();
    device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("grbl"));
    Protocol_GCode_Custom custom(GCodeFlavor_Grbl);
    custom.SetDevicePointer(&device);

    const PathShape &path = rasterPath();
    const QList<GCodeJobOperation> operations { { nullptr, { &path } } };
    const Rect2 bounds(Point2(0, 0), Point2(100, 100));
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = state.range(0) ? CUT_ORIGIN_CURRENT : CUT_ORIGIN_ABSOLUTE;

    qint64 fixedBytes = 0;
    qint64 customBytes = 0;
    qint64 fixedNs = 0;
    qint64 customNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        QByteArray out;
        timer.start();
        fixed.GenerateJob(operations, bounds, {}, settings, out);
        fixedNs += timer.nsecsElapsed();
        fixedBytes += out.size();
        benchmark::DoNotOptimize(out.data());

        state.PauseTiming();
        QByteArray reference;
        timer.restart();
        custom.GenerateJob(operations, bounds, settings, reference);
        customNs += timer.nsecsElapsed();
        customBytes += reference.size();
        benchmark::DoNotOptimize(reference.data());
        state.ResumeTiming();
    }
    const double fixedMBps = fixedNs > 0 ? double(fixedBytes) / 1e6 / (double(fixedNs) / 1e9) : 0;
    const double customMBps
        = customNs > 0 ? double(customBytes) / 1e6 / (double(customNs) / 1e9) : 0;
    state.SetBytesProcessed(fixedBytes);
    state.counters["fixed_MBps"] = fixedMBps;
    state.counters["custom_MBps"] = customMBps;
    state.counters["ratio"] = customMBps > 0 ? fixedMBps / customMBps : 0;
    state.counters["segments/s"] = benchmark::Counter(double(kRasterSegments) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedGenerateRaster)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
