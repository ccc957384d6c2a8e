// The collision engine on a 200-item layout: polygon and surrogate queries
// with transform_from (no allocation per query, counted by a replaced
// allocator) against a brute-force Boost.Geometry test over all placed items;
// swap_container with 300 items; simplification and concavity closing on
// 100 to 500 vertices.
#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/geometry/ShapeModification.h"
#include "nesting/collision/util/Log.h"

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {
thread_local long t_benchAllocations = 0;
}

void *operator new(std::size_t size)
{
    ++t_benchAllocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace quorrin;
using geometry::d_transformation::DTransformation;
using geometry::primitives::Point;
using geometry::primitives::SPolygon;
namespace bg = boost::geometry;
using EngineBenchPoint = bg::model::d2::point_xy<float>;
using EngineBenchPolygon = bg::model::polygon<EngineBenchPoint, false, false>;

std::vector<Point> engineStar(std::mt19937 &rng, int vertices, float inner, float outer)
{
    std::uniform_real_distribution<float> jitter(0.85f, 1.0f);
    std::vector<Point> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2.0 * M_PI * i / vertices;
        const float r = (i % 2 == 0 ? outer : inner) * jitter(rng);
        points.push_back(
            { r * static_cast<float>(std::cos(angle)), r * static_cast<float>(std::sin(angle)) });
    }
    return points;
}

const collision_detection::cd_engine::CDEConfig &benchConfig()
{
    static const collision_detection::cd_engine::CDEConfig config {
        4, 16, { { { { 64, 0.0f }, { 16, 0.8f }, { 8, 0.9f } } }, 1, 0 }
    };
    return config;
}

entities::Container benchContainer(float width)
{
    geometry::original_shape::OriginalShape outer {
        SPolygon::make({ { 0, 0 }, { width, 0 }, { width, 1000 }, { 0, 1000 } }).take(),
        DTransformation::empty(),
        geometry::shape_modification::ShapeModifyMode::Deflate,
        {}
    };
    return entities::Container::make(0, std::move(outer), {}, benchConfig()).take();
}

entities::Item benchItem(std::uint64_t id, std::mt19937 &rng)
{
    SPolygon shape = SPolygon::make(engineStar(rng, 24, 15, 35)).take();
    geometry::original_shape::OriginalShape original {
        shape, DTransformation::empty(), geometry::shape_modification::ShapeModifyMode::Inflate, {}
    };
    return entities::Item::make(id, std::move(original), entities::AllowedRotations::continuous(),
                                std::nullopt, benchConfig().item_surrogate_config)
        .take();
}

struct EngineBenchWorld {
    explicit EngineBenchWorld(int nItems)
        : layout(benchContainer(1600))
    {
        std::mt19937 rng(5);
        for (int i = 0; i < 10; ++i)
            items.push_back(benchItem(i, rng));
        // A grid of placed items, 20 per row, about 80 apart.
        for (int i = 0; i < nItems; ++i) {
            const auto dt = DTransformation::make(
                0.3f * i, { 40.0f + 78.0f * (i % 20), 40.0f + 80.0f * (i / 20) });
            layout.place_item(items[i % items.size()], dt);
            SPolygon placed = *items[i % items.size()].shape;
            placed.transform(dt.compose());
            EngineBenchPolygon b;
            for (Point p : placed.points())
                b.outer().push_back(EngineBenchPoint(p.x, p.y));
            bg::correct(b);
            boostPlaced.push_back(std::move(b));
        }
        std::uniform_real_distribution<float> x(0, 1600), y(0, 1000), a(-3, 3);
        for (int i = 0; i < 1024; ++i)
            poses.push_back(DTransformation::make(a(rng), { x(rng), y(rng) }).compose());
    }

    entities::layout::Layout layout;
    std::vector<entities::Item> items;
    std::vector<EngineBenchPolygon> boostPlaced;
    std::vector<geometry::transformation::Transformation> poses;
};

EngineBenchWorld &world()
{
    static EngineBenchWorld w(200);
    return w;
}

void BM_PolygonQuery(benchmark::State &state)
{
    auto &w = world();
    const entities::Item &item = w.items[0];
    SPolygon buffer = *item.shape;
    const collision_detection::hazards::filter::NoFilter filter;
    std::size_t i = 0;
    const long before = t_benchAllocations;
    for (auto _ : state) {
        buffer.transform_from(*item.shape, w.poses[i++ & 1023]);
        benchmark::DoNotOptimize(w.layout.cde().shape_collides(buffer, filter));
    }
    state.counters["allocations"] = static_cast<double>(t_benchAllocations - before);
}
BENCHMARK(BM_PolygonQuery);

void BM_SurrogateQuery(benchmark::State &state)
{
    auto &w = world();
    const entities::Item &item = w.items[0];
    const collision_detection::hazards::filter::NoFilter filter;
    std::size_t i = 0;
    const long before = t_benchAllocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.layout.cde().surrogate_collides(item.shape->surrogate(),
                                                                   w.poses[i++ & 1023], filter));
    state.counters["allocations"] = static_cast<double>(t_benchAllocations - before);
}
BENCHMARK(BM_SurrogateQuery);

void BM_BoostBruteForce(benchmark::State &state)
{
    auto &w = world();
    const entities::Item &item = w.items[0];
    SPolygon buffer = *item.shape;
    EngineBenchPolygon query;
    EngineBenchPolygon container;
    for (Point p : std::vector<Point> { { 0, 0 }, { 1600, 0 }, { 1600, 1000 }, { 0, 1000 } })
        container.outer().push_back(EngineBenchPoint(p.x, p.y));
    bg::correct(container);
    std::size_t i = 0;
    for (auto _ : state) {
        buffer.transform_from(*item.shape, w.poses[i++ & 1023]);
        query.outer().clear();
        for (Point p : buffer.points())
            query.outer().push_back(EngineBenchPoint(p.x, p.y));
        bool hit = !bg::within(query, container);
        for (std::size_t k = 0; k < w.boostPlaced.size() && !hit; ++k)
            hit = bg::intersects(query, w.boostPlaced[k]);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_BoostBruteForce);

void BM_SwapContainer(benchmark::State &state)
{
    static EngineBenchWorld big(300);
    const entities::Container wide = benchContainer(1700);
    const entities::Container narrow = benchContainer(1650);
    bool toggle = false;
    for (auto _ : state) {
        big.layout.swap_container(toggle ? wide : narrow);
        toggle = !toggle;
    }
}
BENCHMARK(BM_SwapContainer)->Unit(benchmark::kMillisecond);

void BM_SimplifyAndClose(benchmark::State &state)
{
    util::log::set_sink([](util::log::Level, std::string_view, std::string_view) {});
    std::mt19937 rng(3);
    const SPolygon star
        = SPolygon::make(engineStar(rng, static_cast<int>(state.range(0)), 60, 100)).take();
    for (auto _ : state) {
        SPolygon s = geometry::shape_modification::simplify_shape(
            star, geometry::shape_modification::ShapeModifyMode::Inflate, 0.01f);
        s = geometry::shape_modification::close_narrow_concavities(
            s, geometry::shape_modification::ShapeModifyMode::Inflate, 0.05f, 0.01f);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SimplifyAndClose)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
