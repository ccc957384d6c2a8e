#pragma once

// The timed loop of the toolpath benchmarks.

#include "cnc/tools/CNCProjectSetup.h"
#include "core/Engine.h"
#include "document/OperationsManager.h"
#include "operations/Cut_Cnc.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"

#include <benchmark/benchmark.h>

#include <cstddef>

enum class BenchCache { Recompute, Reuse };

// Generates the toolpaths of every registered operation once an iteration:
// op afresh (Recompute) or served from its cache (Reuse). Reports the
// vertices of the last run.
inline void BenchGenerate(benchmark::State &state, CNCProjectSetup &setup, Cut_Cnc *op,
                          BenchCache cache)
{
    size_t vertices = 0;
    for (auto _ : state) {
        if (cache == BenchCache::Recompute)
            op->Uncache();
        CutBuilder builder;
        Point2 start;
        builder.Generate(ENG.operations.get(), start, setup, {});
        vertices = 0;
        for (const auto &record : builder.opInfos) {
            for (Shape *path : record->paths)
                vertices += size_t(static_cast<PathShape *>(path)->verts.size());
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
}
