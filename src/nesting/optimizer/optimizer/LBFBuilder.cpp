#include "nesting/optimizer/optimizer/LBFBuilder.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/optimizer/eval/LBFEvaluator.h"

#include <algorithm>
#include <cstdio>

namespace pellwick::optimizer {

using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::entities::SPProblem;

LBFBuilder::LBFBuilder(SPInstance instance, util::Rng rng, sample::SampleBudget samples)
    : m_instance(std::move(instance))
    , m_problem(m_instance)
    , m_rng(rng)
    , m_samples(samples)
{
}

std::vector<std::uint64_t> LBFBuilder::insertion_order() const
{
    std::vector<std::pair<float, std::uint64_t>> keyed;
    for (std::uint64_t id = 0; id < m_instance.items().size(); ++id) {
        const auto &shape = *m_instance.item(id).shape;
        keyed.emplace_back(shape.surrogate().convex_hull_area * shape.diameter(), id);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::uint64_t> order;
    for (const auto &[key, id] : keyed)
        order.insert(order.end(), m_problem.remaining_demand()[id], id);
    return order;
}

LBFBuilder &LBFBuilder::construct()
{
    for (std::uint64_t id : insertion_order())
        insert_item(id);
    m_problem.fit_strip();
    return *this;
}

void LBFBuilder::insert_item(std::uint64_t id)
{
    const auto &item = m_instance.item(id);
    for (;;) {
        eval::LBFEvaluator evaluator(m_problem.layout(), item);
        auto [sample, evaluations] = sample::search_placement(
            m_problem.layout(), item, std::nullopt, std::move(evaluator), m_samples, m_rng);
        if (sample && sample->second.kind == eval::SampleEval::Kind::Clear) {
            m_problem.place_item({ id, sample->first });
            return;
        }
        m_problem.change_strip_width(m_problem.strip().width * 1.2f);
        float guard = 0.0f;
        for (const auto &[candidate, demand] : m_instance.items())
            guard += static_cast<float>(demand) * candidate.shape->diameter();
        guard *= 2.0f;
        if (!(guard > m_problem.strip().width)) {
            char width[64];
            std::snprintf(width, sizeof width, "%.3f", m_problem.strip().width);
            quorrin::util::fatal(std::string("strip-width is running away (>") + width + "), item "
                                 + std::to_string(id) + " does not seem to fit into the strip");
        }
    }
}

} // namespace pellwick::optimizer
