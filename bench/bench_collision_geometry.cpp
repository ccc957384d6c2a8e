// The collision engine's geometry: the pole search on stars of growing size,
// and point-in-polygon queries against Boost.Geometry's within on the same shapes.
#include "nesting/collision/geometry/fail_fast/Pole.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace {

using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::SPolygon;
namespace bg = boost::geometry;
using BenchPoint = bg::model::d2::point_xy<float>;
using BenchPolygon = bg::model::polygon<BenchPoint, false, false>;

std::vector<Point> benchStar(int vertices)
{
    std::mt19937 rng(vertices);
    std::uniform_real_distribution<float> jitter(0.85f, 1.0f);
    std::vector<Point> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2.0 * M_PI * i / vertices;
        const float r = (i % 2 == 0 ? 100.0f : 40.0f) * jitter(rng);
        points.push_back(
            { r * static_cast<float>(std::cos(angle)), r * static_cast<float>(std::sin(angle)) });
    }
    return points;
}

std::vector<Point> benchQueries()
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> coord(-110, 110);
    std::vector<Point> queries(1024);
    for (Point &p : queries)
        p = { coord(rng), coord(rng) };
    return queries;
}

void BM_ComputePole(benchmark::State &state)
{
    const SPolygon shape = SPolygon::make(benchStar(static_cast<int>(state.range(0)))).take();
    for (auto _ : state)
        benchmark::DoNotOptimize(quorrin::geometry::fail_fast::pole::compute_pole(shape, {}));
}
BENCHMARK(BM_ComputePole)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PointInPolygon(benchmark::State &state)
{
    const SPolygon shape = SPolygon::make(benchStar(static_cast<int>(state.range(0)))).take();
    const auto queries = benchQueries();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shape.collides_with(queries[i++ & 1023]));
    }
}
BENCHMARK(BM_PointInPolygon)->Arg(100)->Arg(1000)->Arg(5000);

void BM_BoostWithin(benchmark::State &state)
{
    BenchPolygon shape;
    for (Point p : benchStar(static_cast<int>(state.range(0))))
        shape.outer().push_back(BenchPoint(p.x, p.y));
    bg::correct(shape);
    const auto queries = benchQueries();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point p = queries[i++ & 1023];
        benchmark::DoNotOptimize(bg::within(BenchPoint(p.x, p.y), shape));
    }
}
BENCHMARK(BM_BoostWithin)->Arg(100)->Arg(1000)->Arg(5000);

} // namespace

BENCHMARK_MAIN();
