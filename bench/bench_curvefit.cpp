// Curve fitting of a 100 000-point traced outline, and the raster fill of
// a 300 × 200 mm region (with holes) at 0.1 mm line spacing.
//   build/bench/bench_curvefit --benchmark_repetitions=3

#include "BenchShapes.h"

#include "geometry/CurveFit.h"
#include "geometry/RasterFill.h"
#include "shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A traced outline: a wobbly closed curve sampled densely, with the small
// jitter a bitmap tracer leaves (a hundredth of a millimetre).
QList<Point2> benchTracedOutline(int count)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
    QList<Point2> points;
    points.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * M_PI * i / count;
        const double r = 80.0 + 6.0 * std::sin(5.0 * t) + 2.5 * std::sin(17.0 * t)
            + (std::fmod(t, 0.7) < 0.2 ? 1.5 : 0.0); // a few steps: corners
        points.append(Point2(float(r * std::cos(t)) + jitter(random),
                             float(r * std::sin(t)) + jitter(random)));
    }
    points.append(points.first());
    return points;
}

void BM_CurveFitTracedOutline(benchmark::State &state)
{
    const QList<Point2> points = benchTracedOutline(100000);
    CurveFitOptions options;
    options.tolerance = 0.05f;
    options.segmentTypes = 7;
    options.cornerAngle = 60.0f;
    options.detectLines = state.range(0) != 0;
    size_t pieces = 0;
    for (auto _ : state) {
        QList<FitSegment> out;
        CurveFitClosed(points, options, out);
        pieces = size_t(out.size());
    }
    state.counters["points"] = double(points.size());
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_CurveFitTracedOutline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RasterFillRegion(benchmark::State &state)
{
    QList<Shape *> shapes;
    shapes.append(BenchPolygon({ Point2(0, 0), Point2(300, 0), Point2(300, 200), Point2(0, 200) }));
    for (int h = 0; h < 6; ++h) { // round holes
        QList<Point2> hole;
        for (int i = 0; i < 90; ++i) {
            const double a = -2.0 * M_PI * i / 90;
            hole.append(Point2(float(50 + 100 * (h % 3) + 20 * std::cos(a)),
                               float(60 + 80 * (h / 3) + 20 * std::sin(a))));
        }
        shapes.append(BenchPolygon(hole));
    }
    size_t paths = 0;
    size_t points = 0;
    for (auto _ : state) {
        RasterFill fill;
        fill.inputs = shapes;
        fill.Execute(0.1f, float(state.range(0)));
        paths = size_t(fill.outputs.size());
        points = 0;
        for (const PathShape *path : std::as_const(fill.outputs))
            points += size_t(path->verts.size());
    }
    state.counters["rows"] = 2000;
    state.counters["paths"] = double(paths);
    state.counters["points"] = double(points);
    qDeleteAll(shapes);
}
BENCHMARK(BM_RasterFillRegion)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
