#pragma once

#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/optimizer/quantify/CollisionTracker.h"
#include "nesting/optimizer/sample/Search.h"
#include "nesting/optimizer/util/Rng.h"

#include <cstdint>
#include <utility>

namespace pellwick::optimizer {

// One parallel agent of the separator: a private copy of problem and tracker
// in which it moves every colliding item once per iteration, in its own
// random order, to the best place the placement search finds under the
// current weights. Workers differ only in their generators.
class SeparatorWorker {
public:
    SeparatorWorker(quorrin::probs::spp::entities::SPProblem prob, quantify::CollisionTracker ct,
                    util::Rng rng, sample::SampleBudget samples);

    // The master state; the generator carries on.
    void load(const quorrin::probs::spp::entities::SPSolution &master,
              const quantify::CollisionTracker &masterTracker);
    // (moves, sample evaluations).
    std::pair<std::uint64_t, std::uint64_t> move_items();
    quorrin::entities::layout::PItemKey
    move_item(quorrin::entities::layout::PItemKey key,
              const quorrin::geometry::d_transformation::DTransformation &transformation);

    const quorrin::probs::spp::entities::SPProblem &prob() const { return m_prob; }
    const quantify::CollisionTracker &ct() const { return m_ct; }

private:
    quorrin::probs::spp::entities::SPProblem m_prob;
    quantify::CollisionTracker m_ct;
    util::Rng m_rng;
    sample::SampleBudget m_samples;
};

// Tests make workers fail: the function runs at the start of every worker's
// moves, on the pool's threads. Null removes it.
void set_worker_fault_for_testing(void (*fault)());

} // namespace pellwick::optimizer
