// Dock tab titles with 12 docks tabified into one bar, offscreen: one full
// refresh (steady, and after a tab switch, which moves the close button and
// rewrites the sheet) against one layout pass of the same main window as the
// baseline of the run; and the refreshes a pointer sweep across the tabs
// costs in icon mode (counter "refreshesPerSweep").
#include "BenchMain.h"

#include "core/Globs.h"
#include "ui/kit/Core_Style.h"
#include "ui/kit/DockTabTitles.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QHoverEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QTabBar>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int DockCount = 12;

bool loadFeatures(const QByteArray &features)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.vsstyle"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"Name": "Bench", "Features": {)" + features + "}}STYLEBEGIN");
    file.close();
    return Globs::Style()->loadStyleSheet(path);
}

void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A shown main window with DockCount docks tabified on the right.
struct Rig {
    explicit Rig(const QByteArray &features)
    {
        loadFeatures(features);
        window.setCentralWidget(new QLabel(QStringLiteral("Design")));
        QDockWidget *first = nullptr;
        for (int i = 0; i < DockCount; ++i) {
            auto *dock = new QDockWidget(QStringLiteral("Panel %1").arg(i), &window);
            dock->setObjectName(QStringLiteral("dock%1").arg(i));
            dock->setWidget(new QLabel(dock->windowTitle()));
            window.addDockWidget(Qt::RightDockWidgetArea, dock);
            if (first)
                window.tabifyDockWidget(first, dock);
            else
                first = dock;
        }
        window.resize(1600, 900);
        window.show();
        titles = new DockTabTitles(&window);
        settle();
        for (QTabBar *candidate :
             window.findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
            if (candidate->isVisible() && candidate->count() == DockCount)
                bar = candidate;
    }
    ~Rig() { Globs::Style()->clearStyleSheet(); }

    QMainWindow window;
    DockTabTitles *titles = nullptr;
    QTabBar *bar = nullptr;
};

void BM_MainWindowLayoutBaseline(benchmark::State &state)
{
    Rig rig(R"("TabsReplaceDockTitles": true)");
    for (auto _ : state) {
        rig.window.layout()->invalidate();
        rig.window.layout()->activate();
    }
}
BENCHMARK(BM_MainWindowLayoutBaseline)->Unit(benchmark::kMicrosecond);

void BM_RefreshSteady(benchmark::State &state)
{
    Rig rig(state.range(0) ? R"("TabsReplaceDockTitles": true, "DockTabIcons": true)"
                           : R"("TabsReplaceDockTitles": true)");
    for (auto _ : state)
        rig.titles->refresh();
    state.SetLabel(state.range(0) ? "icons" : "titles");
}
BENCHMARK(BM_RefreshSteady)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RefreshAfterTabSwitch(benchmark::State &state)
{
    Rig rig(state.range(0) ? R"("TabsReplaceDockTitles": true, "DockTabIcons": true)"
                           : R"("TabsReplaceDockTitles": true)");
    if (!rig.bar) {
        state.SkipWithError("no tab bar of 12 docks");
        return;
    }
    int index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        index = (index + 1) % DockCount;
        rig.bar->setCurrentIndex(index);
        settle(); // the refresh the switch queued, and the layout it causes
        state.ResumeTiming();
        rig.titles->refresh();
    }
    state.SetLabel(state.range(0) ? "icons" : "titles");
}
// Each switch settles untimed, so the count is fixed.
BENCHMARK(BM_RefreshAfterTabSwitch)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

// One sweep of the pointer from the bar's left end to its right end in 4 px
// steps, each followed by the event loop, as hover events arrive.
void BM_HoverSweep(benchmark::State &state)
{
    Rig rig(R"("TabsReplaceDockTitles": true, "DockTabIcons": true)");
    if (!rig.bar) {
        state.SkipWithError("no tab bar of 12 docks");
        return;
    }
    quint64 refreshes = 0;
    qint64 sweeps = 0;
    for (auto _ : state) {
        const quint64 before = rig.titles->refreshCount();
        const int y = rig.bar->height() / 2;
        for (int x = 0; x < rig.bar->width(); x += 4) {
            QHoverEvent move(QEvent::HoverMove, QPointF(x, y), QPointF(x - 4, y));
            QApplication::sendEvent(rig.bar, &move);
            QCoreApplication::processEvents();
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(rig.bar, &leave);
        settle();
        refreshes += rig.titles->refreshCount() - before;
        ++sweeps;
    }
    state.counters["refreshesPerSweep"] = double(refreshes) / double(std::max<qint64>(sweeps, 1));
    state.counters["tabs"] = DockCount;
}
BENCHMARK(BM_HoverSweep)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return BenchMain<QApplication>(argc, argv); }
