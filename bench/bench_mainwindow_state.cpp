// The main window's action and control state for a large selection,
// offscreen: one refresh (UpdateActionsStatus and UpdateSelectionBasedControls)
// with 10 000 closed paths selected, against one pass over the same shapes
// asking each whether it is closed, the least any refresh must do, as the
// baseline of the run. The budget is one 16 ms frame.
#include "BenchMain.h"

#include "core/Globs.h"
#include "shapes/PathShape.h"
#include "ui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int ShapeCount = 10000;

std::unique_ptr<PathShape> rectangle(float x, float y)
{
    auto path = std::make_unique<PathShape>();
    path->verts.append(VERT(x, y));
    path->verts.append(VERT(x + 5, y));
    path->verts.append(VERT(x + 5, y + 5));
    path->verts.append(VERT(x, y + 5));
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

struct Rig {
    Rig()
    {
        // Its own settings folder, read before the window asks for one.
        qputenv("CZ_SETTINGSFOLDER", QFile::encodeName(folder.path()));
        QFile prefs(folder.filePath(QStringLiteral("prefs.ini")));
        if (prefs.open(QIODevice::WriteOnly))
            prefs.write("{}");
        prefs.close();
        window = std::make_unique<MainWindow>();
        window->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QList<Shape *> selected;
        for (int i = 0; i < ShapeCount; ++i) {
            shapes.push_back(rectangle(float(i % 100) * 6.0f, float(i / 100) * 6.0f));
            selected << shapes.back().get();
        }
        window->ReplaceSelection(selected);
    }
    ~Rig() { window->ReplaceSelection({}); }

    QTemporaryDir folder;
    std::vector<std::unique_ptr<PathShape>> shapes;
    std::unique_ptr<MainWindow> window;
};

Rig &rig()
{
    static Rig instance;
    return instance;
}

void BM_ActionStateTenThousandSelected(benchmark::State &state)
{
    Rig &r = rig();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        r.window->UpdateActionsStatus();
        r.window->UpdateSelectionBasedControls();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
}
BENCHMARK(BM_ActionStateTenThousandSelected)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BaselineClosedQuery(benchmark::State &state)
{
    Rig &r = rig();
    for (auto _ : state) {
        int closed = 0;
        for (const auto &shape : r.shapes)
            closed += shape->IsClosed() ? 1 : 0;
        benchmark::DoNotOptimize(closed);
    }
}
BENCHMARK(BM_BaselineClosedQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return BenchMain<QApplication>(argc, argv); }
