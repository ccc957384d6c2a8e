// Operations-manager lookups at realistic sizes: a page of 50 000 shapes
// (nested artwork, an imported drawing) and 30 operations, each shape linked
// to one or two operations, two operations taking shapes by layer.
//   build/bench/bench_shapes --benchmark_filter=GetCut

#include "BenchShapes.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int BenchShapeCount = 50000;
constexpr int BenchOperationCount = 30;

// The document: one page group holding groups of 100 shapes, the shapes
// spread over 8 layers, 30 operations linked through the global manager.
struct BenchDocument {
    BenchDocument()
    {
        OperationsManager *manager = Globs::Operations();
        manager->Reset();
        for (int i = 0; i < 8; ++i)
            layers.push_back(std::make_unique<Layer>(i));
        for (int i = 0; i < BenchOperationCount; ++i) {
            auto *op = new CutSetting();
            op->name = QString::number(i);
            op->doOutput = i % 3 != 0;
            if (i >= BenchOperationCount - 2) {
                op->doAutoUseLayer = true;
                op->autoUseLayer = uint8_t(i % 8);
            }
            manager->AddOperation(op);
            ops.append(op);
        }
        page = std::make_unique<GroupShape>();
        GroupShape *block = nullptr;
        for (int i = 0; i < BenchShapeCount; ++i) {
            if (i % 100 == 0) {
                block = new GroupShape();
                page->AddShape(block, false);
            }
            PathShape *shape = BenchRect(float(i % 250) * 2.0f, float(i / 250) * 2.0f, 1.0f, 1.0f);
            shape->SetLayer(layers[size_t(i % 8)].get());
            block->AddShape(shape, false);
            shapes.append(shape);
            manager->Link(shape, ops.at(i % (BenchOperationCount - 2)));
            if (i % 2 == 0)
                manager->Link(shape, ops.at((i * 7 + 3) % (BenchOperationCount - 2)));
        }
    }
    ~BenchDocument()
    {
        page.reset();
        Globs::Operations()->Reset();
    }

    std::vector<std::unique_ptr<Layer>> layers;
    QList<CutSetting *> ops;
    QList<Shape *> shapes;
    std::unique_ptr<GroupShape> page;
};

void BM_GetCutAllShapes(benchmark::State &state)
{
    BenchDocument document;
    for (auto _ : state) {
        for (Shape *shape : std::as_const(document.shapes))
            benchmark::DoNotOptimize(shape->GetCut());
    }
    state.SetItemsProcessed(state.iterations() * document.shapes.size());
}
BENCHMARK(BM_GetCutAllShapes)->Unit(benchmark::kMillisecond);

void BM_GetOperationsForShapeAllShapes(benchmark::State &state)
{
    BenchDocument document;
    OperationsManager *manager = Globs::Operations();
    for (auto _ : state) {
        for (Shape *shape : std::as_const(document.shapes))
            benchmark::DoNotOptimize(manager->GetOperationsForShape(shape, true));
    }
    state.SetItemsProcessed(state.iterations() * document.shapes.size());
}
BENCHMARK(BM_GetOperationsForShapeAllShapes)->Unit(benchmark::kMillisecond);

void BM_GetShapesForEveryOperation(benchmark::State &state)
{
    BenchDocument document;
    OperationsManager *manager = Globs::Operations();
    for (auto _ : state) {
        for (CutSetting *op : std::as_const(document.ops))
            benchmark::DoNotOptimize(manager->GetShapesForOperation(op));
    }
    state.SetItemsProcessed(state.iterations() * document.ops.size());
}
BENCHMARK(BM_GetShapesForEveryOperation)->Unit(benchmark::kMillisecond);

// Linking the whole page (every shape) to one operation, then unlinking it.
void BM_LinkAndUnlinkPage(benchmark::State &state)
{
    BenchDocument document;
    OperationsManager *manager = Globs::Operations();
    CutSetting *op = document.ops.last();
    for (auto _ : state) {
        manager->Link(document.page.get(), op);
        manager->Unlink(op, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * document.shapes.size());
}
BENCHMARK(BM_LinkAndUnlinkPage)->Unit(benchmark::kMillisecond);

// Unlinking one operation shape by shape, as undoing a multi-shape link does.
void BM_UnlinkShapeByShape(benchmark::State &state)
{
    BenchDocument document;
    OperationsManager *manager = Globs::Operations();
    CutSetting *op = document.ops.last();
    for (auto _ : state) {
        state.PauseTiming();
        manager->Link(document.shapes, op);
        state.ResumeTiming();
        for (Shape *shape : std::as_const(document.shapes))
            manager->Unlink(op, shape);
    }
    state.SetItemsProcessed(state.iterations() * document.shapes.size());
}
BENCHMARK(BM_UnlinkShapeByShape)->Unit(benchmark::kMillisecond);

// Moving the page: every shape below is marked changed, and every dirty mark
// asks the manager for the shape's operation.
void BM_TransformPage(benchmark::State &state)
{
    BenchDocument document;
    float x = 0.0f;
    for (auto _ : state) {
        x += 1.0f;
        document.page->SetXForm(Matrix2(Point2(x, 0.0f)));
    }
    state.SetItemsProcessed(state.iterations() * document.shapes.size());
}
BENCHMARK(BM_TransformPage)->Unit(benchmark::kMillisecond);

// Closing the document: every shape's destructor drops its links.
void BM_DestroyPage(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BenchDocument>();
        state.ResumeTiming();
        document->page.reset();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BenchShapeCount);
}
BENCHMARK(BM_DestroyPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
