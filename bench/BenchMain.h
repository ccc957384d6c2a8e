#pragma once

// The main() of the benchmark programs: a Qt application of the kind the
// measured code needs, on the offscreen platform unless the environment
// names another, then Google Benchmark's own start.

#include "BenchScaling.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdlib>

enum class BenchDebugOutput { Shown, Hidden };

template<class Application>
int BenchMain(int argc, char **argv, BenchDebugOutput debug = BenchDebugOutput::Shown)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Generation logs a line a step, which would swamp the figures.
    if (debug == BenchDebugOutput::Hidden)
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    BenchScaling::PrintFits();
    benchmark::Shutdown();
    return 0;
}
