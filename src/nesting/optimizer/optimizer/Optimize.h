#pragma once

#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/optimizer/optimizer/Config.h"
#include "nesting/optimizer/util/Rng.h"
#include "nesting/optimizer/util/SolutionListener.h"
#include "nesting/optimizer/util/Terminator.h"

#include <optional>

namespace pellwick::optimizer {

// One whole run on the calling thread: the starting layout (from the given
// solution, or built left-bottom-fill), exploration, compression, and the
// final report (kind Final, once). Draws from `rng` only the seeds of its
// children, in a fixed order.
quorrin::probs::spp::entities::SPSolution
optimize(const quorrin::probs::spp::entities::SPInstance &instance, util::Rng &rng,
         util::SolutionListener &listener, util::Terminator &terminator,
         const ExplorationConfig &explCfg, const CompressionConfig &cmprCfg,
         const std::optional<quorrin::probs::spp::entities::SPSolution> &initialSolution);

} // namespace pellwick::optimizer
