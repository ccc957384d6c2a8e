// The themed icon engine at repaint time, on 300 raster icons of 64 pixels
// authored in the icon palette with antialiased edges (the application's
// icons are 64 to 256 pixels, drawn at 16 to 48).
// - ThemeSwitch/recolour:1 and /recolour:0: after a theme switch every icon
//   is drawn again at 16 logical pixels at ratio 1 and 2, recoloured and
//   with recolouring off. Each mode runs in its own steady state (alternating
//   them measures the allocator more than the engine: memory the recoloured
//   images free speeds the plain pass up); the summary line at the end gives
//   recoloured / plain of this run; on a busy machine run the two modes
//   interleaved:
//     bench_iconengine --benchmark_filter=ThemeSwitch --benchmark_repetitions=6
//                      --benchmark_enable_random_interleaving=true
// - MemoVersusCacheFind: a repeated request (the engine's memo) against a
//   bare QPixmapCache::find of a key like the engine's; ratio = memo / find.
// - RecolourOneIcon: the recolouring rule alone, in ns per pixel.
// - HitRateAtRatio2/sizes:N: three sweeps over the icons at N sizes at
//   ratio 2 after a theme switch, with the toolkit's default cache limit;
//   hit_rate of its pixmap cache.
// Times are this thread's CPU time: the machine may be busy.
//   build/bench/bench_iconengine
#include "iconengine/IconTheme.h"
#include "iconengine/VelsparIcon.h"
#include "iconengine/VelsparIconEngine.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int BenchIconCount = 300;
constexpr int BenchIconPixels = 64;

qint64 threadNs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

IconTheme benchTheme(int seed)
{
    IconTheme theme;
    for (int role = 0; role < IconTheme::RoleCount; ++role) {
        for (int group = 0; group < IconTheme::GroupCount; ++group) {
            for (int state = 0; state < IconTheme::StateCount; ++state)
                theme.setColor(QColor(0x20 + role * 0x10, 0x30 + group * 0x20, 0x40 + seed * 0x30),
                               IconTheme::IconThemeRole(role), IconTheme::IconThemeGroup(group),
                               IconTheme::IconThemeState(state));
        }
    }
    return theme;
}

// Icons of the kind the application carries: a few shapes in palette
// colours, different for every icon, read from files.
class BenchIcons {
public:
    BenchIcons()
    {
        for (int i = 0; i < BenchIconCount; ++i) {
            QImage image(BenchIconPixels, BenchIconPixels, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(
                QPen(QColor::fromRgb(IconTheme::AuthoringColor(IconTheme::IconForeground)), 4));
            painter.setBrush(QColor::fromRgb(IconTheme::AuthoringColor(1 + i % 11)));
            painter.drawEllipse(QRectF(6 + i % 7, 6, 40, 40 + i % 9));
            painter.setBrush(QColor::fromRgb(IconTheme::AuthoringColor(IconTheme::IconUIBase)));
            painter.drawRect(QRectF(30, 28 + i % 5, 26, 24));
            painter.drawLine(QPointF(4, 60), QPointF(60, 4 + i % 13));
            painter.end();
            const QString file = m_dir.filePath(QStringLiteral("icon-%1.png").arg(i));
            image.save(file);
            auto *engine = new VelsparIconEngine;
            engine->addFile(file, QSize(), QIcon::Normal, QIcon::Off);
            m_engines.push_back(engine);
            m_icons.emplace_back(engine);
        }
    }
    void setRecolor(bool recolor)
    {
        for (VelsparIconEngine *engine : m_engines)
            engine->setRecolorEnabled(recolor);
    }
    // Both ratios, as windows on screens of each kind would ask.
    void drawAll()
    {
        for (const QIcon &icon : m_icons) {
            benchmark::DoNotOptimize(icon.pixmap(QSize(16, 16), 1.0));
            benchmark::DoNotOptimize(icon.pixmap(QSize(16, 16), 2.0));
        }
    }
    const std::vector<QIcon> &icons() const { return m_icons; }
    VelsparIconEngine *engine(int i) const { return m_engines[size_t(i)]; }

private:
    QTemporaryDir m_dir;
    std::vector<VelsparIconEngine *> m_engines; // owned by the icons
    std::vector<QIcon> m_icons;
};

// Made on first use; dropped in main while the application still exists.
std::unique_ptr<BenchIcons> s_icons;

BenchIcons &benchIcons()
{
    if (!s_icons)
        s_icons = std::make_unique<BenchIcons>();
    return *s_icons;
}

// CPU time and count of the switches, by mode, over all repetitions, for the
// summary.
qint64 s_switchNs[2] = { 0, 0 };
qint64 s_switches[2] = { 0, 0 };

void BM_ThemeSwitch(benchmark::State &state)
{
    const bool recolour = state.range(0) == 1;
    BenchIcons &icons = benchIcons();
    icons.setRecolor(recolour);
    const IconTheme themes[2] = { benchTheme(0), benchTheme(1) };
    int next = 0;
    qint64 totalNs = 0;
    for (auto _ : state) {
        // What the last switch drew is unreachable (its generation is gone);
        // the toolkit's periodic flush, which needs an event loop, would
        // drop it with its stale keys.
        QPixmapCache::clear();
        const qint64 start = threadNs();
        VelsparIconEngine::setTheme(themes[next]);
        next ^= 1;
        icons.drawAll();
        const qint64 elapsed = threadNs() - start;
        totalNs += elapsed;
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    s_switchNs[recolour ? 1 : 0] += totalNs;
    s_switches[recolour ? 1 : 0] += qint64(state.iterations());
}
BENCHMARK(BM_ThemeSwitch)
    ->ArgName("recolour")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

void BM_MemoVersusCacheFind(benchmark::State &state)
{
    BenchIcons &icons = benchIcons();
    icons.setRecolor(true);
    VelsparIconEngine::setTheme(benchTheme(2));
    VelsparIconEngine *engine = icons.engine(0);
    engine->pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
    // A key of the engine's length, present in the cache.
    const QString key = QStringLiteral("vsi:r:12:%1:0:1:16x16:%2")
                            .arg(benchTheme(2).hash())
                            .arg(QDir::tempPath() + QStringLiteral("/qt_temp.AbCdEf/icon-123.png"));
    QPixmapCache::insert(key, QPixmap(16, 16));
    constexpr int Rounds = 2000;
    qint64 memoNs = 0;
    qint64 findNs = 0;
    for (auto _ : state) {
        qint64 start = threadNs();
        for (int i = 0; i < Rounds; ++i)
            benchmark::DoNotOptimize(engine->pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off));
        memoNs += threadNs() - start;
        start = threadNs();
        for (int i = 0; i < Rounds; ++i) {
            QPixmap found;
            benchmark::DoNotOptimize(QPixmapCache::find(key, &found));
        }
        findNs += threadNs() - start;
    }
    const double requests = double(state.iterations()) * Rounds;
    state.counters["memo_ns"] = memoNs / requests;
    state.counters["find_ns"] = findNs / requests;
    state.counters["ratio"] = findNs > 0 ? double(memoNs) / double(findNs) : 0.0;
}
BENCHMARK(BM_MemoVersusCacheFind)->Unit(benchmark::kMicrosecond);

void BM_RecolourOneIcon(benchmark::State &state)
{
    BenchIcons &icons = benchIcons();
    IconTheme theme = benchTheme(5);
    VelsparThemeContext context;
    context.theme = &theme;
    context.themeHash = theme.hash();
    context.recolor = true;
    const QImage image = icons.icons()[7]
                             .pixmap(QSize(BenchIconPixels, BenchIconPixels))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        benchmark::DoNotOptimize(VelsparRasterIcon::_applyThemeColors(image, context));
    state.counters["ns_per_pixel"]
        = benchmark::Counter(double(state.iterations()) * image.width() * image.height(),
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecolourOneIcon)->Unit(benchmark::kMicrosecond);

void BM_HitRateAtRatio2(benchmark::State &state)
{
    BenchIcons &icons = benchIcons();
    icons.setRecolor(true);
    const IconTheme themes[2] = { benchTheme(3), benchTheme(4) };
    int next = 0;
    const int allSizes[] = { 16, 24, 32, 48 };
    const int sizes = int(state.range(0));
    QPixmapCache::clear();
    VelsparIcon::CacheCounts counts;
    for (auto _ : state) {
        VelsparIconEngine::setTheme(themes[next]);
        next ^= 1;
        VelsparIcon::resetCacheCounts();
        for (int sweep = 0; sweep < 3; ++sweep) {
            for (const QIcon &icon : icons.icons()) {
                for (int s = 0; s < sizes; ++s)
                    benchmark::DoNotOptimize(icon.pixmap(QSize(allSizes[s], allSizes[s]), 2.0));
            }
        }
        counts = VelsparIcon::cacheCounts();
    }
    const double looked = double(counts.hits + counts.misses);
    state.counters["hits"] = double(counts.hits);
    state.counters["misses"] = double(counts.misses);
    state.counters["hit_rate"] = looked > 0 ? counts.hits / looked : 0.0;
    state.counters["cache_limit_kb"] = QPixmapCache::cacheLimit();
}
BENCHMARK(BM_HitRateAtRatio2)
    ->ArgName("sizes")
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

// BenchMain's start, but the icons go before the application does.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_switches[0] > 0 && s_switches[1] > 0) {
        const double plainMs = double(s_switchNs[0]) / double(s_switches[0]) / 1e6;
        const double recolouredMs = double(s_switchNs[1]) / double(s_switches[1]) / 1e6;
        std::printf("Theme switch, recoloured / plain: %.2f (%.2f ms / %.2f ms)\n",
                    recolouredMs / plainMs, recolouredMs, plainMs);
    }
    s_icons.reset();
    return 0;
}
