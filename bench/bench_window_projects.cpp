// The main window's project paths against the readers and writers they
// wrap, measured in the same run:
//  - importing a 5 MB SVG of paths through ImportFile (file mapped, the
//    translator registry, placement, the undo step) against
//    SvgShapeReader::Read of the same bytes;
//  - SaveProject of a 10 000-shape project (thumbnail, crash-safe write)
//    against Project::WriteTo into memory alone.
//   build/bench/bench_window_projects
// Each window path should take at most 1.2 times its baseline.

#include "BenchMain.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "document/Project.h"
#include "io/SVGTranslator.h"
#include "io/SvgShapeReader.h"
#include "settings/Preferences.h"
#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Core_Prompt.h"
#include "ui/mainwindow/MainWindow.h"
#include "undo/UndoSystem.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr qsizetype BenchWindowSvgBytes = 5 << 20;
constexpr int BenchWindowShapes = 10000;

QTemporaryDir &benchWindowFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Paths as a drawing program writes them: absolute moves, lines and curves.
const QString &benchWindowSvgFile()
{
    static const QString path = [] {
        QByteArray svg;
        svg.reserve(BenchWindowSvgBytes + 4096);
        svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" "
               "viewBox=\"0 0 1000 1000\">\n";
        int i = 0;
        while (svg.size() < BenchWindowSvgBytes) {
            const double x = (i % 300) * 3.0;
            const double y = (i / 300 % 300) * 3.0;
            svg += "<path d=\"M " + QByteArray::number(x) + ' ' + QByteArray::number(y) + " L "
                + QByteArray::number(x + 2) + ' ' + QByteArray::number(y) + " C "
                + QByteArray::number(x + 2.5) + ' ' + QByteArray::number(y + 0.5) + ' '
                + QByteArray::number(x + 2.5) + ' ' + QByteArray::number(y + 1.5) + ' '
                + QByteArray::number(x + 2) + ' ' + QByteArray::number(y + 2) + " L "
                + QByteArray::number(x) + ' ' + QByteArray::number(y + 2) + " Z\"/>\n";
            ++i;
        }
        svg += "</svg>\n";
        const QString file = benchWindowFolder().filePath(QStringLiteral("drawing.svg"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(svg);
        return file;
    }();
    return path;
}

PathShape *benchWindowPath(int i)
{
    auto *path = new PathShape;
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

void benchWindowFill(Project &project)
{
    for (int i = 0; i < BenchWindowShapes - 2000; ++i)
        project.AddShape(benchWindowPath(i), false);
    for (int i = 0; i < 1500; ++i) {
        auto *e = new EllipseShape;
        e->Rx = 3.0f + float(i % 7);
        e->Ry = 2.0f;
        project.AddShape(e, false);
    }
    for (int i = 0; i < 500; ++i) {
        auto *g = new GroupShape;
        for (int k = 0; k < 3; ++k)
            g->AddShape(benchWindowPath(i * 3 + k), false);
        project.AddShape(g, false);
    }
}

// Answers nothing: the measured paths raise no box.
class BenchWindowQuiet : public Core_Message::Responder {
public:
    int Answer(const Core_Message::Box &) override { return Core_Message::EscapePressed; }
};

struct BenchWindowWorld {
    BenchWindowWorld()
    {
        qputenv("CZ_SETTINGSFOLDER", benchWindowFolder().path().toUtf8());
        ENG.prefs = &prefs;
        for (int i = 0; i < Layer::Count; ++i) {
            layers.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            ENG.layers.append(layers.back().get());
        }
        Core_Message::SetResponder(&quiet);
        window = std::make_unique<MainWindow>();
    }
    ~BenchWindowWorld()
    {
        window.reset();
        Core_Message::SetResponder(nullptr);
        ENG.layers.clear();
        ENG.prefs = nullptr;
    }
    Preferences prefs;
    std::vector<std::unique_ptr<Layer>> layers;
    BenchWindowQuiet quiet;
    std::unique_ptr<MainWindow> window;
};

void BM_WindowImportSvg(benchmark::State &state)
{
    BenchWindowWorld world;
    const QString file = benchWindowSvgFile();
    for (auto _ : state) {
        const bool ok = world.window->ImportFile(file, Point2(500, 500), true, false, ALIGN_HCENTER,
                                                 ALIGN_VCENTER);
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("the import failed");
        Globs::Undo()->Purge();
        world.window->CloseProject();
        world.window->NewProject(false);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_WindowImportSvg)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SvgShapeReaderBaseline(benchmark::State &state)
{
    QFile in(benchWindowSvgFile());
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    for (auto _ : state) {
        std::unique_ptr<GroupShape> shapes(SvgShapeReader::Read(bytes));
        benchmark::DoNotOptimize(shapes.get());
        if (!shapes)
            state.SkipWithError("the reader gave nothing");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SvgShapeReaderBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reader the registry hands SVG files to, alone: the share of the
// window path that is reading.
void BM_SvgTranslatorAlone(benchmark::State &state)
{
    BenchWindowWorld world;
    QFile in(benchWindowSvgFile());
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    for (auto _ : state) {
        SVGTranslator reader;
        std::unique_ptr<GroupShape> shapes(reader.Import(bytes));
        benchmark::DoNotOptimize(shapes.get());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SvgTranslatorAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowSaveProject(benchmark::State &state)
{
    BenchWindowWorld world;
    benchWindowFill(*ENG.project);
    ENG.project->filePath = benchWindowFolder().filePath(QStringLiteral("bench.rane"));
    for (auto _ : state) {
        ENG.project->modified = true;
        if (!world.window->SaveProject(false, false))
            state.SkipWithError("the save failed");
    }
    state.SetItemsProcessed(state.iterations() * BenchWindowShapes);
}
BENCHMARK(BM_WindowSaveProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ProjectWriteToBaseline(benchmark::State &state)
{
    BenchWindowWorld world;
    benchWindowFill(*ENG.project);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ENG.project->WriteTo(&buffer, 1, QString());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * BenchWindowShapes);
}
BENCHMARK(BM_ProjectWriteToBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain<QApplication>(argc, argv, BenchDebugOutput::Hidden);
}
