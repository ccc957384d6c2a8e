// What status reports cost the GUI thread with the Move dock shown, against
// what the protocol's own parsing of them costs, in the same run:
//   build/bench/bench_move_dock
// Parse: the stream thread's parsing of 10 000 GRBL status lines.
// Dock: the GUI thread's share of the same reports: each applied to the
// tool state through the protocol, and the dock's position refresh on its
// timer (one tick per 50 reports: a controller polled every 5 ms fills a
// 250 ms tick with 50 reports). The target is Dock <= 2 x Parse.

#include "BenchMain.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/Protocol_GCode_Thread_Grbl.h"
#include "ui/control/CNCControlDock.h"
#include "ui/control/CNCControlWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

constexpr int Reports = 10000;
constexpr int ReportsPerTick = 50;

QList<QByteArray> statusLines()
{
    QList<QByteArray> lines;
    lines.reserve(Reports);
    for (int i = 0; i < Reports; ++i)
        lines << "<Run|MPos:" + QByteArray::number(10 + (i % 300) * 0.01, 'f', 3) + ","
                + QByteArray::number(20 + (i % 200) * 0.01, 'f', 3)
                + ",-5.000|FS:1200,0|WCO:2.000,2.000,0.000>";
    return lines;
}

void Parse(benchmark::State &state)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    Protocol_GCode_Thread_Grbl thread(&protocol);
    const QList<QByteArray> lines = statusLines();
    for (auto _ : state) {
        for (const QByteArray &line : lines) {
            QByteArray copy = line;
            thread.ParseStatus(copy);
        }
        benchmark::DoNotOptimize(thread.LatestStatus());
    }
    state.SetItemsProcessed(state.iterations() * Reports);
}
BENCHMARK(Parse)->Unit(benchmark::kMillisecond);

void Dock(benchmark::State &state)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    // A thread that is never started, marked connected so the dock shows
    // what the protocol applies; the protocol owns it.
    auto *thread = new Protocol_GCode_Thread_Grbl(&protocol);
    protocol.streamThread = thread;
    thread->connected = true;
    ENG.protocol = &protocol;
    // The reports as the thread hands them over.
    QList<MachineStatusReport> reports;
    reports.reserve(Reports);
    for (QByteArray line : statusLines()) {
        thread->ParseStatus(line);
        reports << thread->LatestStatus();
    }
    CNCControlDock dock;
    CNCControlWidget *panel = dock.widget();
    dock.show();
    quint64 sequence = 0;
    for (auto _ : state) {
        int sinceTick = 0;
        for (MachineStatusReport report : reports) {
            report.sequence = ++sequence;
            protocol.ApplyStatusReport(report);
            if (++sinceTick == ReportsPerTick) {
                sinceTick = 0;
                QCoreApplication::processEvents();
                panel->refreshPositionDisplays();
            }
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * Reports);
    state.counters["refreshes"] = panel->positionRefreshes();
    ENG.protocol = nullptr;
}
BENCHMARK(Dock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain<QApplication>(argc, argv, BenchDebugOutput::Hidden);
}
