// V-carving a 40-character line of serif text (DejaVu Serif) set 100 mm wide
// with a 60° V-bit: nested areas, one medial axis per letter area, depth
// passes and the finishing walk, computed afresh each time.
//   build/bench/bench_vcarve

#include "BenchMain.h"
#include "BenchToolpath.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/Engine.h"
#include "document/OperationsManager.h"
#include "operations/Cut_VCarve.h"
#include "shapes/PathShape.h"
#include "shapes/TextShape.h"
#include "toolpath/CutBuilder.h"

#include <QApplication>
#include <QFontDatabase>

#include <benchmark/benchmark.h>

namespace {

constexpr float BenchVCarveWidthMm = 100.0f;

void BM_VCarveSerifText40(benchmark::State &state)
{
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        state.SkipWithError("DejaVuSerif.ttf is not installed (fonts-dejavu-core)");
        return;
    }
    const QString line = QStringLiteral("Sphinx of black quartz, judge my vow now");
    TextShape text;
    text.font = CZFont::FromFamily(families.first());
    text.height = 10.0f;
    text.SetString(line);
    const float width = text.GetBounds()->w;
    text.height *= BenchVCarveWidthMm / width;
    text.SetString(line);

    auto *op = new Cut_VCarve;
    op->tool.type = cncToolDef::VBit;
    op->tool.includedAngleDegrees = 60.0f;
    op->tool.diameterMm = 6.0f;
    op->tool.RecomputeToolLength();
    op->passDepth = 1.0f;
    op->spindleSpeed = 18000.0f;
    ENG.operations->AddOperation(op);
    ENG.operations->Link({ &text }, op);
    CNCProjectSetup setup;

    BenchGenerate(state, setup, op, BenchCache::Recompute);
    state.counters["prims"] = double(text.GetPath()->prims.size());
    ENG.operations->Reset();
}
BENCHMARK(BM_VCarveSerifText40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The generation progress dialog is a widget.
    return BenchMain<QApplication>(argc, argv, BenchDebugOutput::Hidden);
}
