// Saving and opening a project of 10 000 (and 1 000 000) shapes: per 10 000,
// 8 000 rectangles and circles as paths (a quarter of them identical copies,
// so the file shares their lists), 1 500 ellipses and 500 groups of three
// paths. Saving must be no slower than opening the same file.
//   build/bench/bench_project --benchmark_filter=Save
// The "peak_rss_mb" counter is the process's peak resident size so far; run
// one benchmark per process to read it for that benchmark alone.

#include "BenchMain.h"

#include "core/Engine.h"
#include "core/MinList.h"
#include "document/Project.h"
#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Per 10 000 shapes.
constexpr int BenchProjectPaths = 8000;
constexpr int BenchProjectEllipses = 1500;
constexpr int BenchProjectGroups = 500; // of three paths each, counted as one shape

double benchProjectPeakMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

PathShape *benchProjectPath(int i)
{
    auto *path = new PathShape;
    // Every fourth path repeats one outline: copies share lists in the file.
    const int segments = 24;
    const float radius = i % 4 == 0 ? 5.0f : 2.0f + float(i % 97) * 0.1f;
    for (int k = 0; k < segments; ++k) {
        const float a = float(k) * 6.2831853f / segments;
        path->verts.append(VERT(radius * std::cos(a), radius * std::sin(a)));
        path->prims.append(PRIM(PRIM_LINE, k, (k + 1) % segments));
    }
    path->SetXForm(Matrix2(1, 0, 0, 1, float(i % 100) * 12.0f, float(i / 100) * 12.0f));
    return path;
}

std::unique_ptr<Project> benchProjectBuild(int shapes)
{
    const int scale = std::max(shapes / 10000, 1);
    auto project = std::make_unique<Project>();
    for (int i = 0; i < BenchProjectPaths * scale; ++i)
        project->AddShape(benchProjectPath(i), false);
    for (int i = 0; i < BenchProjectEllipses * scale; ++i) {
        auto *e = new EllipseShape;
        e->Rx = 3.0f + float(i % 7);
        e->Ry = 2.0f;
        project->AddShape(e, false);
    }
    for (int i = 0; i < BenchProjectGroups * scale; ++i) {
        auto *g = new GroupShape;
        for (int k = 0; k < 3; ++k)
            g->AddShape(benchProjectPath(i * 3 + k), false);
        project->AddShape(g, false);
    }
    return project;
}

QByteArray benchProjectSave(Project &project)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    project.WriteTo(&buffer, 1, QString());
    return bytes;
}

void BM_ProjectSave(benchmark::State &state)
{
    std::unique_ptr<Project> project = benchProjectBuild(int(state.range(0)));
    QByteArray bytes;
    for (auto _ : state) {
        bytes = benchProjectSave(*project);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["file_mb"] = double(bytes.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = benchProjectPeakMb();
}
BENCHMARK(BM_ProjectSave)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ProjectOpen(benchmark::State &state)
{
    QByteArray bytes;
    {
        std::unique_ptr<Project> project = benchProjectBuild(int(state.range(0)));
        bytes = benchProjectSave(*project);
    }
    for (auto _ : state) {
        Project project;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        project.ReadFrom(&buffer);
        benchmark::DoNotOptimize(project.FirstShape());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["peak_rss_mb"] = benchProjectPeakMb();
}
BENCHMARK(BM_ProjectOpen)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return BenchMain<QGuiApplication>(argc, argv); }
