// Mesh model shapes at import size: a wavy height-field surface of
// 1 000 000 triangles over about 500 000 shared vertices, added one triangle
// at a time as the mesh importers do (each corner quantised and looked up in
// the vertex map), then its vertex normals and its depth image.
//   build/bench/bench_mesh --benchmark_filter=Deduplicate
// The "peak_rss_mb" counter is the process's peak resident size so far; run
// one benchmark per process to read it for that benchmark alone.

#include "model3d/RenderModelDepth.h"
#include "shapes/ModelShape.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>

namespace {

constexpr int BenchMeshColumns = 1000; // cells along x; two triangles each
constexpr int BenchMeshRows = 500;
constexpr float BenchMeshCellMm = 0.2f;

double benchPeakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

Point3 benchSurfacePoint(int column, int row)
{
    const float x = column * BenchMeshCellMm;
    const float y = row * BenchMeshCellMm;
    return Point3(x, y, 5.0f + 2.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f));
}

std::unique_ptr<ModelShape> benchBuildSurface()
{
    auto model = std::make_unique<ModelShape>();
    for (int row = 0; row < BenchMeshRows; ++row) {
        for (int column = 0; column < BenchMeshColumns; ++column) {
            const Point3 a = benchSurfacePoint(column, row);
            const Point3 b = benchSurfacePoint(column + 1, row);
            const Point3 c = benchSurfacePoint(column + 1, row + 1);
            const Point3 d = benchSurfacePoint(column, row + 1);
            model->AddFace(a, b, c, Point3(), 0);
            model->AddFace(a, c, d, Point3(), 0);
        }
    }
    return model;
}

void BM_MeshDeduplicate1M(benchmark::State &state)
{
    qsizetype vertices = 0;
    qsizetype faces = 0;
    for (auto _ : state) {
        std::unique_ptr<ModelShape> model = benchBuildSurface();
        vertices = model->vertices.size();
        faces = model->faces.size();
        benchmark::DoNotOptimize(model.get());
    }
    state.counters["triangles"] = double(faces);
    state.counters["vertices"] = double(vertices);
    state.counters["triangles_per_s"] = benchmark::Counter(
        double(faces) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = benchPeakResidentMb();
}
BENCHMARK(BM_MeshDeduplicate1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshVertexNormals1M(benchmark::State &state)
{
    std::unique_ptr<ModelShape> model = benchBuildSurface();
    for (auto _ : state) {
        model->normalsDirty = true;
        benchmark::DoNotOptimize(model->GetVectorNormals());
    }
    state.counters["peak_rss_mb"] = benchPeakResidentMb();
}
BENCHMARK(BM_MeshVertexNormals1M)->Unit(benchmark::kMillisecond);

void BM_MeshDepthImage1M(benchmark::State &state)
{
    std::unique_ptr<ModelShape> model = benchBuildSurface();
    ModelDepthSettings settings;
    settings.DepthDpmm = float(state.range(0));
    for (auto _ : state) {
        float samplesPerMm = 0.0f;
        const QImage image = RenderModelDepth(model.get(), settings, samplesPerMm);
        benchmark::DoNotOptimize(image.constBits());
        state.counters["samples"] = double(image.width()) * double(image.height());
    }
    state.counters["peak_rss_mb"] = benchPeakResidentMb();
}
BENCHMARK(BM_MeshDepthImage1M)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
