// The G-code highlighter on a 1 M-line job, line by line as the preview's
// G-code list and the console call it, beside QString::toHtmlEscaped on the
// same lines measured in the same run ("x_escape" is the ratio), and once on
// the whole job ("peak_MB" is the process's peak resident memory).
//   build/bench/bench_highlighter

#include "BenchMain.h"

#include "ui/kit/Core_GCodeSyntaxHighlighter.h"

#include <QGuiApplication>
#include <QStringList>

#include <sys/resource.h>

#include <ctime>
#include <random>

namespace {

constexpr int kLines = 1000000;

// A router job as the G-code writer emits it: mostly feed moves, with
// rapids, plunges, comments, and a tool change now and then.
const QStringList &jobLines()
{
    static const QStringList lines = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> position(0.0, 600.0);
        std::uniform_real_distribution<double> depth(-12.0, 0.0);
        QStringList out;
        out.reserve(kLines);
        for (int i = 0; out.size() < kLines; ++i) {
            if (i % 5000 == 0) {
                out.append(QStringLiteral("; Pocket %1 @ 1200 mm/min, 18000 RPM").arg(i / 5000));
                out.append(QStringLiteral("M5"));
                out.append(QStringLiteral("T%1 M6").arg(i / 5000 % 4 + 1));
                out.append(QStringLiteral("M3 S18000"));
                out.append(QStringLiteral("G0 Z10"));
                continue;
            }
            if (i % 97 == 0) {
                out.append(QStringLiteral("G0 X%1 Y%2")
                               .arg(position(random), 0, 'f', 3)
                               .arg(position(random), 0, 'f', 3));
                out.append(QStringLiteral("G1 Z%1 F300").arg(depth(random), 0, 'f', 3));
                continue;
            }
            out.append(QStringLiteral("G1 X%1 Y%2 F1200")
                           .arg(position(random), 0, 'f', 3)
                           .arg(position(random), 0, 'f', 3));
        }
        out.resize(kLines);
        return out;
    }();
    return lines;
}

// Thread CPU time: the ratios hold on a busy machine, where wall time does not.
struct Clock {
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
};

double escapeSeconds()
{
    static const double seconds = [] {
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            qsizetype total = 0;
            for (const QString &line : jobLines())
                total += line.toHtmlEscaped().size();
            benchmark::DoNotOptimize(total);
            best = std::min(best, Clock::now() - start);
        }
        return best;
    }();
    return seconds;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_EscapeLines(benchmark::State &state)
{
    jobLines(); // made before the clock runs
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString &line : jobLines())
            total += line.toHtmlEscaped().size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["lines_per_s"]
        = benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
}

void highlightLines(benchmark::State &state, bool meanings, bool runMarkup)
{
    const double baseline = escapeSeconds();
    double seconds = 0.0;
    qsizetype characters = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        characters = 0;
        for (const QString &line : jobLines())
            characters
                += Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(line, meanings, runMarkup)
                       .size();
        benchmark::DoNotOptimize(characters);
        seconds += Clock::now() - start;
    }
    state.counters["lines_per_s"]
        = benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["x_escape"] = seconds / double(state.iterations()) / baseline;
    state.counters["chars_per_line"] = double(characters) / kLines;
}

void BM_HighlightLinesHtmlMeanings(benchmark::State &state) { highlightLines(state, true, false); }
void BM_HighlightLinesRunMarkup(benchmark::State &state) { highlightLines(state, true, true); }
void BM_HighlightLinesHtmlPlain(benchmark::State &state) { highlightLines(state, false, false); }

// The whole job in one call: one string in, one out. Here writing the large
// result into new memory dominates (page faults), for the escaped job too.
void BM_HighlightWholeJob(benchmark::State &state)
{
    const bool runMarkup = state.range(0) != 0;
    const QString job = jobLines().join(QLatin1Char('\n'));
    // The same job escaped in one call: both write one large new string.
    const auto escapeStart = Clock::now();
    benchmark::DoNotOptimize(job.toHtmlEscaped().size());
    const double baseline = Clock::now() - escapeStart;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QString out
            = Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(job, true, runMarkup);
        benchmark::DoNotOptimize(out.size());
        seconds += Clock::now() - start;
    }
    state.counters["x_escape"] = seconds / double(state.iterations()) / baseline;
    state.counters["peak_MB"] = peakMegabytes();
}

BENCHMARK(BM_EscapeLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightLinesHtmlMeanings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightLinesRunMarkup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightLinesHtmlPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightWholeJob)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return BenchMain<QGuiApplication>(argc, argv); }
