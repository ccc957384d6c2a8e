// The geometry kernels that toolpaths and nesting run in their inner loops:
// curve flattening, curve and segment intersections, nearest points and the
// bounds of a large path. Deterministic inputs, so runs compare.
//   build/bench/bench_core --benchmark_filter=Intersect

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"
#include "core/Rect2.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <array>
#include <random>
#include <vector>

namespace {

using BenchCurve = std::array<Point2, 4>;

// Curves of about 10 mm scattered over a 300 × 300 mm sheet, like the
// outlines of an imported drawing.
std::vector<BenchCurve> benchCurves(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(0.0f, 300.0f);
    std::uniform_real_distribution<float> offset(-10.0f, 10.0f);
    std::vector<BenchCurve> curves;
    curves.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const Point2 start(position(random), position(random));
        BenchCurve c;
        c[0] = start;
        for (int k = 1; k < 4; ++k)
            c[size_t(k)] = start + Point2(offset(random), offset(random));
        curves.push_back(c);
    }
    return curves;
}

void BM_SubdivideBezier(benchmark::State &state)
{
    const std::vector<BenchCurve> curves = benchCurves(1000, 1);
    const float tolerance = float(state.range(0)) / 1000.0f;
    QList<Point2> points;
    points.reserve(4096);
    qsizetype produced = 0;
    for (auto _ : state) {
        for (const BenchCurve &c : curves) {
            points.clear();
            SubdivideBezier(c[0], c[1], c[2], c[3], tolerance, points);
            produced += points.size();
        }
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(curves.size()));
    state.counters["pointsPerCurve"]
        = double(produced) / double(state.iterations() * curves.size());
}
// Tolerances in µm: output (10) and display-like (100).
BENCHMARK(BM_SubdivideBezier)->Arg(10)->Arg(100);

// Every curve of one set against every curve of another: 1 M pairs, most of
// them rejected by the boxes, some crossing.
void BM_BezierCurvesIntersect1kx1k(benchmark::State &state)
{
    const std::vector<BenchCurve> a = benchCurves(1000, 2);
    const std::vector<BenchCurve> b = benchCurves(1000, 3);
    QList<Point2> points;
    QList<float> ts;
    points.reserve(1 << 16);
    ts.reserve(1 << 16);
    qsizetype crossings = 0;
    for (auto _ : state) {
        points.clear();
        ts.clear();
        for (const BenchCurve &ca : a) {
            for (const BenchCurve &cb : b)
                BezierCurvesIntersect(ca.data(), cb.data(), 0.01f, points, ts);
        }
        crossings = points.size();
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(a.size() * b.size()));
    state.counters["crossings"] = double(crossings);
}
BENCHMARK(BM_BezierCurvesIntersect1kx1k)->Unit(benchmark::kMillisecond);

void BM_LineIntersectsBezier(benchmark::State &state)
{
    const std::vector<BenchCurve> curves = benchCurves(1000, 4);
    std::vector<std::pair<Point2, Point2>> segments;
    for (const BenchCurve &c : curves)
        segments.emplace_back(c[0] + Point2(-5, 3), c[3] + Point2(5, -3));
    QList<Point2> points;
    QList<float> ts;
    points.reserve(1 << 14);
    ts.reserve(1 << 14);
    for (auto _ : state) {
        points.clear();
        ts.clear();
        for (size_t i = 0; i < curves.size(); ++i)
            LineIntersectsBezier(segments[i].first, segments[i].second, curves[i].data(), points,
                                 ts);
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(curves.size()));
}
BENCHMARK(BM_LineIntersectsBezier);

void BM_BestDistanceFromBezier(benchmark::State &state)
{
    const std::vector<BenchCurve> curves = benchCurves(1000, 5);
    float sum = 0;
    for (auto _ : state) {
        for (const BenchCurve &c : curves) {
            float t;
            sum += BestDistanceFromBezier(c[0] + Point2(2, 2), c[0], c[1], c[2], c[3], t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * qint64(curves.size()));
}
BENCHMARK(BM_BestDistanceFromBezier);

void BM_SegmentsIntersect(benchmark::State &state)
{
    const std::vector<BenchCurve> curves = benchCurves(2000, 6);
    int hits = 0;
    for (auto _ : state) {
        for (size_t i = 1; i < curves.size(); ++i) {
            Point2 at;
            hits += SegmentsIntersect(curves[i - 1][0], curves[i - 1][3], curves[i][0],
                                      curves[i][3], at);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * qint64(curves.size() - 1));
}
BENCHMARK(BM_SegmentsIntersect);

// The bounds of a path of 1 M vertices, seeded with the first vertex.
void BM_Rect2Include1M(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    std::vector<Point2> vertices(1000000);
    for (Point2 &p : vertices)
        p = Point2(coordinate(random), coordinate(random));
    for (auto _ : state) {
        Rect2 bounds(vertices.front());
        for (const Point2 &p : vertices)
            bounds.Include(p);
        benchmark::DoNotOptimize(bounds);
    }
    state.SetItemsProcessed(state.iterations() * qint64(vertices.size()));
}
BENCHMARK(BM_Rect2Include1M)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
