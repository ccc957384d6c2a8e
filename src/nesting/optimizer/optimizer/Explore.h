#pragma once

#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/optimizer/optimizer/Config.h"
#include "nesting/optimizer/optimizer/Separator.h"
#include "nesting/optimizer/util/SolutionListener.h"
#include "nesting/optimizer/util/Terminator.h"

#include <cstddef>
#include <vector>

namespace pellwick::optimizer {

// Narrows the strip step by step: separates at each width, records every
// feasible layout and shrinks; a failed layout goes into a pool, from which
// one (better ones more often) is taken back and disrupted for the next try.
// Returns the feasible layouts, each narrower than the one before, the
// starting one first.
std::vector<quorrin::probs::spp::entities::SPSolution>
run_explore_phase(const quorrin::probs::spp::entities::SPInstance &instance, Separator &separator,
                  util::SolutionListener &listener, util::Terminator &terminator,
                  const ExplorationConfig &config);

// Swaps two large items of the separator's layout and carries the items
// resting on them along.
void disrupt_solution(Separator &separator, const ExplorationConfig &config);

// A pool of failed layouts sorted by loss: where a new entry goes (after
// smaller losses, directly before the last of equal ones).
std::size_t pool_insertion_index(const std::vector<float> &sortedLosses, float loss);
// A half-normal pick favouring the low-loss end of a pool of n entries.
std::size_t pick_pool_index(std::size_t n, float stddev, util::Rng &rng);

} // namespace pellwick::optimizer
