#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorrin::probs::spp::util::assertions {

// The solution describes the problem's current state: same strip, same
// density, every saved placement present. Otherwise the run stops.
bool problem_matches_solution(const entities::SPProblem &problem,
                              const entities::SPSolution &solution);

// The item at position k has id k.
bool instance_item_ids_correct(
    const std::vector<std::pair<quorrin::entities::Item, std::uint64_t>> &items);

} // namespace quorrin::probs::spp::util::assertions
