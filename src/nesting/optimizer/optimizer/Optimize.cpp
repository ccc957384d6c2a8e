#include "nesting/optimizer/optimizer/Optimize.h"

#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/optimizer/Compress.h"
#include "nesting/optimizer/optimizer/Explore.h"
#include "nesting/optimizer/optimizer/LBFBuilder.h"
#include "nesting/optimizer/optimizer/Separator.h"

#include <vector>

namespace pellwick::optimizer {

using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::entities::SPProblem;
using quorrin::probs::spp::entities::SPSolution;

namespace {
constexpr const char *OptimizerTarget = "pellwick::optimizer";
} // namespace

SPSolution optimize(const SPInstance &instance, util::Rng &rng, util::SolutionListener &listener,
                    util::Terminator &terminator, const ExplorationConfig &explCfg,
                    const CompressionConfig &cmprCfg,
                    const std::optional<SPSolution> &initialSolution)
{
    std::optional<SPProblem> problem;
    if (initialSolution) {
        quorrin::util::log::info(OptimizerTarget,
                                 "[OPT] warm starting from provided initial solution");
        problem.emplace(instance);
        problem->restore(*initialSolution);
    } else {
        LBFBuilder builder(instance, rng.child(), LBFSampleBudget);
        builder.construct();
        problem.emplace(builder.take_problem());
    }

    terminator.new_timeout(explCfg.time_limit);
    Separator exploration(instance, std::move(*problem), rng.child(), explCfg.separation);
    std::vector<SPSolution> feasible
        = run_explore_phase(instance, exploration, listener, terminator, explCfg);
    const SPSolution best = feasible.back();

    terminator.new_timeout(cmprCfg.time_limit);
    const util::Rng compressionRng = rng.child();
    Separator compression(exploration.take_instance(), exploration.take_prob(), compressionRng,
                          cmprCfg.separation);
    const SPSolution final
        = run_compress_phase(instance, compression, best, listener, terminator, cmprCfg);

    listener.report(util::ReportKind::Final, final, instance);
    return final;
}

} // namespace pellwick::optimizer
