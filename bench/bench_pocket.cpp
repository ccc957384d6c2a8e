// Pocket clearing of a 300 x 200 mm region with 40 islands (6 mm end mill,
// 40 % stepover, one level), by offset loops and by raster lines, and offset
// pockets of 10 to 1 000 islands. Reports the toolpath length (mm) and the
// vertex count.
//   build/bench/bench_pocket --benchmark_filter=Offset

#include "BenchMain.h"
#include "BenchScaling.h"
#include "BenchShapes.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/Engine.h"
#include "document/OperationsManager.h"
#include "operations/Cut_Pocket.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"
#include "toolpath/PathOutputHelper.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The region and its islands: columns x rows islands (8 x 5 unless given),
// squares and octagons, the region growing with the grid.
struct BenchPocketJob {
    std::vector<std::unique_ptr<Shape>> shapes;
    CNCProjectSetup setup;
    Cut_Pocket *op = nullptr;

    explicit BenchPocketJob(int method, int columns = 8, int rows = 5)
    {
        QList<Shape *> linked;
        const float width = 300.0f + 35.5f * float(columns - 8);
        const float height = 200.0f + 37.5f * float(rows - 5);
        shapes.emplace_back(BenchPolygon(
            { Point2(0, 0), Point2(width, 0), Point2(width, height), Point2(0, height) }));
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                const float cx = 25.0f + 35.5f * col;
                const float cy = 25.0f + 37.5f * row;
                QList<Point2> points;
                const int sides = (row + col) % 2 == 0 ? 4 : 8;
                for (int k = 0; k < sides; ++k) {
                    const double a = (k + 0.5) * 2.0 * M_PI / sides;
                    points.append(
                        Point2(cx + 9.0f * float(std::cos(a)), cy + 9.0f * float(std::sin(a))));
                }
                shapes.emplace_back(BenchPolygon(points));
            }
        }
        for (const auto &shape : shapes)
            linked.append(shape.get());
        op = new Cut_Pocket;
        op->tool.diameterMm = 6.0f;
        op->tool.lengthMm = 20.0f;
        op->stepOver = 2.4f;
        op->finalDepth = 3.0f;
        op->passDepth = 3.0f;
        op->spindleSpeed = 18000.0f;
        op->pocketMethod = method;
        op->outlinePass = 2;
        ENG.operations->AddOperation(op);
        ENG.operations->Link(linked, op);
    }
    ~BenchPocketJob()
    {
        ENG.operations->Reset();
        shapes.clear();
    }
};

void benchPocketRun(benchmark::State &state, int method)
{
    BenchPocketJob job(method);
    double length = 0.0;
    size_t vertices = 0;
    for (auto _ : state) {
        job.op->Uncache();
        CutBuilder builder;
        Point2 start;
        builder.Generate(ENG.operations.get(), start, job.setup, {});
        length = 0.0;
        vertices = 0;
        for (const auto &record : builder.opInfos) {
            for (Shape *shape : record->paths) {
                auto *path = static_cast<PathShape *>(shape);
                vertices += size_t(path->verts.size());
                for (const PRIM &prim : path->prims) {
                    const VERT &a = path->verts.at(prim.p0);
                    const VERT &b = path->verts.at(prim.p1);
                    if (Toolpath::HasXY(a) && Toolpath::HasXY(b))
                        length += std::hypot(double(b.vx) - a.vx, double(b.vy) - a.vy);
                }
            }
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["length_mm"] = length;
    state.counters["vertices"] = double(vertices);
}

void BM_PocketOffset40Islands(benchmark::State &state)
{
    benchPocketRun(state, CutPocketMethod_Offset);
}
BENCHMARK(BM_PocketOffset40Islands)->Unit(benchmark::kMillisecond);

void BM_PocketRaster40Islands(benchmark::State &state)
{
    benchPocketRun(state, CutPocketMethod_Raster);
}
BENCHMARK(BM_PocketRaster40Islands)->Unit(benchmark::kMillisecond);

// Offset pockets of 10, 100 and 1 000 islands in ten columns: the output
// grows with the islands, and so should the time.
void BM_PocketOffsetIslandsScaling(benchmark::State &state)
{
    const int islands = int(state.range(0));
    BenchPocketJob job(CutPocketMethod_Offset, 10, std::max(1, islands / 10));
    BenchScalingTimer timer(state, "offset pocket by islands");
    for (auto _ : state) {
        job.op->Uncache();
        CutBuilder builder;
        Point2 start;
        auto lap = timer.StartLap();
        builder.Generate(ENG.operations.get(), start, job.setup, {});
    }
}
BENCHMARK(BM_PocketOffsetIslandsScaling)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The generation progress dialog is a widget.
    return BenchMain<QApplication>(argc, argv, BenchDebugOutput::Hidden);
}
