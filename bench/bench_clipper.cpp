// Offset and union of 5 000 closed paths of 200 vertices each, through our
// layer (EasyShape over Offsetter and BooleanOperator) and through Clipper
// directly on the same integer paths. The difference is our layer's cost:
// flattening copies, scaling, orientation, result paths.
//   build/bench/bench_clipper --benchmark_repetitions=3
// Each case also reports peak_MB: the largest growth of the heap (every
// malloc of the process, Qt's and Clipper's included) during one run.

#include "geometry/Core_Clipper.h"
#include "shapes/EasyShape.h"
#include "shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstddef>

// Heap accounting: malloc and friends wrapped around glibc's own entry
// points, so allocations of every library are seen.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace {

std::atomic<long long> g_benchHeapBytes { 0 };
std::atomic<long long> g_benchHeapPeak { 0 };

void benchCount(long long delta)
{
    const long long now = g_benchHeapBytes.fetch_add(delta, std::memory_order_relaxed) + delta;
    long long peak = g_benchHeapPeak.load(std::memory_order_relaxed);
    while (now > peak
           && !g_benchHeapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
}

void *benchCounted(void *pointer)
{
    if (pointer)
        benchCount(static_cast<long long>(malloc_usable_size(pointer)));
    return pointer;
}

} // namespace

extern "C" {
void *malloc(size_t size) { return benchCounted(__libc_malloc(size)); }
void *calloc(size_t count, size_t size) { return benchCounted(__libc_calloc(count, size)); }
void free(void *pointer)
{
    if (pointer)
        benchCount(-static_cast<long long>(malloc_usable_size(pointer)));
    __libc_free(pointer);
}
void *realloc(void *pointer, size_t size)
{
    const long long old = pointer ? static_cast<long long>(malloc_usable_size(pointer)) : 0;
    void *moved = __libc_realloc(pointer, size);
    if (moved || size == 0)
        benchCount(-old);
    if (moved)
        benchCounted(moved);
    return moved;
}
void *memalign(size_t alignment, size_t size)
{
    return benchCounted(__libc_memalign(alignment, size));
}
void *aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void **out, size_t alignment, size_t size)
{
    void *pointer = memalign(alignment, size);
    if (!pointer)
        return 12; // ENOMEM
    *out = pointer;
    return 0;
}
}

namespace {

constexpr int BenchColumns = 100;
constexpr int BenchRows = 50; // 5 000 paths
constexpr int BenchVertices = 200;
constexpr float BenchRadiusMm = 4.0f;
constexpr float BenchSpacingMm = 7.0f; // neighbours overlap
constexpr float BenchOffsetMm = 1.0f;
constexpr double BenchArcToleranceUnits = 4.0; // as EasyShape offsets

// Wavy circles, so every vertex matters and neighbours overlap.
PathShape *benchPath(float cx, float cy)
{
    auto *path = new PathShape;
    for (int i = 0; i < BenchVertices; ++i) {
        const double a = 2.0 * M_PI * i / BenchVertices;
        const double r = BenchRadiusMm * (1.0 + 0.08 * std::sin(7.0 * a));
        path->verts.append(VERT(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % BenchVertices));
    }
    return path;
}

// The grid split in two sets like a checkerboard: each set's paths are
// apart, the two sets overlap.
struct BenchInput {
    BenchInput()
    {
        for (int row = 0; row < BenchRows; ++row) {
            for (int column = 0; column < BenchColumns; ++column) {
                PathShape *path = benchPath(column * BenchSpacingMm, row * BenchSpacingMm);
                ((row + column) % 2 == 0 ? even : odd).addFlatShape(path, true);
            }
        }
        all = even;
        for (PathShape *path : odd.paths)
            all.addFlatShape(path, false);
        toInts(all, OffsetUnitsPerMm, allOffsetUnits);
        toInts(even, BooleanUnitsPerMm, evenBooleanUnits);
        toInts(odd, BooleanUnitsPerMm, oddBooleanUnits);
    }

    static void toInts(const EasyShape &set, double scale, ClipperLib::Paths &out)
    {
        for (const PathShape *path : set.paths) {
            ClipperLib::Path ints;
            ints.reserve(size_t(path->verts.size()));
            for (const VERT &v : path->verts)
                ints.emplace_back(ClipperLib::cInt(std::llround(v.vx * scale)),
                                  ClipperLib::cInt(std::llround(v.vy * scale)));
            out.push_back(std::move(ints));
        }
    }

    EasyShape even;
    EasyShape odd;
    EasyShape all;
    ClipperLib::Paths allOffsetUnits;
    ClipperLib::Paths evenBooleanUnits;
    ClipperLib::Paths oddBooleanUnits;
};

BenchInput &benchInput()
{
    static BenchInput input;
    return input;
}

// Peak heap growth (MB) during one call of work.
template<typename Work> double benchPeakMb(Work work)
{
    const long long before = g_benchHeapBytes.load();
    g_benchHeapPeak.store(before);
    work();
    return double(g_benchHeapPeak.load() - before) / (1024.0 * 1024.0);
}

void BM_OffsetOurs(benchmark::State &state)
{
    const BenchInput &input = benchInput();
    size_t outputPaths = 0;
    state.counters["peak_MB"]
        = benchPeakMb([&] { outputPaths = (input.all + BenchOffsetMm).paths.size(); });
    for (auto _ : state) {
        EasyShape grown = input.all + BenchOffsetMm;
        benchmark::DoNotOptimize(grown.paths.data());
    }
    state.counters["paths_out"] = double(outputPaths);
}

void BM_OffsetClipper(benchmark::State &state)
{
    const BenchInput &input = benchInput();
    size_t outputPaths = 0;
    auto run = [&] {
        ClipperLib::ClipperOffset engine(OffsetMiterLimit, BenchArcToleranceUnits);
        engine.AddPaths(input.allOffsetUnits, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        engine.Execute(solution, BenchOffsetMm * OffsetUnitsPerMm);
        outputPaths = solution.size();
        benchmark::DoNotOptimize(solution.data());
    };
    state.counters["peak_MB"] = benchPeakMb(run);
    for (auto _ : state)
        run();
    state.counters["paths_out"] = double(outputPaths);
}

void BM_UnionOurs(benchmark::State &state)
{
    const BenchInput &input = benchInput();
    size_t outputPaths = 0;
    state.counters["peak_MB"]
        = benchPeakMb([&] { outputPaths = (input.even | input.odd).paths.size(); });
    for (auto _ : state) {
        EasyShape united = input.even | input.odd;
        benchmark::DoNotOptimize(united.paths.data());
    }
    state.counters["paths_out"] = double(outputPaths);
}

void BM_UnionClipper(benchmark::State &state)
{
    const BenchInput &input = benchInput();
    size_t outputPaths = 0;
    auto run = [&] {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(input.evenBooleanUnits, ClipperLib::ptSubject, true);
        clipper.AddPaths(input.oddBooleanUnits, ClipperLib::ptClip, true);
        ClipperLib::Paths solution;
        clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd,
                        ClipperLib::pftEvenOdd);
        outputPaths = solution.size();
        benchmark::DoNotOptimize(solution.data());
    };
    state.counters["peak_MB"] = benchPeakMb(run);
    for (auto _ : state)
        run();
    state.counters["paths_out"] = double(outputPaths);
}

} // namespace

BENCHMARK(BM_OffsetOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OffsetClipper)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnionOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnionClipper)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
