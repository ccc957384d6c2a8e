// The application style: one full rebuild of the named sheets and the
// built-in style's whole-application sheet (what a theme or font change
// costs), against a cached named-sheet look-up (what a widget pays) and a
// plain copy of the style file's text as the baseline of the same run.
#include "BenchMain.h"

#include "core/Core_Theme.h"
#include "ui/kit/Core_Style.h"

#include <QApplication>
#include <QFile>

namespace {

QString styleText()
{
    QFile file(QStringLiteral(":/res/styles/Clean.vsstyle"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void BM_StyleFileCopyBaseline(benchmark::State &state)
{
    const QString text = styleText();
    for (auto _ : state) {
        QString copy = text;
        copy.detach();
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StyleFileCopyBaseline);

void BM_UpdateStyles(benchmark::State &state)
{
    Core_Theme theme(Core_Theme::Light);
    Core_Style style;
    style.setTheme(&theme);
    style.loadStyleSheet(QStringLiteral(":/res/styles/Clean.vsstyle"));
    for (auto _ : state) {
        style.updateStyles();
        benchmark::DoNotOptimize(style.getStyleSheet().size());
    }
}
BENCHMARK(BM_UpdateStyles)->Unit(benchmark::kMicrosecond);

void BM_CachedNamedSheet(benchmark::State &state)
{
    Core_Theme theme(Core_Theme::Light);
    Core_Style style;
    style.setTheme(&theme);
    const QString name = QStringLiteral("SettingsGrpBox");
    for (auto _ : state)
        benchmark::DoNotOptimize(style.getStyleSheet(name).size());
}
BENCHMARK(BM_CachedNamedSheet);

} // namespace

int main(int argc, char **argv) { return BenchMain<QApplication>(argc, argv); }
