#include "nesting/optimizer/optimizer/Explore.h"

#include "../SeparationTestSupport.h"

#include "nesting/optimizer/optimizer/LBFBuilder.h"
#include "nesting/optimizer/util/Assertions.h"

#include <gtest/gtest.h>

using namespace SeparationTest;
using pellwick::optimizer::ExplorationConfig;
using pellwick::optimizer::Separator;
using pellwick::util::ReportKind;

namespace {

class KindListener : public pellwick::util::SolutionListener {
public:
    void report(ReportKind kind, const quorrin::probs::spp::entities::SPSolution &solution,
                const SPInstance &) override
    {
        kinds.push_back(kind);
        widths.push_back(solution.strip.width);
    }
    std::vector<ReportKind> kinds;
    std::vector<float> widths;
};

} // namespace

TEST(ExploreTest, PoolInsertsDirectlyBeforeTheLastEqualLoss)
{
    struct Case {
        std::vector<float> pool;
        float loss;
        std::size_t at;
    };
    const Case cases[] = {
        { {}, 3.0f, 0 },
        { { 1, 2, 2, 3 }, 2.0f, 2 },
        { { 1, 2, 2, 3 }, 0.5f, 0 },
        { { 1, 2, 2, 3 }, 4.0f, 4 },
        { { 1, 2, 3 }, 2.5f, 2 },
        { { 2 }, 2.0f, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(pellwick::optimizer::pool_insertion_index(c.pool, c.loss), c.at)
            << "loss " << c.loss << " into " << testing::PrintToString(c.pool);
}

TEST(ExploreTest, PoolPickFavoursTheBestAndStaysInRange)
{
    pellwick::util::Rng rng(12);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(pellwick::optimizer::pick_pool_index(1, 0.25f, rng), 0u);
    std::size_t best = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::size_t index = pellwick::optimizer::pick_pool_index(1000, 0.25f, rng);
        ASSERT_LE(index, 999u);
        best += index < 250;
    }
    // About 68 % in the best quarter.
    EXPECT_NEAR(best / 4000.0, 0.68, 0.04);
}

TEST(ExploreTest, StoppedAtTheStartReturnsTheStartingLayoutOnly)
{
    const SPInstance instance = starInstance(3, 6);
    pellwick::optimizer::LBFBuilder builder(instance, pellwick::util::Rng(1),
                                            pellwick::optimizer::LBFSampleBudget);
    builder.construct();
    Separator separator(instance, builder.take_problem(), pellwick::util::Rng(2),
                        ExplorationConfig().separation);
    auto stop = std::make_shared<std::atomic<bool>>(true);
    pellwick::util::SignalTerminator terminator(std::make_shared<std::atomic<bool>>(false), stop);
    KindListener listener;
    const auto feasible = pellwick::optimizer::run_explore_phase(instance, separator, listener,
                                                                 terminator, ExplorationConfig());
    ASSERT_EQ(feasible.size(), 1u);
    EXPECT_EQ(listener.kinds, std::vector<ReportKind> { ReportKind::ExplFeasible });
}

// With a few polls of budget the phase narrows a loose layout: every recorded
// solution is narrower than the one before, and each is overlap-free.
TEST(ExploreTest, RecordsEverNarrowerFeasibleLayouts)
{
    const SPInstance instance = starInstance(9, 8);
    const SPProblem problem = rowProblem(instance, 10.0f, 20.0f);
    SteppingClock clock(std::chrono::milliseconds(1));
    ExplorationConfig config;
    config.width_shrink_step = 0.05f;
    config.separation.stall_iteration_limit = 10;
    config.separation.worker_count = 2;
    Separator separator(instance, problem, pellwick::util::Rng(4), config.separation);
    pellwick::util::BasicTerminator terminator;
    terminator.new_timeout(std::chrono::milliseconds(400));
    KindListener listener;
    const auto feasible
        = pellwick::optimizer::run_explore_phase(instance, separator, listener, terminator, config);
    ASSERT_GE(feasible.size(), 2u);
    for (std::size_t i = 1; i < feasible.size(); ++i) {
        EXPECT_LT(feasible[i].strip.width, feasible[i - 1].strip.width);
        const auto layout
            = quorrin::entities::layout::Layout::from_snapshot(feasible[i].layout_snapshot);
        EXPECT_TRUE(layout.is_feasible());
    }
    EXPECT_EQ(listener.kinds.front(), ReportKind::ExplFeasible);
}

TEST(ExploreTest, DisruptionSwapsTwoItemsAndKeepsTheTrackerInStep)
{
    const SPInstance instance = starInstance(14, 6);
    Separator separator(instance, scatteredProblem(instance, 3, 50.0f), pellwick::util::Rng(8),
                        ExplorationConfig().separation);
    const auto before = separator.prob().save();
    pellwick::optimizer::disrupt_solution(separator, ExplorationConfig());
    std::size_t moved = 0;
    separator.prob().layout().placed_items().for_each([&](auto key, const auto &) {
        moved += !before.layout_snapshot.placed_items.contains(key);
    });
    EXPECT_GE(moved, 2u);
    EXPECT_EQ(separator.prob().layout().placed_items().size(), 6u);
    EXPECT_TRUE(pellwick::util::assertions::tracker_matches_layout(separator.ct(),
                                                                   separator.prob().layout()));
}
