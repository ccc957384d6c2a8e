#pragma once

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/collision/util/ThreadPool.h"
#include "nesting/optimizer/optimizer/Config.h"
#include "nesting/optimizer/optimizer/SeparatorWorker.h"
#include "nesting/optimizer/quantify/CollisionTracker.h"
#include "nesting/optimizer/util/Rng.h"
#include "nesting/optimizer/util/SolutionListener.h"
#include "nesting/optimizer/util/Terminator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pellwick::optimizer {

// Removes the overlaps of a layout at a fixed strip width, or hands back the
// least overlapping layout it met. Each iteration lets every worker move the
// colliding items of its own copy in parallel and adopts the copy with the
// lowest weighted loss; iterations are grouped into strikes that end after a
// run without improvement. Driven from one thread; only the iterations use
// the separator's own pool.
class Separator {
public:
    using Result = std::pair<quorrin::probs::spp::entities::SPSolution, quantify::CollisionTracker>;

    Separator(quorrin::probs::spp::entities::SPInstance instance,
              quorrin::probs::spp::entities::SPProblem prob, util::Rng rng,
              const SeparatorConfig &config);

    // Ends by the strike limit, a zero loss, or the terminator (polled before
    // every strike and after every iteration); the problem then holds the
    // best layout met, which is returned with its tracker.
    Result separate_with_strikes(util::Terminator &terminator, util::SolutionListener &listener);
    // One parallel iteration: (item moves, sample evaluations).
    std::pair<std::uint64_t, std::uint64_t> move_items_multi();
    // Items whose centroid lies right of the split (default: half the old
    // width) shift by the change; tracker and workers start afresh.
    void change_strip_width(float newWidth, std::optional<float> splitPosition);
    void rollback(const quorrin::probs::spp::entities::SPSolution &solution,
                  const std::optional<quantify::CollisionTracker> &trackerSnapshot);
    quorrin::entities::layout::PItemKey
    move_item(quorrin::entities::layout::PItemKey key,
              const quorrin::geometry::d_transformation::DTransformation &transformation);

    const SeparatorConfig &config() const { return m_config; }
    const quorrin::probs::spp::entities::SPInstance &instance() const { return m_instance; }
    const quorrin::probs::spp::entities::SPProblem &prob() const { return m_prob; }
    const quantify::CollisionTracker &ct() const { return m_ct; }
    util::Rng &rng() { return m_rng; }
    std::size_t worker_count() const { return m_workers.size(); }

    // For the next phase's separator.
    quorrin::probs::spp::entities::SPInstance take_instance() { return std::move(m_instance); }
    quorrin::probs::spp::entities::SPProblem take_prob() { return std::move(m_prob); }

private:
    void rebuildWorkers();
    void log(const std::string &message) const;

    SeparatorConfig m_config;
    quorrin::probs::spp::entities::SPInstance m_instance;
    quorrin::probs::spp::entities::SPProblem m_prob;
    quantify::CollisionTracker m_ct;
    std::vector<SeparatorWorker> m_workers;
    util::Rng m_rng;
    std::unique_ptr<quorrin::util::ThreadPool> m_pool;
};

} // namespace pellwick::optimizer
