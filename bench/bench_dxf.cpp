// DXF import against ezdxf reading the same file in the same run, and the
// path joiner at N and 2N open paths.
//   build/bench/bench_dxf
// The file (about 20 MB) is written by ezdxf (python3-ezdxf): 10^5
// LWPOLYLINE, 10^5 LINE in chains that the import joins, nested INSERTs and
// 10^4 SPLINE. Import should take at most 1.5 times ezdxf.readfile; joining
// 2N paths at most 2.3 times N.

#include "BenchMain.h"

#include "core/Engine.h"
#include "core/Layer.h"
#include "document/Project.h"
#include "io/DXFTranslator.h"
#include "settings/Preferences.h"
#include "shapeops/JoinShapes.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

const char *const BenchDxfWriter = R"(
import math, sys
import ezdxf
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
leaf = doc.blocks.new("LEAF")
leaf.add_lwpolyline([(0, 0), (2, 0), (2, 1), (0, 1)], close=True)
leaf.add_circle((1, 0.5), 0.3)
mid = doc.blocks.new("MID")
for i in range(5):
    mid.add_blockref("LEAF", (i * 3, 0), dxfattribs={"rotation": 10 * i})
top = doc.blocks.new("TOP")
for i in range(4):
    top.add_blockref("MID", (0, i * 4), dxfattribs={"xscale": 0.5 + i * 0.1, "yscale": 0.5 + i * 0.1})
for i in range(100000):
    x = (i % 300) * 5.0
    y = (i // 300) * 5.0
    msp.add_lwpolyline([(x, y, 0, 0, 0.2), (x + 2, y, 0, 0, 0), (x + 2, y + 2, 0, 0, 0), (x, y + 2)],
                       format="xyseb", close=(i % 2 == 0), dxfattribs={"color": 1 + i % 7})
for i in range(100000):
    # chains of ten lines; each chain closes
    chain, k = divmod(i, 10)
    cx = 2000 + (chain % 100) * 10.0
    cy = (chain // 100) * 10.0
    a0 = 2 * math.pi * k / 10
    a1 = 2 * math.pi * (k + 1) / 10
    msp.add_line((cx + 3 * math.cos(a0), cy + 3 * math.sin(a0)), (cx + 3 * math.cos(a1), cy + 3 * math.sin(a1)))
for i in range(100):
    msp.add_blockref("TOP", (-500 - (i % 10) * 40, (i // 10) * 40))
for i in range(10000):
    x = 4000 + (i % 100) * 10.0
    y = (i // 100) * 10.0
    msp.add_open_spline([(x, y), (x + 2, y + 4), (x + 4, y - 2), (x + 6, y + 3), (x + 8, y)], degree=3)
doc.saveas(sys.argv[1])
)";

const QString &benchDxfFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.dxf"));
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
                      { QStringLiteral("-c"), QString::fromLatin1(BenchDxfWriter), file });
        process.waitForFinished(1800000);
        if (process.exitCode() != 0)
            qFatal("ezdxf could not write the drawing (package python3-ezdxf): %s",
                   process.readAllStandardError().constData());
        return file;
    }();
    return path;
}

struct BenchDxfWorld {
    BenchDxfWorld()
    {
        ENG.prefs = &prefs;
        for (int i = 0; i < Layer::Count; ++i) {
            layers.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            layers.back()->color = QColor::fromHsv((i * 37) % 360, 255, 200);
            ENG.layers.append(layers.back().get());
        }
        ENG.project = &project;
    }
    ~BenchDxfWorld()
    {
        ENG.project = nullptr;
        ENG.layers.clear();
        ENG.prefs = nullptr;
    }
    Preferences prefs;
    Project project;
    std::vector<std::unique_ptr<Layer>> layers;
};

BenchDxfWorld &benchDxfWorld()
{
    static BenchDxfWorld world;
    return world;
}

void BM_DxfImport(benchmark::State &state)
{
    benchDxfWorld();
    QFile file(benchDxfFile());
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    qsizetype shapes = 0;
    for (auto _ : state) {
        DXFTranslator translator;
        std::unique_ptr<GroupShape> group(translator.Import(bytes));
        if (!group) {
            state.SkipWithError("the import gave nothing");
            return;
        }
        shapes = group->GetChildCount();
    }
    state.counters["MB"] = double(bytes.size()) / (1 << 20);
    state.counters["shapes"] = double(shapes);
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ezdxf.readfile on the same file, interpreter start-up excluded.
void BM_EzdxfReadfile(benchmark::State &state)
{
    const QString input = benchDxfFile();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/usr/bin/python3"),
                      { QStringLiteral("-c"),
                        QStringLiteral("import sys, time, ezdxf\n"
                                       "t = time.perf_counter()\n"
                                       "ezdxf.readfile(sys.argv[1])\n"
                                       "print(time.perf_counter() - t)"),
                        input });
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("ezdxf failed (package python3-ezdxf)");
            return;
        }
        state.SetIterationTime(process.readAllStandardOutput().trimmed().toDouble());
    }
}
BENCHMARK(BM_EzdxfReadfile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// N open two-point paths in chains of ten, shuffled so neighbours are far
// apart in the list.
void BM_JoinOpenPaths(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<PathShape>> owned;
        QList<PathShape *> paths;
        for (int i = 0; i < count; ++i) {
            const int chain = i / 10, k = i % 10;
            const float x = float(chain % 500) * 20.0f + float(k);
            const float y = float(chain / 500) * 20.0f;
            auto path = std::make_unique<PathShape>();
            path->verts.append(VERT(x, y));
            path->verts.append(VERT(x + 1.0f, y));
            path->prims.append(PRIM(PRIM_LINE, 0, 1));
            paths.append(path.get());
            owned.push_back(std::move(path));
        }
        for (int i = 0; i < count; ++i)
            paths.swapItemsAt(i, int((quint64(i) * 2654435761u) % quint64(count)));
        // Only the joiner is timed: making and freeing the paths is not its work.
        JoinShapes joiner;
        joiner.SetTolerance(0.01f);
        joiner.SetShapes(paths);
        const auto start = std::chrono::steady_clock::now();
        joiner.Execute();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const QSet<PathShape *> inputs(paths.cbegin(), paths.cend());
        for (PathShape *path : joiner.Results())
            if (!inputs.contains(path))
                delete path;
    }
}
BENCHMARK(BM_JoinOpenPaths)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain<QGuiApplication>(argc, argv, BenchDebugOutput::Hidden);
}
