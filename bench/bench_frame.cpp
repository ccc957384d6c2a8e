// The frame trace of the configurable G-code protocol on the convex hull of
// a large job (100 000 points), absolute and relative, beside the job
// writer on the same points as one toolpath, so the two rates compare.
//   build/bench/bench_frame

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/ProtocolCutSettings.h"
#include "machine/device/UserDeviceDef.h"
#include "shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <cmath>
#include <memory>

namespace {

constexpr int kHullPoints = 100000;

// A closed convex outline around a 600 x 400 mm sheet: points on an
// ellipse, the first repeated at the end.
const QList<Point2> &benchHull()
{
    static const QList<Point2> hull = [] {
        QList<Point2> points;
        points.reserve(kHullPoints + 1);
        for (int i = 0; i < kHullPoints; ++i) {
            const double a = 2 * M_PI * i / kHullPoints;
            points.append(Point2(300 + 300 * std::cos(a), 200 + 200 * std::sin(a)));
        }
        points.append(points.first());
        return points;
    }();
    return hull;
}

struct BenchProtocol {
    BenchProtocol()
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
        device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("grbl"));
        protocol = std::make_unique<Protocol_GCode_Custom>(GCodeFlavor_Grbl);
        protocol->SetDevicePointer(&device);
    }
    UserDeviceDef device;
    std::unique_ptr<Protocol_GCode_Custom> protocol;
};

void BM_FrameText(benchmark::State &state)
{
    BenchProtocol bench;
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = state.range(0) ? CUT_ORIGIN_CURRENT : CUT_ORIGIN_ABSOLUTE;
    const QList<Point2> &hull = benchHull();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = bench.protocol->BuildFrameText(hull, settings, 20, 0, Point2());
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["moves/s"]
        = benchmark::Counter(double(kHullPoints) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FrameText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The job writer on the same points, one toolpath at one depth.
void BM_JobWriterSamePoints(benchmark::State &state)
{
    BenchProtocol bench;
    PathShape path;
    const QList<Point2> &hull = benchHull();
    path.verts.reserve(hull.size());
    for (const Point2 &p : hull) {
        VERT v(float(p.x), float(p.y));
        v.c0y = -1;
        v.c1x = 20;
        path.verts.append(v);
    }
    for (int i = 0; i + 1 < int(hull.size()); ++i)
        path.prims.append(PRIM(PRIM_LINE, i, i + 1));
    QList<GCodeJobOperation> operations { { nullptr, { &path } } };
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = state.range(0) ? CUT_ORIGIN_CURRENT : CUT_ORIGIN_ABSOLUTE;
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        bench.protocol->GenerateJob(operations, Rect2(Point2(0, 0), Point2(600, 400)), settings,
                                    out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["moves/s"]
        = benchmark::Counter(double(kHullPoints) * state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JobWriterSamePoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
