// The planar arrangement behind the shape-maker tool on 5 000 random curves
// (1 000 circles of four cubics each and 1 000 open cubics, overlapping in a
// 400 x 400 field), then 10 000 pointer positions picked as the tool does on
// every move: the edge under the pointer, else the face.
//   build/bench/bench_arrangement --benchmark_repetitions=3

#include "geometry/PlanarArrangement.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int BenchCircles = 1000;
constexpr int BenchOpenCurves = 1000;
constexpr int BenchPicks = 10000;
constexpr double BenchFieldSize = 400.0;
constexpr double BenchPickDistance = 0.5;

QList<PlanarArrangement::Curve> benchCurves()
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> coordinate(0.0, BenchFieldSize);
    std::uniform_real_distribution<double> radius(2.0, 10.0);
    std::uniform_real_distribution<double> offset(-15.0, 15.0);
    QList<PlanarArrangement::Curve> curves;
    constexpr double k = 0.5522847498307936;
    int contour = 0;
    for (int c = 0; c < BenchCircles; ++c, ++contour) {
        const double cx = coordinate(random);
        const double cy = coordinate(random);
        const double r = radius(random);
        for (int q = 0; q < 4; ++q) {
            const double a0 = q * M_PI / 2.0;
            const double a1 = (q + 1) * M_PI / 2.0;
            const DPoint2 p0(cx + r * std::cos(a0), cy + r * std::sin(a0));
            const DPoint2 p3(cx + r * std::cos(a1), cy + r * std::sin(a1));
            PlanarArrangement::Curve curve;
            curve.points = { p0, p0 + DPoint2(-std::sin(a0), std::cos(a0)) * (k * r),
                             p3 - DPoint2(-std::sin(a1), std::cos(a1)) * (k * r), p3 };
            curve.owner = contour;
            curve.contour = contour;
            curve.closed = true;
            curves.append(curve);
        }
    }
    for (int c = 0; c < BenchOpenCurves; ++c, ++contour) {
        const DPoint2 start(coordinate(random), coordinate(random));
        PlanarArrangement::Curve curve;
        curve.points = { start, start + DPoint2(offset(random), offset(random)),
                         start + DPoint2(offset(random), offset(random)),
                         start + DPoint2(offset(random), offset(random)) };
        curve.owner = contour;
        curve.contour = contour;
        curves.append(curve);
    }
    return curves;
}

void BM_ArrangementBuild(benchmark::State &state)
{
    const QList<PlanarArrangement::Curve> curves = benchCurves();
    PlanarArrangement arrangement;
    for (auto _ : state) {
        arrangement.Build(curves);
        benchmark::DoNotOptimize(arrangement.faces.size());
    }
    state.counters["curves"] = double(curves.size());
    state.counters["edges"] = double(arrangement.edges.size());
    state.counters["faces"] = double(arrangement.faces.size());
}
BENCHMARK(BM_ArrangementBuild)->Unit(benchmark::kMillisecond);

void BM_ArrangementPick(benchmark::State &state)
{
    PlanarArrangement arrangement;
    arrangement.Build(benchCurves());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, float(BenchFieldSize));
    QList<Point2> points;
    for (int i = 0; i < BenchPicks; ++i)
        points.append(Point2(coordinate(random), coordinate(random)));
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Point2 &p : points) {
            const int edge = arrangement.EdgeAt(p, BenchPickDistance);
            if (edge != -1) {
                hits += int(arrangement.Segment(edge).size() > 0);
                continue;
            }
            const int face = arrangement.FaceAt(p);
            if (face != -1)
                hits += int(arrangement.RegionFaces(face).size() > 0);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["picks"] = double(points.size());
    state.counters["hits"] = double(hits);
    state.counters["perPick_us"] = benchmark::Counter(double(points.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArrangementPick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
