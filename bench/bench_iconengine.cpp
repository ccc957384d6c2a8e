// The themed icon engine at repaint time, on 300 raster icons of 64 pixels
// authored in the icon palette with antialiased edges:
// - ThemeSwitch: after a theme switch every icon is drawn again at ratio 1
//   and 2, once recoloured and once with recolouring off, in one run;
//   ratio = recoloured / plain time.
// - MemoVersusCacheFind: a repeated request (the engine's memo) against a
//   bare QPixmapCache::find of a key like the engine's; ratio = memo / find.
// - HitRateAtRatio2: three sweeps over the icons at four sizes, ratio 2,
//   after a theme switch; hit_rate of the toolkit's pixmap cache.
//   build/bench/bench_iconengine
#include "iconengine/IconTheme.h"
#include "iconengine/VelsparIcon.h"
#include "iconengine/VelsparIconEngine.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int BenchIconCount = 300;
constexpr int BenchIconPixels = 64;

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
// colours, different for every icon.
class BenchIcons {
public:
    BenchIcons()
    {
        for (int i = 0; i < BenchIconCount; ++i) {
            QImage image(BenchIconPixels, BenchIconPixels, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor::fromRgb(IconTheme::AuthoringColor(IconTheme::IconForeground)), 4));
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
    // Both ratios, as a window on a screen of each kind would ask.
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

void BM_ThemeSwitch(benchmark::State &state)
{
    BenchIcons &icons = benchIcons();
    const IconTheme themes[2] = { benchTheme(0), benchTheme(1) };
    int next = 0;
    qint64 recolouredNs = 0;
    qint64 plainNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (const bool recolour : { true, false }) {
            icons.setRecolor(recolour);
            timer.start();
            VelsparIconEngine::setTheme(themes[next]);
            next ^= 1;
            icons.drawAll();
            (recolour ? recolouredNs : plainNs) += timer.nsecsElapsed();
        }
    }
    const double iterations = double(state.iterations());
    state.counters["recoloured_ms"] = recolouredNs / iterations / 1e6;
    state.counters["plain_ms"] = plainNs / iterations / 1e6;
    state.counters["ratio"] = plainNs > 0 ? double(recolouredNs) / double(plainNs) : 0.0;
}
BENCHMARK(BM_ThemeSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    QPixmap stored(16, 16);
    QPixmapCache::insert(key, stored);
    constexpr int Rounds = 2000;
    qint64 memoNs = 0;
    qint64 findNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        for (int i = 0; i < Rounds; ++i)
            benchmark::DoNotOptimize(engine->pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off));
        memoNs += timer.nsecsElapsed();
        timer.start();
        for (int i = 0; i < Rounds; ++i) {
            QPixmap found;
            benchmark::DoNotOptimize(QPixmapCache::find(key, &found));
        }
        findNs += timer.nsecsElapsed();
    }
    const double requests = double(state.iterations()) * Rounds;
    state.counters["memo_ns"] = memoNs / requests;
    state.counters["find_ns"] = findNs / requests;
    state.counters["ratio"] = findNs > 0 ? double(memoNs) / double(findNs) : 0.0;
}
BENCHMARK(BM_MemoVersusCacheFind)->Unit(benchmark::kMicrosecond);

void BM_HitRateAtRatio2(benchmark::State &state)
{
    BenchIcons &icons = benchIcons();
    icons.setRecolor(true);
    const IconTheme themes[2] = { benchTheme(3), benchTheme(4) };
    int next = 0;
    const int sizes[] = { 16, 24, 32, 48 };
    VelsparIcon::CacheCounts counts;
    for (auto _ : state) {
        VelsparIconEngine::setTheme(themes[next]);
        next ^= 1;
        VelsparIcon::resetCacheCounts();
        for (int sweep = 0; sweep < 3; ++sweep) {
            for (const QIcon &icon : icons.icons()) {
                for (const int size : sizes)
                    benchmark::DoNotOptimize(icon.pixmap(QSize(size, size), 2.0));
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
BENCHMARK(BM_HitRateAtRatio2)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    s_icons.reset();
    return 0;
}
