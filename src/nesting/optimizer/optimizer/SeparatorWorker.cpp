#include "nesting/optimizer/optimizer/SeparatorWorker.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/optimizer/eval/SeparationEvaluator.h"

#include <atomic>
#include <vector>

namespace pellwick::optimizer {

using quorrin::entities::layout::PItemKey;

namespace {
std::atomic<void (*)()> s_workerFault { nullptr };
} // namespace

void set_worker_fault_for_testing(void (*fault)()) { s_workerFault.store(fault); }
using quorrin::probs::spp::entities::SPProblem;
using quorrin::probs::spp::entities::SPSolution;

SeparatorWorker::SeparatorWorker(SPProblem prob, quantify::CollisionTracker ct, util::Rng rng,
                                 sample::SampleBudget samples)
    : m_prob(std::move(prob))
    , m_ct(std::move(ct))
    , m_rng(rng)
    , m_samples(samples)
{
}

void SeparatorWorker::load(const SPSolution &master,
                           const quantify::CollisionTracker &masterTracker)
{
    m_prob.restore(master);
    m_ct = masterTracker;
}

std::pair<std::uint64_t, std::uint64_t> SeparatorWorker::move_items()
{
    if (const auto fault = s_workerFault.load())
        fault();
    std::vector<PItemKey> candidates;
    m_prob.layout().placed_items().for_each([&](PItemKey key, const auto &) {
        if (m_ct.get_loss(key) > 0.0f)
            candidates.push_back(key);
    });
    if (candidates.empty())
        return { 0, 0 };
    if (candidates.size() > 1) {
        for (std::size_t i = 0; i < candidates.size(); ++i)
            std::swap(candidates[i], candidates[m_rng.below(i + 1)]);
    }
    std::uint64_t moves = 0;
    std::uint64_t evals = 0;
    for (PItemKey key : candidates) {
        if (!(m_ct.get_loss(key) > 0.0f))
            continue;
        const auto &layout = m_prob.layout();
        const auto &placed = layout.placed_items().at(key, "key is not valid anymore");
        const auto &item = m_prob.instance().item(placed.item_id);
        eval::SeparationEvaluator evaluator(layout, item, key, m_ct);
        auto [best, count]
            = sample::search_placement(layout, item, key, std::move(evaluator), m_samples, m_rng);
        if (!best)
            quorrin::util::fatal("search_placement should always return a sample");
        move_item(key, best->first);
        ++moves;
        evals += count;
    }
    return { moves, evals };
}

PItemKey SeparatorWorker::move_item(PItemKey key,
                                    const quorrin::geometry::d_transformation::DTransformation &to)
{
    const auto itemId = m_prob.layout().placed_items().at(key, "key is not valid anymore").item_id;
    m_prob.instance().item(itemId);
    m_ct.index_of(key);
    m_prob.remove_item(key);
    const PItemKey newKey = m_prob.place_item({ itemId, to });
    m_ct.register_item_move(m_prob.layout(), key, newKey);
    return newKey;
}

} // namespace pellwick::optimizer
