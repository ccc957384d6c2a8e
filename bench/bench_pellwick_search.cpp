// The optimizer's starting layout and its placement search: the left-bottom
// fill of 100 parts, and search_placement into a 60-part layout with free
// rotation (16 sampled angles) against a list of 360 allowed angles (the
// front end's 1-degree step). Evaluations per second are reported.
//   build/bench/bench_pellwick_search --benchmark_counters_tabular=true
#include "nesting/collision/io/Importer.h"
#include "nesting/collision/probs/spp/io/SPImportExport.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/eval/LBFEvaluator.h"
#include "nesting/optimizer/optimizer/Config.h"
#include "nesting/optimizer/optimizer/LBFBuilder.h"
#include "nesting/optimizer/sample/Search.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace quorrin;
namespace spp_ext = probs::spp::io::ext_repr;

probs::spp::entities::SPInstance partsInstance(int parts, std::optional<std::vector<float>> angles)
{
    util::log::set_sink([](auto, auto, auto) {});
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> jitter(0.8f, 1.0f), size(6.0f, 20.0f);
    spp_ext::ExtSPInstance ext;
    ext.name = "bench";
    ext.strip_height = 120.0f;
    for (int id = 0; id < parts; ++id) {
        const float outer = size(rng);
        io::ext_repr::ExtSPolygon ring;
        const int vertices = 8 + 2 * (id % 6);
        for (int i = 0; i < vertices; ++i) {
            const double a = 2.0 * M_PI * i / vertices;
            const float r = (i % 2 == 0 ? outer : outer * 0.6f) * jitter(rng);
            ring.points.push_back({ r * float(std::cos(a)), r * float(std::sin(a)) });
        }
        spp_ext::ExtItem item;
        item.base.id = std::uint64_t(id);
        item.base.shape = ring;
        item.base.allowed_orientations = angles;
        item.demand = 1;
        ext.items.push_back(std::move(item));
    }
    const pellwick::optimizer::OptimizerConfig config;
    io::import::Importer importer;
    importer.cde_config = config.cde_config;
    importer.shape_modify_config = config.shape_modify_config();
    return probs::spp::io::import_instance(importer, ext).take();
}

void BM_LBFConstruction(benchmark::State &state)
{
    const auto instance = partsInstance(100, std::nullopt);
    for (auto _ : state) {
        pellwick::optimizer::LBFBuilder builder(instance, pellwick::util::Rng(5),
                                                pellwick::optimizer::LBFSampleBudget);
        builder.construct();
        benchmark::DoNotOptimize(builder.problem().strip().width);
    }
}
BENCHMARK(BM_LBFConstruction)->Unit(benchmark::kMillisecond);

void BM_SearchPlacement(benchmark::State &state)
{
    std::optional<std::vector<float>> angles;
    if (state.range(0) == 360) {
        angles.emplace();
        for (int degree = 0; degree < 360; ++degree)
            angles->push_back(float(degree));
    }
    const auto instance = partsInstance(61, angles);
    // A filled layout of 60 parts; part 60 is the one searched for.
    std::vector<std::pair<entities::Item, std::uint64_t>> first(instance.items().begin(),
                                                                instance.items().end() - 1);
    pellwick::optimizer::LBFBuilder builder(
        probs::spp::entities::SPInstance(first, instance.strip()), pellwick::util::Rng(5),
        pellwick::optimizer::LBFSampleBudget);
    builder.construct();
    auto &problem = builder.problem();
    problem.change_strip_width(problem.strip().width * 1.2f);
    const auto &item = instance.item(60);
    pellwick::util::Rng rng(9);
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        auto [sample, n] = pellwick::sample::search_placement(
            problem.layout(), item, std::nullopt,
            pellwick::eval::LBFEvaluator(problem.layout(), item),
            pellwick::sample::SampleBudget { 50, 25, 3 }, rng);
        evaluations += n;
        benchmark::DoNotOptimize(sample);
    }
    state.counters["evals/s"]
        = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchPlacement)->Arg(16)->Arg(360)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
