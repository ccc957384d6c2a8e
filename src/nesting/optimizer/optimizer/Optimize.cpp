#include "nesting/optimizer/optimizer/Optimize.h"

#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/optimizer/LBFBuilder.h"

#include <vector>

namespace pellwick::optimizer {

using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::entities::SPProblem;
using quorrin::probs::spp::entities::SPSolution;

namespace {

constexpr const char *OptimizerTarget = "pellwick::optimizer";

// Exploration as far as it goes without the separator: it reports the
// starting layout and keeps it as the narrowest feasible one.
std::vector<SPSolution> exploreFromStart(const SPInstance &instance, SPProblem &problem,
                                         util::SolutionListener &listener)
{
    const SPSolution start = problem.save();
    listener.report(util::ReportKind::ExplFeasible, start, instance);
    return { start };
}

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
    util::Rng explorationRng = rng.child();
    (void)explorationRng;
    const std::vector<SPSolution> feasible = exploreFromStart(instance, *problem, listener);
    const SPSolution best = feasible.back();

    terminator.new_timeout(cmprCfg.time_limit);
    util::Rng compressionRng = rng.child();
    (void)compressionRng;
    const SPSolution final = best;

    listener.report(util::ReportKind::Final, final, instance);
    return final;
}

} // namespace pellwick::optimizer
