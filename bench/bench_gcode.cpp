// G-code output and coordinate input: expanding the cut-move block per move,
// printing numbers, and reading coordinate lists without the locale, each
// beside the C library routine it replaces.
//   build/bench/bench_gcode --benchmark_filter=Atof

#include "machine/connection/AtofNoLocale.h"
#include "machine/protocol/GCodeBlockManager.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCoordinates = 10000000;

// Coordinates of a 600 x 400 mm job: what a finishing pass writes per move.
std::vector<float> benchCoordinates(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-600.0f, 600.0f);
    std::vector<float> values(size_t(count), 0.0f);
    for (float &v : values)
        v = position(random);
    return values;
}

// The same coordinates as a project file's text, one after another.
const std::string &coordinateText()
{
    static const std::string text = [] {
        std::setlocale(LC_NUMERIC, "C");
        const std::vector<float> values = benchCoordinates(kCoordinates);
        std::string all;
        all.reserve(values.size() * 10);
        char buffer[32];
        for (float v : values) {
            const int n = std::snprintf(buffer, sizeof buffer, "%.4f ", v);
            all.append(buffer, size_t(n));
        }
        return all;
    }();
    return text;
}

void BM_EmitMoveCut(benchmark::State &state)
{
    GCodeBlockManager engine;
    engine.LoadBlocks({ { "move_cut", "G1 [X]{x}[Y]{y}[Z]{z}[A]{rot}[F]{speed}" } }, {});
    VarStates vars;
    vars.verbose = false;
    const std::vector<float> values = benchCoordinates(1 << 16);
    QByteArray out;
    out.reserve(1 << 24);
    size_t i = 0;
    for (auto _ : state) {
        vars.SetValue(GV_X, false, values[i & 0xFFFF]);
        vars.SetValue(GV_Y, false, values[(i + 1) & 0xFFFF]);
        vars.SetValue(GV_Z, false, -1.5f);
        vars.SetValue(GV_SPEED, false, 25);
        engine.Emit(QStringLiteral("move_cut"), out, &vars, false);
        if (out.size() > (1 << 23))
            out.resize(0);
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations())); // moves
}
BENCHMARK(BM_EmitMoveCut);

void BM_NumPrint(benchmark::State &state)
{
    const std::vector<float> values = benchCoordinates(1 << 16);
    char buffer[32];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GCodeBlockManager::NumPrint(buffer, values[i++ & 0xFFFF], 3));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_NumPrint);

void BM_SnprintfFixed3(benchmark::State &state)
{
    std::setlocale(LC_NUMERIC, "C");
    const std::vector<float> values = benchCoordinates(1 << 16);
    char buffer[32];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            std::snprintf(buffer, sizeof buffer, "%.3f", double(values[i++ & 0xFFFF])));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SnprintfFixed3);

// Reads the whole list once per iteration; the reader steps over each number
// itself, as the project reader does.
template<typename Parse> void readCoordinates(benchmark::State &state, Parse parse)
{
    const std::string &text = coordinateText();
    for (auto _ : state) {
        double sum = 0;
        const char *p = text.c_str();
        for (int i = 0; i < kCoordinates; ++i) {
            sum += parse(p);
            while (*p && *p != ' ')
                ++p;
            ++p;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCoordinates);
}

void BM_AtofNoLocale(benchmark::State &state)
{
    readCoordinates(state, [](const char *p) { return atof_no_locale(p); });
}
BENCHMARK(BM_AtofNoLocale)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Strtod(benchmark::State &state)
{
    std::setlocale(LC_NUMERIC, "C");
    readCoordinates(state, [](const char *p) { return std::strtod(p, nullptr); });
}
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
