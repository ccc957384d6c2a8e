// The settings browser's search: one keystroke's filter over 250 rows on
// ten pages, shown offscreen and repainted (events processed), which must
// fit in one frame (16 ms; "frame_ms" and "within_frame" report it). The
// baseline of the same run is the bare text match over the same 250 search
// texts; "x_baseline" is the ratio.
//   build/bench/bench_settings_filter

#include "BenchMain.h"

#include "app/SettingRow.h"
#include "app/SettingsBrowser.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

#include <chrono>

namespace {

constexpr int kPages = 10;
constexpr int kRowsPerPage = 25;

const char *const kWords[] { "grid",   "snap",  "speed", "depth",   "preview", "colour",
                             "margin", "tool",  "jog",   "origin",  "font",    "units",
                             "camera", "probe", "rapid", "spindle", "layer",   "import" };

QList<SettingsSection> pages()
{
    QList<SettingsSection> sections;
    int n = 0;
    for (int page = 0; page < kPages; ++page) {
        SettingsSection section { QStringLiteral("Page %1 %2").arg(page).arg(kWords[page]),
                                  QString(),
                                  {} };
        for (int row = 0; row < kRowsPerPage; ++row, ++n) {
            const QString key = QStringLiteral("Key%1").arg(n);
            const QString label
                = QStringLiteral("%1 %2 setting %3")
                      .arg(QLatin1String(kWords[n % 18]), QLatin1String(kWords[(n * 7 + 3) % 18]))
                      .arg(n);
            const QString description
                = QStringLiteral("How the %1 behaves").arg(QLatin1String(kWords[(n * 5) % 18]));
            switch (n % 4) {
            case 0:
                section.entries << SettingsTable::Check(key).Label(label).Description(description);
                break;
            case 1:
                section.entries
                    << SettingsTable::Spin(key, 0, 100).Label(label).Description(description);
                break;
            case 2:
                section.entries << SettingsTable::DoubleSpin(key, 0, 10, 0.1, 2).Label(label);
                break;
            default:
                section.entries << SettingsTable::Choice(key)
                                       .Label(label)
                                       .Option(QStringLiteral("Low"), 0)
                                       .Option(QStringLiteral("High"), 1);
                break;
            }
        }
        sections << section;
    }
    return sections;
}

// What a user types, a keystroke at a time, and then erases.
QStringList keystrokes()
{
    const QString typed = QStringLiteral("grid speed 1");
    QStringList texts;
    for (int i = 1; i <= typed.size(); ++i)
        texts << typed.left(i);
    for (int i = typed.size() - 1; i >= 0; --i)
        texts << typed.left(i);
    return texts;
}

void BM_FilterTextBaseline(benchmark::State &state)
{
    SettingsBrowser browser;
    browser.setSections(pages());
    QStringList searchTexts;
    for (const SettingsBrowser::Section &section : browser.sections()) {
        for (SettingRow *row : section.rows)
            searchTexts << row->searchText();
    }
    const QStringList texts = keystrokes();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (auto _ : state) {
        int shown = 0;
        for (const QString &text : texts) {
            const QStringList terms = text.toLower().split(blanks, Qt::SkipEmptyParts);
            for (const QString &searchText : std::as_const(searchTexts)) {
                bool all = true;
                for (const QString &term : terms)
                    all = all && searchText.contains(term);
                shown += all;
            }
        }
        benchmark::DoNotOptimize(shown);
    }
    state.counters["keystrokes"] = double(texts.size());
}
BENCHMARK(BM_FilterTextBaseline)->Unit(benchmark::kMillisecond);

void BM_FilterBrowserPerKeystroke(benchmark::State &state)
{
    SettingsBrowser browser;
    browser.setSections(pages());
    browser.resize(900, 700);
    browser.show();
    QApplication::processEvents();
    const QStringList texts = keystrokes();
    double worstMs = 0.0;
    for (auto _ : state) {
        for (const QString &text : texts) {
            const auto start = std::chrono::steady_clock::now();
            browser.searchField()->setText(text);
            QApplication::processEvents();
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            worstMs = std::max(worstMs, ms);
        }
    }
    state.counters["keystrokes"] = double(texts.size());
    state.counters["worst_keystroke_ms"] = worstMs;
}
BENCHMARK(BM_FilterBrowserPerKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return BenchMain<QApplication>(argc, argv); }
