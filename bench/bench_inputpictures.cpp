// Key caps for hot-key displays: drawing every key's cap (the 192 keys drawn
// at start-up) from the three cap bases rendered once per theme, against
// rendering the cap's base SVG again for each key. Both run in one process;
// the summary line at the end gives uncached / cached of this run and the
// SVG renders per pass of each.
// - AllCaps/cachedBases:1: GenerateKeyIcons, bases already rendered.
// - AllCaps/cachedBases:0: the same caps, the bases rendered before each.
// - SequenceStrip: one "Control, Shift, S" strip from cached caps.
// Times are this thread's CPU time: the machine may be busy.
//   build/bench/bench_inputpictures
#include "core/Core_Theme.h"
#include "ui/kit/Core_InputMethodGraphics.h"
#include "ui/kit/Core_Style.h"
#include "ui/kit/Core_ThemedVector.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

qint64 threadNs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Per mode (0 uncached, 1 cached): CPU time, passes and SVG renders.
qint64 s_ns[2] = { 0, 0 };
qint64 s_passes[2] = { 0, 0 };
quint64 s_renders[2] = { 0, 0 };

QList<int> eagerKeys()
{
    QList<int> keys;
    for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key)
        keys.append(key);
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
        keys.append(key);
    return keys;
}

void BM_AllCaps(benchmark::State &state)
{
    const int cached = int(state.range(0));
    Core_Theme theme(Core_Theme::Light);
    Core_Style style;
    Core_InputMethodGraphics graphics(&style, &theme);
    graphics.GenerateKeyIcons(); // bases and fonts warm
    const QList<int> keys = eagerKeys();
    QList<QString> labels;
    for (const int key : keys)
        labels.append(Core_InputMethodGraphics::_keyLabel(key));

    const quint64 rendersBefore = Core_ThemedVector::_renderCount();
    const qint64 start = threadNs();
    for (auto _ : state) {
        if (cached) {
            graphics.GenerateKeyIcons();
        } else {
            for (const QString &label : std::as_const(labels)) {
                graphics._generateKeyCapBases();
                benchmark::DoNotOptimize(graphics._generateKeyPixmap(label).cacheKey());
            }
        }
    }
    s_ns[cached] += threadNs() - start;
    s_passes[cached] += qint64(state.iterations());
    s_renders[cached] += Core_ThemedVector::_renderCount() - rendersBefore;
    state.counters["caps"] = double(keys.size());
}
BENCHMARK(BM_AllCaps)
    ->ArgName("cachedBases")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_SequenceStrip(benchmark::State &state)
{
    Core_Theme theme(Core_Theme::Light);
    Core_Style style;
    Core_InputMethodGraphics graphics(&style, &theme);
    graphics.GenerateKeyIcons();
    const QList<int> codes = { Qt::Key_Control, Qt::Key_Shift, Qt::Key_S };
    for (auto _ : state)
        benchmark::DoNotOptimize(graphics.GetInputSequencePixmap(codes).cacheKey());
}
BENCHMARK(BM_SequenceStrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_passes[0] > 0 && s_passes[1] > 0) {
        const double uncachedMs = double(s_ns[0]) / double(s_passes[0]) / 1e6;
        const double cachedMs = double(s_ns[1]) / double(s_passes[1]) / 1e6;
        std::printf("All key caps, bases rendered per cap / once: %.2f (%.2f ms / %.2f ms); "
                    "SVG renders per pass %.1f / %.1f\n",
                    uncachedMs / cachedMs, uncachedMs, cachedMs,
                    double(s_renders[0]) / double(s_passes[0]),
                    double(s_renders[1]) / double(s_passes[1]));
    }
    return 0;
}
