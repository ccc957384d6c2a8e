#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/entities/Layout.h"
#include "nesting/optimizer/sample/BestSamples.h"
#include "nesting/optimizer/sample/CoordinateDescent.h"
#include "nesting/optimizer/sample/UniformBBoxSampler.h"
#include "nesting/optimizer/util/Rng.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace pellwick::sample {

// How many samples a placement search draws and refines.
struct SampleBudget {
    std::uint64_t container_samples = 0;
    std::uint64_t focused_samples = 0;
    std::uint64_t best_sample_count = 0;
};

// Evaluates both candidates of a step with the same bound.
template<typename Evaluator>
std::array<eval::SampleEval, 2>
evaluate_pair(const std::array<quorrin::geometry::d_transformation::DTransformation, 2> &candidates,
              const eval::SampleEval &bound, Evaluator &evaluator)
{
    const eval::SampleEval first = evaluator.evaluate_sample(candidates[0], bound);
    const eval::SampleEval second = evaluator.evaluate_sample(candidates[1], bound);
    return { first, second };
}

template<typename Evaluator>
Sample refine_by_coordinate_descent(const Sample &start, Evaluator &evaluator,
                                    const CoordDescentConfig &config, util::Rng &rng)
{
    CoordinateDescent descent(start, config, rng);
    while (auto candidates = descent.ask()) {
        const auto evaluations = evaluate_pair(*candidates, descent.evaluation(), evaluator);
        // Ties go to the first candidate.
        const std::size_t pick = evaluations[1] < evaluations[0] ? 1 : 0;
        descent.tell({ (*candidates)[pick], evaluations[pick] }, rng);
    }
    return { descent.position(), descent.evaluation() };
}

// The best place for one item: its current place (when it has one), samples
// around it and across the container, the best few refined coarsely, the
// best of those refined finely. Consumes the evaluator; returns the sample
// and the number of evaluations.
template<typename Evaluator>
std::pair<std::optional<Sample>, std::uint64_t>
search_placement(const quorrin::entities::layout::Layout &layout,
                 const quorrin::entities::Item &item,
                 std::optional<quorrin::entities::layout::PItemKey> currentPk, Evaluator evaluator,
                 const SampleBudget &budget, util::Rng &rng)
{
    const float m = item_min_dimension(item);
    BestSamples keeper(budget.best_sample_count, 0.05f * m);
    auto keeperBound = [&] {
        return keeper.full() && !keeper.samples().empty() ? keeper.samples().back().second
                                                          : eval::SampleEval::invalid();
    };
    const auto &containerBox = layout.container().outer->bbox();

    std::optional<UniformBBoxSampler> focusSampler;
    if (currentPk) {
        const auto &placed = layout.placed_items().at(*currentPk, "key is not valid anymore");
        const auto current = placed.transformation;
        keeper.report(current, evaluator.evaluate_sample(current, eval::SampleEval::invalid()));
        focusSampler = UniformBBoxSampler::make(placed.shape->bbox(), item, containerBox);
    }
    const std::optional<UniformBBoxSampler> containerSampler
        = UniformBBoxSampler::make(containerBox, item, containerBox);

    auto drawFrom = [&](const UniformBBoxSampler &sampler, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto placement = sampler.sample(rng);
            keeper.report(placement, evaluator.evaluate_sample(placement, keeperBound()));
        }
    };
    if (focusSampler)
        drawFrom(*focusSampler, budget.focused_samples);
    if (containerSampler)
        drawFrom(*containerSampler, budget.container_samples);

    const CoordDescentConfig coarse = prerefine_cd_config(item);
    const std::vector<Sample> starts = keeper.samples();
    for (const Sample &start : starts) {
        const Sample refined = refine_by_coordinate_descent(start, evaluator, coarse, rng);
        keeper.report(refined.first, refined.second);
    }

    std::optional<Sample> result;
    if (auto best = keeper.best())
        result = refine_by_coordinate_descent(*best, evaluator, final_refine_cd_config(item), rng);
    return { result, evaluator.n_evals() };
}

} // namespace pellwick::sample
