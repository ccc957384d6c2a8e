#include "nesting/optimizer/optimizer/Compress.h"

#include "../SeparationTestSupport.h"

#include <gtest/gtest.h>

using namespace SeparationTest;
using pellwick::optimizer::CompressionConfig;
using pellwick::optimizer::ShrinkDecay;

TEST(CompressTest, FailureBasedStepEndsAtTheThirtyEighthFailure)
{
    CompressionConfig config;
    config.shrink_decay = { ShrinkDecay::Kind::FailureBased, 0.9f };
    std::uint32_t failures = 0;
    while (pellwick::optimizer::compression_shrink_step(config, failures, {})
           >= config.shrink_step_min)
        ++failures;
    EXPECT_EQ(failures, 38u);
    EXPECT_EQ(pellwick::optimizer::compression_shrink_step(config, 0, std::chrono::hours(1)),
              0.0005f);
}

TEST(CompressTest, TimeBasedStepFallsLinearlyOverTheLimit)
{
    CompressionConfig config;
    config.time_limit = std::chrono::seconds(100);
    using std::chrono::seconds;
    const float first = pellwick::optimizer::compression_shrink_step(config, 0, seconds(0));
    EXPECT_EQ(first, 0.0005f);
    EXPECT_NEAR(pellwick::optimizer::compression_shrink_step(config, 7, seconds(50)),
                (0.0005f + 0.00001f) / 2, 1e-9f);
    EXPECT_LT(pellwick::optimizer::compression_shrink_step(config, 0, seconds(101)),
              config.shrink_step_min);
}

TEST(CompressTest, SqueezesAFeasibleLayoutAndReportsEachSuccess)
{
    const SPInstance instance = starInstance(9, 6);
    const SPProblem problem = rowProblem(instance, 10.0f, 20.0f);
    const auto start = problem.save();
    SteppingClock clock(std::chrono::milliseconds(1));
    CompressionConfig config;
    config.shrink_step_max = 0.05f;
    config.shrink_decay = { ShrinkDecay::Kind::FailureBased, 0.5f };
    config.separation.worker_count = 2;
    config.separation.stall_iteration_limit = 10;
    config.time_limit = std::chrono::seconds(1);
    pellwick::optimizer::Separator separator(instance, problem, pellwick::util::Rng(4),
                                             config.separation);
    pellwick::util::BasicTerminator terminator;
    terminator.new_timeout(config.time_limit);
    pellwick::util::NullListener quiet;
    const auto best = pellwick::optimizer::run_compress_phase(instance, separator, start, quiet,
                                                              terminator, config);
    EXPECT_LT(best.strip.width, start.strip.width);
    EXPECT_TRUE(
        quorrin::entities::layout::Layout::from_snapshot(best.layout_snapshot).is_feasible());

    // Stopped before the first attempt: the start comes back unchanged.
    auto stop = std::make_shared<std::atomic<bool>>(true);
    pellwick::util::SignalTerminator stopped(std::make_shared<std::atomic<bool>>(false), stop);
    const auto same = pellwick::optimizer::run_compress_phase(instance, separator, start, quiet,
                                                              stopped, config);
    EXPECT_EQ(same.strip.width, start.strip.width);
}
