// The operation editor: opening each kind's dialog offscreen, against
// opening an empty dialog in the same run; and a burst of 20 resizes of the
// flute page at 800 × 600 and pixel ratio 2, which must redraw its preview
// once, against one preview drawing.

#include "BenchMain.h"

#include "cnc/ui/CNCOpWidget_Flute.h"
#include "cnc/ui/CNCOperationDialog.h"
#include "cnc/ui/FlutingPatternWidget.h"
#include "core/Engine.h"
#include "document/Project.h"
#include "operations/Cut_Kinds.h"

#include <QApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

struct ImageOperation : Cut_Cnc {
    CutType GetCutType() const override { return Image; }
};

std::unique_ptr<CutSetting> makeOp(int kind)
{
    if (kind == CutSetting::Image)
        return std::make_unique<ImageOperation>();
    std::unique_ptr<CutSetting> op(CutSetting::fromType(CutSetting::TypeToText(kind)));
    op->tool.Guid();
    op->tool.diameterMm = 6.0f;
    return op;
}

void BM_EmptyDialogBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        CNCOperationDialog dialog;
        dialog.Init(nullptr);
        benchmark::DoNotOptimize(dialog.windowTitle());
    }
}
BENCHMARK(BM_EmptyDialogBaseline)->Unit(benchmark::kMillisecond);

void BM_OpenEditor(benchmark::State &state)
{
    Project project;
    project.cncSetup.maxDepth = 20.0f;
    ENG.project = &project;
    const int kind = int(state.range(0));
    std::unique_ptr<CutSetting> op = makeOp(kind);
    for (auto _ : state) {
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.page());
    }
    state.SetLabel(CutSetting::TypeToText(kind).toStdString());
    ENG.project = nullptr;
}
BENCHMARK(BM_OpenEditor)->DenseRange(0, 20)->Unit(benchmark::kMillisecond);

void BM_FluteResizeBurst(benchmark::State &state)
{
    Project project;
    project.cncSetup.maxDepth = 20.0f;
    ENG.project = &project;
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Flute);
    static_cast<Cut_Cnc *>(op.get())->finalDepth = 3.0f;
    int draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CNCOperationDialog>();
        dialog->Init(op.get());
        dialog->resize(800, 600);
        dialog->show();
        auto *page = qobject_cast<CNCOpWidget_Flute *>(dialog->page());
        QElapsedTimer settle;
        settle.start();
        while (page->refreshPending() && settle.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const int before = page->pattern->previewDrawCount();
        state.ResumeTiming();
        for (int i = 0; i < 20; ++i)
            page->resize(800 - i, 600);
        // The burst's one refresh runs from the event loop.
        while (page->refreshPending())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        draws += page->pattern->previewDrawCount() - before;
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["redraws per burst"] = double(draws) / double(state.iterations());
    ENG.project = nullptr;
}
BENCHMARK(BM_FluteResizeBurst)->Unit(benchmark::kMillisecond)->Iterations(5);

// One preview drawing of the flute page's size, the figure a burst should cost once.
void BM_FlutePreviewDraw(benchmark::State &state)
{
    FlutingPatternWidget pattern;
    pattern.Configure();
    pattern.resize(800, 600);
    cncToolDef tool;
    tool.diameterMm = 6.0f;
    tool.lengthMm = 20.0f;
    tool.BuildHeightLUT(20.0f);
    float depth = 3.0f;
    for (auto _ : state) {
        depth = depth == 3.0f ? 3.5f : 3.0f; // new inputs each time: a real drawing
        pattern.refreshPreview(tool, depth);
    }
}
BENCHMARK(BM_FlutePreviewDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain<QApplication>(argc, argv, BenchDebugOutput::Hidden);
}
