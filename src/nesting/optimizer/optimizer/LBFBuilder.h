#pragma once

#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/optimizer/sample/Search.h"
#include "nesting/optimizer/util/Rng.h"

#include <cstdint>
#include <vector>

namespace pellwick::optimizer {

// Builds the first overlap-free layout: item copies largest first, each as far
// left, then down, as the placement search finds; an item that finds no place
// widens the strip by 20 % and tries again.
class LBFBuilder {
public:
    LBFBuilder(quorrin::probs::spp::entities::SPInstance instance, util::Rng rng,
               sample::SampleBudget samples);

    // Places every copy and fits the strip to them.
    LBFBuilder &construct();
    // Ids in insertion order: key (hull area x diameter) descending, id
    // ascending, each repeated by its remaining demand.
    std::vector<std::uint64_t> insertion_order() const;

    quorrin::probs::spp::entities::SPProblem &problem() { return m_problem; }
    quorrin::probs::spp::entities::SPProblem take_problem() { return std::move(m_problem); }

private:
    void insert_item(std::uint64_t id);

    quorrin::probs::spp::entities::SPInstance m_instance;
    quorrin::probs::spp::entities::SPProblem m_problem;
    util::Rng m_rng;
    sample::SampleBudget m_samples;
};

} // namespace pellwick::optimizer
