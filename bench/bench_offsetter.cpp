// The layered offsetter on the outlines of a realistic sign (2 000 closed
// paths, 200 000 vertices: letter-like blobs, a quarter of them with a
// hole) against Clipper's own offset on the same integer paths, and a
// pocket's concentric ring sequence on a 20 000-vertex outline.
//   build/bench/bench_offsetter --benchmark_repetitions=3
// The ratio of the first two is our layer's cost: flattening copies, the
// containment tree, orientation, scaling and the result paths.

#include "geometry/Core_Clipper.h"
#include "geometry/Offsetter.h"
#include "geometry/PathTree.h"
#include "shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int SignGlyphs = 1600;
constexpr int SignHoles = 400;
constexpr int SignVerticesPerPath = 100;
constexpr float SignOffsetMm = 0.5f;

PathShape *benchBlob(float cx, float cy, float radius, int vertices, std::mt19937 &random,
                     bool clockwise)
{
    std::uniform_real_distribution<float> phase(0.0f, 6.28f);
    const float a = phase(random);
    const float b = phase(random);
    auto *path = new PathShape;
    for (int i = 0; i < vertices; ++i) {
        const float t = (clockwise ? -1.0f : 1.0f) * 6.2831853f * float(i) / float(vertices);
        const float r
            = radius * (1.0f + 0.18f * std::sin(3.0f * t + a) + 0.07f * std::sin(7.0f * t + b));
        path->verts.append(VERT(cx + r * std::cos(t), cy + r * std::sin(t)));
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % vertices));
    }
    return path;
}

// 40 × 40 glyph cells of 12 mm; every fourth glyph gets a hole.
struct BenchSign {
    BenchSign()
    {
        std::mt19937 random(2024);
        for (int g = 0; g < SignGlyphs; ++g) {
            const float cx = 12.0f * float(g % 40);
            const float cy = 12.0f * float(g / 40);
            shapes.append(benchBlob(cx, cy, 4.0f, SignVerticesPerPath, random, g % 3 == 0));
            if (g % 4 == 0 && g / 4 < SignHoles)
                shapes.append(benchBlob(cx, cy, 1.2f, SignVerticesPerPath, random, false));
        }
    }
    ~BenchSign() { qDeleteAll(shapes); }
    QList<Shape *> shapes;
};

const BenchSign &benchSign()
{
    static const BenchSign sign;
    return sign;
}

void BM_LayeredOffsetterSign(benchmark::State &state)
{
    const BenchSign &sign = benchSign();
    size_t vertices = 0;
    for (auto _ : state) {
        Offsetter offsetter;
        offsetter.offset = SignOffsetMm;
        offsetter.shapes = sign.shapes;
        if (!offsetter.Compute(false, false, nullptr))
            state.SkipWithError("offset failed");
        QList<Shape *> out;
        offsetter.TransferResultsTo(out);
        vertices = 0;
        for (Shape *s : out)
            vertices += size_t(s->GetPath()->verts.size());
        qDeleteAll(out);
    }
    state.counters["paths_in"] = double(sign.shapes.size());
    state.counters["vertices_out"] = double(vertices);
}
BENCHMARK(BM_LayeredOffsetterSign)->Unit(benchmark::kMillisecond)->Iterations(1);

// With the vertex tags of every output vertex.
void BM_LayeredOffsetterSignTags(benchmark::State &state)
{
    const BenchSign &sign = benchSign();
    for (auto _ : state) {
        Offsetter offsetter;
        offsetter.offset = SignOffsetMm;
        offsetter.shapes = sign.shapes;
        QList<QList<int>> tags;
        if (!offsetter.Compute(false, false, &tags))
            state.SkipWithError("offset failed");
    }
}
BENCHMARK(BM_LayeredOffsetterSignTags)->Unit(benchmark::kMillisecond)->Iterations(1);

// Clipper alone on the integer paths the offsetter hands it (oriented the
// same way), with the same arc tolerance and miter limit.
void BM_RawClipperSign(benchmark::State &state)
{
    const BenchSign &sign = benchSign();
    Offsetter prepare;
    prepare.offset = SignOffsetMm;
    prepare.shapes = sign.shapes;
    prepare.Compute(false, false, nullptr);
    // The prepared copies in primitive order (their orientation is fixed
    // there), scaled as the offsetter scales them.
    std::vector<Core_Clipper::SourcePath> runs;
    for (int i = 0; i < prepare.prepared.size(); ++i)
        Core_Clipper::AppendScaledRuns(prepare.prepared[i], OffsetUnitsPerMm,
                                       ClipperMaxCoordinateUnits, i, runs, nullptr);
    ClipperLib::Paths paths;
    for (Core_Clipper::SourcePath &run : runs)
        paths.push_back(std::move(run.points));
    size_t vertices = 0;
    for (auto _ : state) {
        ClipperLib::ClipperOffset engine(OffsetMiterLimit, prepare.EffectiveArcTolerance());
        engine.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        engine.Execute(solution, SignOffsetMm * OffsetUnitsPerMm);
        vertices = 0;
        for (const ClipperLib::Path &p : solution)
            vertices += p.size();
    }
    state.counters["vertices_out"] = double(vertices);
}
BENCHMARK(BM_RawClipperSign)->Unit(benchmark::kMillisecond)->Iterations(1);

// A pocket: concentric rings 2 mm apart inside a 20 000-vertex outline.
void BM_PocketRings(benchmark::State &state)
{
    std::mt19937 random(7);
    std::unique_ptr<PathShape> outline(benchBlob(0, 0, 100.0f, 20000, random, false));
    QList<Shape *> shapes { outline.get() };
    size_t rings = 0;
    for (auto _ : state) {
        Offsetter offsetter;
        offsetter.offset = -2.0f;
        offsetter.repeat = true;
        offsetter.shapes = shapes;
        if (!offsetter.Compute(false, false, nullptr))
            state.SkipWithError("offset failed");
        rings = size_t(offsetter.sortedResults.size());
        qDeleteAll(offsetter.sortedResults);
        delete offsetter.sortedTree;
    }
    state.counters["rings"] = double(rings);
}
BENCHMARK(BM_PocketRings)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
