// The strip-packing import: 300 items (40-vertex stars) converted on 1 and 8
// threads of our pool, and a large instance file (5000 items, about 11 MB)
// read through the strict JSON layer and record mapping against a plain
// nlohmann-json parse of the same text.
//   build/bench/bench_spp_import --benchmark_counters_tabular=true
#include "nesting/collision/io/Importer.h"
#include "nesting/collision/io/json/ExtJson.h"
#include "nesting/collision/probs/spp/io/SPImportExport.h"
#include "nesting/collision/util/Log.h"
#include "nesting/collision/util/ThreadPool.h"
#include "nesting/optimizer/util/io/ReadSppInput.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>

namespace {

using namespace quorrin;
namespace spp_ext = probs::spp::io::ext_repr;

spp_ext::ExtSPInstance starInstance(int items, int vertices)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(0.85f, 1.0f), size(5.0f, 40.0f);
    spp_ext::ExtSPInstance instance;
    instance.name = "stars";
    instance.strip_height = 200.0f;
    for (int id = 0; id < items; ++id) {
        const float outer = size(rng);
        io::ext_repr::ExtSPolygon ring;
        for (int i = 0; i < vertices; ++i) {
            const double angle = 2.0 * M_PI * i / vertices;
            const float r = (i % 2 == 0 ? outer : outer * 0.6f) * jitter(rng);
            ring.points.push_back({ 100.0f + r * static_cast<float>(std::cos(angle)),
                                    50.0f + r * static_cast<float>(std::sin(angle)) });
        }
        spp_ext::ExtItem item;
        item.base.id = static_cast<std::uint64_t>(id);
        item.base.shape = ring;
        item.base.allowed_orientations = std::vector<float> { 0, 90, 180, 270 };
        item.demand = 1 + id % 3;
        instance.items.push_back(std::move(item));
    }
    return instance;
}

io::import::Importer benchImporter()
{
    io::import::Importer importer;
    importer.cde_config = { 5, 16, { { { { 64, 0.0f }, { 16, 0.8f }, { 8, 0.9f } } }, 1, 0 } };
    importer.shape_modify_config.offset = 0.5f;
    importer.shape_modify_config.simplify_tolerance = 0.001f;
    return importer;
}

void BM_ImportInstance(benchmark::State &state)
{
    util::log::set_sink([](auto, auto, auto) {});
    const spp_ext::ExtSPInstance instance = starInstance(300, 40);
    const io::import::Importer importer = benchImporter();
    util::ThreadPool pool(static_cast<std::size_t>(state.range(0)));
    util::ThreadPool::Scope scope(pool);
    for (auto _ : state) {
        auto imported = probs::spp::io::import_instance(importer, instance);
        if (!imported)
            state.SkipWithError(imported.error().text().c_str());
        benchmark::DoNotOptimize(imported);
    }
    state.counters["items/s"]
        = benchmark::Counter(300.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportInstance)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string &largeInstanceText()
{
    static const std::string text
        = io::json::write_spp_document({ starInstance(5000, 100), std::nullopt });
    return text;
}

void BM_ReadInstanceStrict(benchmark::State &state)
{
    const std::string &text = largeInstanceText();
    for (auto _ : state) {
        auto input = pellwick::util::io::read_spp_text(text);
        if (!input)
            state.SkipWithError(input.error().text().c_str());
        benchmark::DoNotOptimize(input);
    }
    state.SetBytesProcessed(std::int64_t(text.size()) * state.iterations());
}
BENCHMARK(BM_ReadInstanceStrict)->Unit(benchmark::kMillisecond);

void BM_ReadInstancePlainNlohmann(benchmark::State &state)
{
    const std::string &text = largeInstanceText();
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(std::int64_t(text.size()) * state.iterations());
}
BENCHMARK(BM_ReadInstancePlainNlohmann)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
