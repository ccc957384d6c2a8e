#include "nesting/collision/probs/spp/util/Assertions.h"

#include "nesting/collision/util/Assertions.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"

namespace quorrin::probs::spp::util::assertions {

bool problem_matches_solution(const entities::SPProblem &problem,
                              const entities::SPSolution &solution)
{
    if (!(problem.strip() == solution.strip))
        quorrin::util::fatal("assertion `left == right` failed\n  left: " + problem.strip().debug()
                             + "\n right: " + solution.strip.debug());
    const float problemDensity = problem.density();
    const float solutionDensity = solution.density(problem.instance());
    if (problemDensity != solutionDensity)
        quorrin::util::fatal("assertion `left == right` failed\n  left: "
                             + quorrin::util::float_text(problemDensity)
                             + "\n right: " + quorrin::util::float_text(solutionDensity));
    if (!quorrin::util::assertions::snapshot_matches_layout(problem.layout(),
                                                            solution.layout_snapshot))
        quorrin::util::fatal("assertion failed: snapshot_matches_layout(problem.layout, "
                             "solution.layout_snapshot)");
    return true;
}

bool instance_item_ids_correct(
    const std::vector<std::pair<quorrin::entities::Item, std::uint64_t>> &items)
{
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].first.id != k)
            return false;
    }
    return true;
}

} // namespace quorrin::probs::spp::util::assertions
