#pragma once

#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/optimizer/optimizer/Config.h"
#include "nesting/optimizer/optimizer/Separator.h"
#include "nesting/optimizer/util/SolutionListener.h"
#include "nesting/optimizer/util/Terminator.h"

#include <chrono>
#include <cstdint>

namespace pellwick::optimizer {

// Squeezes the best feasible layout: each attempt restores it, cuts the strip
// narrower at a random position and separates; a success becomes the new
// best, a failure (in one decay mode) makes the next cut smaller. Ends when
// the step decays below its minimum or the terminator says so.
quorrin::probs::spp::entities::SPSolution
run_compress_phase(const quorrin::probs::spp::entities::SPInstance &instance, Separator &separator,
                   const quorrin::probs::spp::entities::SPSolution &start,
                   util::SolutionListener &listener, util::Terminator &terminator,
                   const CompressionConfig &config);

// The fraction the next attempt cuts off the best width.
float compression_shrink_step(const CompressionConfig &config, std::uint32_t failures,
                              std::chrono::nanoseconds elapsed);

} // namespace pellwick::optimizer
