// The settings browser's search: one keystroke's filter over 250 rows on
// ten pages, shown offscreen and repainted (events processed), which must
// fit in one frame (16 ms of the GUI thread's CPU time; "frame_ms",
// "worst_keystroke_ms" and "within_frame" report it). The
// baseline of the same run is the bare text match over the same 250 search
// texts; "x_baseline" is the ratio.
//   build/bench/bench_settings_filter

#include "BenchMain.h"

#include "app/SettingRow.h"
#include "app/SettingsBrowser.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

#include <ctime>

namespace {

// Thread CPU time: the figure holds on a busy machine, where wall time does not.
double nowMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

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
    // One pass first: the first showing of each row polishes it once.
    for (const QString &text : texts) {
        browser.searchField()->setText(text);
        QApplication::processEvents();
    }
    double worstMs = 0.0;
    double totalMs = 0.0;
    int count = 0;
    for (auto _ : state) {
        for (const QString &text : texts) {
            const double start = nowMs();
            browser.searchField()->setText(text);
            QApplication::processEvents();
            const double ms = nowMs() - start;
            worstMs = std::max(worstMs, ms);
            totalMs += ms;
            ++count;
        }
    }
    state.counters["keystrokes"] = double(texts.size());
    state.counters["worst_keystroke_ms"] = worstMs;
    state.counters["frame_ms"] = count ? totalMs / count : 0.0;
    state.counters["within_frame"] = count && totalMs / count < 16.0 ? 1.0 : 0.0;
}
BENCHMARK(BM_FilterBrowserPerKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return BenchMain<QApplication>(argc, argv); }
