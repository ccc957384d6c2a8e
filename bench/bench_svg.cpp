// SVG import and export: a traced-looking document of 10^5 paths in deep
// groups (about 10 MB), imported beside rsvg-convert parsing and rendering
// the same file in the same run; and the export of N and 2N filled rings
// nested in each other, which the containment tree must not make quadratic.
//   build/bench/bench_svg
// Import should take at most the time of rsvg-convert; 2N rings at most
// 2.3 times N.

#include "BenchMain.h"

#include "core/Engine.h"
#include "core/Layer.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "io/SVGTranslator.h"
#include "operations/Cut_Pocket.h"
#include "settings/Preferences.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int BenchSvgPaths = 100000;
constexpr int BenchSvgGroupDepth = 12;
constexpr int BenchSvgPathsPerGroup = 50;

// Inkscape's shape of a traced drawing: layers of nested groups with
// transforms, each path a closed curve with style attributes.
const QString &benchSvgFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QByteArray svg;
        svg.reserve(12 << 20);
        svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- Created with Inkscape (http://www.inkscape.org/) -->\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
               "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
               "width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n";
        const char *colours[] = { "#000000", "#ff0000", "#0000ff", "#00e000" };
        int written = 0;
        int block = 0;
        while (written < BenchSvgPaths) {
            for (int d = 0; d < BenchSvgGroupDepth; ++d)
                svg += "<g transform=\"translate(" + QByteArray::number(d % 3) + ",0.5)\">\n";
            for (int i = 0; i < BenchSvgPathsPerGroup && written < BenchSvgPaths; ++i, ++written) {
                const double x = (written % 300) * 3.0;
                const double y = ((written / 300) % 300) * 3.0;
                svg += "<path style=\"fill:none;stroke:" + QByteArray(colours[written % 4])
                    + ";stroke-width:0.26\" d=\"m " + QByteArray::number(x) + ","
                    + QByteArray::number(y)
                    + " c 0.5,-0.2 1.1,-0.2 1.6,0 0.4,0.3 0.5,0.9 0.2,1.4 "
                      "-0.4,0.5 -1.1,0.6 -1.6,0.3 -0.5,-0.3 -0.6,-1 -0.2,-1.7 z\"/>\n";
            }
            for (int d = 0; d < BenchSvgGroupDepth; ++d)
                svg += "</g>\n";
            ++block;
        }
        svg += "</svg>\n";
        const QString file = dir.filePath(QStringLiteral("traced.svg"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(svg);
        return file;
    }();
    return path;
}

QByteArray benchSvgBytes()
{
    QFile file(benchSvgFile());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The world the importer and exporter read: preferences and 32 palette layers.
struct BenchSvgWorld {
    BenchSvgWorld()
    {
        ENG.prefs = &prefs;
        for (int i = 0; i < Layer::Count; ++i) {
            layers.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            layers.back()->color = QColor::fromHsv((i * 37) % 360, 255, 200);
            ENG.layers.append(layers.back().get());
        }
        ENG.project = &project;
    }
    ~BenchSvgWorld()
    {
        ENG.project = nullptr;
        ENG.layers.clear();
        ENG.prefs = nullptr;
    }
    Preferences prefs;
    Project project;
    std::vector<std::unique_ptr<Layer>> layers;
};

BenchSvgWorld &benchSvgWorld()
{
    static BenchSvgWorld world;
    return world;
}

void BM_SvgImportTraced(benchmark::State &state)
{
    benchSvgWorld();
    const QByteArray bytes = benchSvgBytes();
    for (auto _ : state) {
        SVGTranslator translator;
        std::unique_ptr<GroupShape> group(translator.Import(bytes));
        benchmark::DoNotOptimize(group.get());
    }
    state.counters["MB"] = double(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_SvgImportTraced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// rsvg-convert parsing and rendering the same file to a PNG, start-up included.
void BM_SvgRsvgConvertTraced(benchmark::State &state)
{
    const QString input = benchSvgFile();
    const QString output = input + QStringLiteral(".png");
    for (auto _ : state) {
        QProcess process;
        process.start(
            QStringLiteral("rsvg-convert"),
            { QStringLiteral("-w"), QStringLiteral("1000"), QStringLiteral("-o"), output, input });
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("rsvg-convert failed (package librsvg2-bin)");
            return;
        }
    }
}
BENCHMARK(BM_SvgRsvgConvertTraced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// N closed squares, each inside the one before, all filled.
void BM_SvgExportNestedRings(benchmark::State &state)
{
    benchSvgWorld();
    const int rings = int(state.range(0));
    Cut_Pocket *pocket = new Cut_Pocket;
    ENG.operations->AddOperation(pocket);
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;
    for (int i = 0; i < rings; ++i) {
        const float inset = float(i) * 0.01f;
        const float side = 2.0f * float(rings) * 0.01f + 1.0f - 2.0f * inset;
        auto path = std::make_unique<PathShape>();
        path->verts.append(VERT(inset, inset));
        path->verts.append(VERT(inset + side, inset));
        path->verts.append(VERT(inset + side, inset + side));
        path->verts.append(VERT(inset, inset + side));
        for (int v = 0; v < 4; ++v)
            path->prims.append(PRIM(PRIM_LINE, v, (v + 1) % 4));
        path->SetLayer(ENG.layers.at(1));
        shapes.append(path.get());
        owned.push_back(std::move(path));
    }
    ENG.operations->Link(shapes, pocket);
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        SVGTranslator translator;
        benchmark::DoNotOptimize(translator.Export(shapes, &buffer));
    }
    ENG.operations->Reset();
}
BENCHMARK(BM_SvgExportNestedRings)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain<QGuiApplication>(argc, argv, BenchDebugOutput::Hidden);
}
