// Layout of a 2 000-character paragraph in DejaVu Sans at the layout size:
// glyph outlines, alignment and (in the welded case) the union of overlapping
// glyphs through the offsetter.
//   build/bench/bench_text

#include "BenchMain.h"

#include "shapes/TextShape.h"

#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdlib>

namespace {

constexpr int BenchTextCharacters = 2000;
constexpr int BenchTextLineLength = 80;

QString benchTextParagraph()
{
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QString text;
    while (text.size() < BenchTextCharacters) {
        text += words;
        const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'))) + 1;
        if (text.size() - lineStart > BenchTextLineLength)
            text += QLatin1Char('\n');
    }
    return text.left(BenchTextCharacters);
}

void benchTextLayout(benchmark::State &state, bool welded)
{
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        state.SkipWithError("DejaVuSans.ttf is not installed");
        return;
    }
    const QString paragraph = benchTextParagraph();
    TextShape shape;
    shape.font = CZFont::FromFamily(families.first());
    shape.height = 5.0f;
    shape.weld = welded;
    long prims = 0;
    for (auto _ : state) {
        shape.SetString(paragraph);
        prims = long(shape.GetPath()->prims.size());
        benchmark::DoNotOptimize(prims);
    }
    state.counters["prims"] = double(prims);
    state.SetItemsProcessed(state.iterations() * BenchTextCharacters);
}

void BM_TextLayoutUnwelded(benchmark::State &state) { benchTextLayout(state, false); }
BENCHMARK(BM_TextLayoutUnwelded)->Unit(benchmark::kMillisecond);

void BM_TextLayoutWelded(benchmark::State &state) { benchTextLayout(state, true); }
BENCHMARK(BM_TextLayoutWelded)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a GUI application.
    return BenchMain<QGuiApplication>(argc, argv);
}
