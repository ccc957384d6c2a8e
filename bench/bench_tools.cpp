// The tool library file: loading a library of 2 000 tools with its indexes
// and saving it, each beside QJsonDocument parsing and writing the same file
// in the same run.
//   build/bench/bench_tools --benchmark_filter=Library
// Loading and saving should stay within twice the bare JSON figures.

#include "BenchMain.h"

#include "cnc/tools/cncToolLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv) { return BenchMain<QCoreApplication>(argc, argv); }
