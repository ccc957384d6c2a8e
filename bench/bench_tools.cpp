// The tool library file: loading a library of 2 000 tools with its indexes
// and saving it, each beside QJsonDocument parsing and writing the same file
// in the same run.
//   build/bench/bench_tools --benchmark_filter=Library
// Loading and saving should stay within twice the bare JSON figures.
//
// The flute diagram of an end mill, a ball mill and a V-bit on an 800 x 600
// canvas at device pixel ratio 2, built whole (layout, geometry, both shading
// images on the pool), beside the brute-force reference of the same two
// images on one thread; and its painting, apart.
//   build/bench/bench_tools --benchmark_filter=Flute
// A diagram should build in 50 ms or less, at least 5 times faster than the
// reference.

#include "BenchMain.h"

#include "cnc/tools/FluteGradient.h"
#include "cnc/tools/cncFluteDraw.h"
#include "cnc/tools/cncToolLibrary.h"
#include "core/Engine.h"
#include "document/Project.h"

#include <QGuiApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int BenchToolCategories = 20;
constexpr int BenchToolsPerCategory = 100;

// A library file of 2 000 varied tools in a temporary folder, made once.
const QString &benchToolsFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        cncToolLibrary library;
        for (int c = 0; c < BenchToolCategories; ++c) {
            const QString category = QStringLiteral("Material %1").arg(c);
            library.AddCategory(category);
            for (int t = 0; t < BenchToolsPerCategory; ++t) {
                cncToolDef tool;
                tool.type = cncToolDef::TYPE(t % 9);
                tool.name = QStringLiteral("Tool %1-%2").arg(c).arg(t);
                tool.diameterMm = 0.5f + float(t % 40) * 0.3175f;
                tool.lengthMm = 5.0f + float(t % 13);
                tool.includedAngleDegrees = tool.type == cncToolDef::VBit ? 60.0f : 0.0f;
                tool.feedRateMmPerSec = 10.0f + float(c) / 3.0f;
                tool.spindleSpeedRpm = 18000;
                tool.notes = QStringLiteral("Bench tool for material %1").arg(c);
                tool.guid.clear();
                library.AddTool(category, tool);
            }
        }
        library.setLibraryPath(dir.filePath(QStringLiteral("bench.tools")));
        library.Save();
        return library.libraryPath();
    }();
    return path;
}

QByteArray benchToolsBytes()
{
    QFile file(benchToolsFile());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_LibraryLoadWithIndexes(benchmark::State &state)
{
    const QString path = benchToolsFile();
    for (auto _ : state) {
        cncToolLibrary library;
        benchmark::DoNotOptimize(library.LoadFrom(path));
    }
    state.counters["tools"] = BenchToolCategories * BenchToolsPerCategory;
}
BENCHMARK(BM_LibraryLoadWithIndexes)->Unit(benchmark::kMillisecond);

void BM_LibraryJsonParseOnly(benchmark::State &state)
{
    const QString path = benchToolsFile();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        benchmark::DoNotOptimize(document.object().size());
    }
}
BENCHMARK(BM_LibraryJsonParseOnly)->Unit(benchmark::kMillisecond);

void BM_LibrarySave(benchmark::State &state)
{
    cncToolLibrary library;
    library.LoadFrom(benchToolsFile());
    library.setLibraryPath(benchToolsFile() + QStringLiteral(".saved"));
    for (auto _ : state)
        benchmark::DoNotOptimize(library.Save());
}
BENCHMARK(BM_LibrarySave)->Unit(benchmark::kMillisecond);

void BM_LibraryJsonWriteOnly(benchmark::State &state)
{
    const QJsonDocument document = QJsonDocument::fromJson(benchToolsBytes());
    const QString path = benchToolsFile() + QStringLiteral(".json");
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(document.toJson(QJsonDocument::Indented));
        benchmark::DoNotOptimize(file.commit());
    }
}
BENCHMARK(BM_LibraryJsonWriteOnly)->Unit(benchmark::kMillisecond);

// The three tools of the diagram, their height tables built as an
// operation's tool has them.
cncToolDef fluteTool(int which)
{
    cncToolDef tool;
    tool.lengthMm = 20.0f;
    tool.diameterMm = 6.0f;
    switch (which) {
    case 0:
        tool.type = cncToolDef::EndMill;
        break;
    case 1:
        tool.type = cncToolDef::BallMill;
        break;
    default:
        tool.type = cncToolDef::VBit;
        tool.diameterMm = 12.7f;
        tool.includedAngleDegrees = 60.0f;
        tool.lengthMm = 11.0f;
        break;
    }
    tool.BuildHeightLUT(12.0f);
    return tool;
}

const char *fluteToolName(int which)
{
    static const char *names[] = { "end", "ball", "vbit" };
    return names[std::clamp(which, 0, 2)];
}

// A project whose stock is 12 mm thick, open for the whole run.
void openBenchProject()
{
    static Project project;
    project.cncSetup.maxDepth = 12.0f;
    ENG.project = &project;
}

Cut_Flute::FLUTE benchRamp(int shape, int lengthType, float value)
{
    Cut_Flute::FLUTE ramp;
    ramp.shape = shape;
    ramp.lengthType = lengthType;
    ramp.percent = value;
    ramp.length = value;
    return ramp;
}

void BM_FluteDiagram(benchmark::State &state)
{
    openBenchProject();
    const cncToolDef tool = fluteTool(int(state.range(0)));
    state.SetLabel(fluteToolName(int(state.range(0))));
    for (auto _ : state) {
        cncFluteDraw draw(tool, 3.0f, 0.0f, benchRamp(3, 0, 20.0f), benchRamp(1, 1, 10.0f),
                          QSize(800, 600), 2.0, 10.0f, 4.0f);
        benchmark::DoNotOptimize(draw.fluteLength());
    }
}
BENCHMARK(BM_FluteDiagram)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_FluteDiagramPaint(benchmark::State &state)
{
    openBenchProject();
    const cncToolDef tool = fluteTool(int(state.range(0)));
    state.SetLabel(fluteToolName(int(state.range(0))));
    cncFluteDraw draw(tool, 3.0f, 0.0f, benchRamp(3, 0, 20.0f), benchRamp(1, 1, 10.0f),
                      QSize(800, 600), 2.0, 10.0f, 4.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(draw.draw());
}
BENCHMARK(BM_FluteDiagramPaint)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FluteReferenceKernels(benchmark::State &state)
{
    openBenchProject();
    const cncToolDef tool = fluteTool(int(state.range(0)));
    state.SetLabel(fluteToolName(int(state.range(0))));
    const cncFluteDraw draw(tool, 3.0f, 0.0f, benchRamp(3, 0, 20.0f), benchRamp(1, 1, 10.0f),
                            QSize(800, 600), 2.0, 10.0f, 4.0f);
    const FluteGradient::Sampling top = draw.topSampling();
    const FluteGradient::Sampling side = draw.sideSampling();
    state.counters["columns"] = top.count();
    state.counters["rows"] = draw.topInputs(top).rows + draw.sideInputs(side).rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FluteGradient::ReferenceTopGradient(draw.topInputs(top)));
        benchmark::DoNotOptimize(FluteGradient::ReferenceSideGradient(draw.sideInputs(side)));
    }
}
BENCHMARK(BM_FluteReferenceKernels)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) { return BenchMain<QGuiApplication>(argc, argv); }
