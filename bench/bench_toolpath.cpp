// Toolpath generation of whole jobs: 500 drilled holes, 200 dog-bone slots
// and a sheet of 200 profiled parts with four tabs each (offset, ordered and
// cut), each computed afresh and then served from the operation cache; the
// sheet again with its tabs on the corners, and the crossing count of flat
// paths; cut ordering alone at growing sizes.
//   build/bench/bench_toolpath --benchmark_filter=Drill

#include "BenchMain.h"
#include "BenchScaling.h"
#include "BenchShapes.h"
#include "BenchToolpath.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/Engine.h"
#include "document/OperationsManager.h"
#include "operations/Cut_Drill.h"
#include "operations/Cut_Profile.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"
#include "toolpath/CutOptimizer.h"
#include "toolpath/DepGraph.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// One operation over `count` shapes laid on a grid; torn down with the job.
struct BenchToolpathJob {
    std::vector<std::unique_ptr<Shape>> shapes;
    CNCProjectSetup setup;

    template<class K> K *build(int count, float w, float h, float pitchX, float pitchY)
    {
        QList<Shape *> linked;
        for (int i = 0; i < count; ++i) {
            shapes.emplace_back(BenchRect(float(i % 25) * pitchX, float(i / 25) * pitchY, w, h));
            linked.append(shapes.back().get());
        }
        auto *op = new K;
        op->tool.diameterMm = 3.0f;
        op->tool.lengthMm = 20.0f;
        op->finalDepth = 6.0f;
        op->passDepth = 2.0f;
        op->spindleSpeed = 10000.0f;
        ENG.operations->AddOperation(op);
        ENG.operations->Link(linked, op);
        return op;
    }
    ~BenchToolpathJob()
    {
        ENG.operations->Reset();
        shapes.clear();
    }
};

// Argument 1: the runs after the first are served from the cache.
BenchCache benchToolpathCache(const benchmark::State &state)
{
    return state.range(0) != 0 ? BenchCache::Reuse : BenchCache::Recompute;
}

void BM_ToolpathDrill500(benchmark::State &state)
{
    BenchToolpathJob job;
    auto *op = job.build<Cut_Drill>(500, 2.0f, 2.0f, 10.0f, 10.0f);
    op->drillEntryType = Cut_Drill::Peck;
    BenchGenerate(state, job.setup, op, benchToolpathCache(state));
}
BENCHMARK(BM_ToolpathDrill500)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ToolpathDogbone200(benchmark::State &state)
{
    BenchToolpathJob job;
    auto *op = job.build<Cut_DogBoneSlot>(200, 40.0f, 12.0f, 50.0f, 20.0f);
    op->stepOver = 1.0f;
    BenchGenerate(state, job.setup, op, benchToolpathCache(state));
}
BENCHMARK(BM_ToolpathDogbone200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Parts of 60 x 40 (200 unless given) with a tab at each given offset from a
// part's corner.
Cut_Profile *benchToolpathTabbedSheet(BenchToolpathJob &job, int side,
                                      const QList<Point2> &tabOffsets, int count = 200)
{
    auto *op = job.build<Cut_Profile>(count, 60.0f, 40.0f, 80.0f, 60.0f);
    op->whichSide = side;
    op->cutEntryType = 1;
    op->Tabs.enabled = true;
    op->Tabs.tabType = CNCTabs::PartialRetract;
    op->Tabs.thickness = 2.0f;
    for (const auto &shape : job.shapes) {
        const Point2 corner = shape->GetBounds()->GetMin();
        QList<Point2> tabs;
        for (const Point2 &offset : tabOffsets)
            tabs.append(corner + offset);
        shape->SetTabs(tabs, true);
        shape->SetTabsClean();
    }
    return op;
}

void BM_ToolpathProfileSheet200(benchmark::State &state)
{
    BenchToolpathJob job;
    auto *op = benchToolpathTabbedSheet(
        job, CutSide_Outside, { Point2(30, 0), Point2(60, 20), Point2(30, 40), Point2(0, 20) });
    BenchGenerate(state, job.setup, op, benchToolpathCache(state));
}
BENCHMARK(BM_ToolpathProfileSheet200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same sheet cut inside with a tab on every corner: each tab lands off
// the offset distance and goes through the check of the corner it sits in.
void BM_ToolpathProfileSheet200CornerTabs(benchmark::State &state)
{
    BenchToolpathJob job;
    auto *op = benchToolpathTabbedSheet(
        job, CutSide_Inside, { Point2(0, 0), Point2(60, 0), Point2(60, 40), Point2(0, 40) });
    BenchGenerate(state, job.setup, op, BenchCache::Recompute);
}
BENCHMARK(BM_ToolpathProfileSheet200CornerTabs)->Unit(benchmark::kMillisecond);

// The tabbed sheets at 200, 2 000 and 20 000 parts: the time should grow
// with the parts, as every tab looks only at the paths near it.
void BM_ToolpathProfileSheetScaling(benchmark::State &state)
{
    BenchToolpathJob job;
    auto *op = benchToolpathTabbedSheet(
        job, CutSide_Outside, { Point2(30, 0), Point2(60, 20), Point2(30, 40), Point2(0, 20) },
        int(state.range(0)));
    BenchScalingTimer timer(state, "profile sheet, tabs on sides");
    for (auto _ : state) {
        op->Uncache();
        CutBuilder builder;
        Point2 start;
        auto lap = timer.StartLap();
        builder.Generate(ENG.operations.get(), start, job.setup, {});
    }
}
BENCHMARK(BM_ToolpathProfileSheetScaling)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_ToolpathProfileSheetCornerTabsScaling(benchmark::State &state)
{
    BenchToolpathJob job;
    auto *op = benchToolpathTabbedSheet(
        job, CutSide_Inside, { Point2(0, 0), Point2(60, 0), Point2(60, 40), Point2(0, 40) },
        int(state.range(0)));
    BenchScalingTimer timer(state, "profile sheet, tabs on corners");
    for (auto _ : state) {
        op->Uncache();
        CutBuilder builder;
        Point2 start;
        auto lap = timer.StartLap();
        builder.Generate(ENG.operations.get(), start, job.setup, {});
    }
}
BENCHMARK(BM_ToolpathProfileSheetCornerTabsScaling)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Crossings among 400 flat 64-gons, each overlapping its right neighbour.
void BM_ToolpathCountIntersections(benchmark::State &state)
{
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> flat;
    for (int i = 0; i < 400; ++i) {
        auto path = std::make_unique<PathShape>();
        const float cx = float(i % 20) * 15.0f;
        const float cy = float(i / 20) * 25.0f;
        for (int k = 0; k < 64; ++k) {
            const double a = 2.0 * M_PI * k / 64.0;
            path->verts.append(
                VERT(cx + 10.0f * float(std::cos(a)), cy + 10.0f * float(std::sin(a))));
            path->prims.append(PRIM(PRIM_LINE, k, (k + 1) % 64));
        }
        path->SetFlags(ShapeFlag::flattened);
        flat.append(path.get());
        owned.push_back(std::move(path));
    }
    int count = 0;
    for (auto _ : state) {
        count = CutBuilder::CountIntersections(flat);
        benchmark::DoNotOptimize(count);
    }
    state.counters["crossings"] = double(count);
}
BENCHMARK(BM_ToolpathCountIntersections)->Unit(benchmark::kMillisecond);

// Cut ordering alone, parts with a hole each on a square sheet, ordered
// inner first with short travel as the profile family does: through the
// nearest-first index (Arg 1) and by scoring every path at every step (Arg 0,
// the reference, left out at 100 000 paths where it takes minutes).
void benchCutOrder(benchmark::State &state, bool index, const char *family)
{
    const int parts = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(parts))));
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;
    auto rect = [&](float x, float y, float w, float h) {
        auto path = std::make_unique<PathShape>();
        for (const VERT &vert : { VERT(x, y), VERT(x + w, y), VERT(x + w, y + h), VERT(x, y + h) })
            path->verts.append(vert);
        for (int k = 0; k < 4; ++k)
            path->prims.append(PRIM(PRIM_LINE, k, (k + 1) % 4));
        shapes.append(path.get());
        owned.push_back(std::move(path));
    };
    for (int i = 0; i < parts; ++i) {
        const float x = float(i % side) * 30.0f;
        const float y = float(i / side) * 25.0f;
        rect(x, y, 20, 15);
        rect(x + 5, y + 5, 6, 4);
    }
    BenchScalingTimer timer(state, family);
    for (auto _ : state) {
        QList<Shape *> ordered = shapes;
        DepGraph graph;
        auto lap = timer.StartLap();
        CutBuilder::OrderShapes(ordered, graph, Point2(0, 0),
                                CutOptimizer::InnerFirst | CutOptimizer::ShortTravel
                                    | CutOptimizer::AllowReverse,
                                true, index);
        benchmark::DoNotOptimize(ordered.data());
    }
}

void BM_CutOrderIndexedScaling(benchmark::State &state)
{
    benchCutOrder(state, true, "cut order, nearest-first index");
}
BENCHMARK(BM_CutOrderIndexedScaling)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_CutOrderScanScaling(benchmark::State &state)
{
    benchCutOrder(state, false, "cut order, full scan");
}
BENCHMARK(BM_CutOrderScanScaling)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The generation progress dialog is a widget.
    return BenchMain<QApplication>(argc, argv, BenchDebugOutput::Hidden);
}
