#include "nesting/optimizer/optimizer/LBFBuilder.h"

#include "../../collision/probs/spp/SppTestSupport.h"

#include "nesting/optimizer/optimizer/Config.h"

#include <gtest/gtest.h>

using namespace SppTest;
using pellwick::optimizer::LBFBuilder;
using pellwick::util::Rng;

TEST(LBFBuilderTest, LargestFirstThenByIdEachRepeatedByItsDemand)
{
    const SPInstance instance = importOrFail(
        instanceOf({ rectangleItem(0, 1, 0, 0, 2, 2), rectangleItem(1, 3, 0, 0, 2, 2),
                     rectangleItem(2, 2, 0, 0, 6, 4) },
                   10.0f));
    const LBFBuilder builder(instance, Rng(1), pellwick::optimizer::LBFSampleBudget);
    EXPECT_EQ(builder.insertion_order(), (std::vector<std::uint64_t> { 2, 2, 0, 1, 1, 1 }));
}

TEST(LBFBuilderTest, FillsAndFitsTheStripWithoutOverlap)
{
    const SPInstance instance
        = importOrFail(instanceOf({ rectangleItem(0, 4, 0, 0, 10, 5),
                                    rectangleItem(1, 3, 0, 0, 4, 4, std::vector<float> { 0, 90 }) },
                                  10.0f));
    LBFBuilder builder(instance, Rng(3), pellwick::optimizer::LBFSampleBudget);
    builder.construct();
    auto &problem = builder.problem();
    EXPECT_EQ(problem.layout().placed_items().size(), 7u);
    EXPECT_TRUE(problem.layout().is_feasible());
    EXPECT_EQ(problem.remaining_demand(), (std::vector<std::uint64_t> { 0, 0 }));
    // Fitted: the width is the rightmost edge x 1.00001, not a widened width.
    float right = 0;
    problem.layout().placed_items().for_each(
        [&](auto, const auto &placed) { right = std::max(right, placed.shape->bbox().x_max); });
    EXPECT_EQ(problem.strip().width, right * 1.00001f);
    EXPECT_GT(problem.density(), 0.5f);
}

TEST(LBFBuilderTest, APartTallerThanTheStripRunsAway)
{
    const SPInstance instance = importOrFail(
        instanceOf({ rectangleItem(0, 2, 0, 0, 2, 11, std::vector<float> {}) }, 10.0f));
    LBFBuilder builder(instance, Rng(3), pellwick::optimizer::LBFSampleBudget);
    try {
        builder.construct();
        FAIL() << "no fatal error";
    } catch (const quorrin::util::FatalError &error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("strip-width is running away (>", 0), 0u) << text;
        EXPECT_NE(text.find("), item 0 does not seem to fit into the strip"), std::string::npos)
            << text;
        // The width is printed with three decimals.
        EXPECT_NE(text.find('.'), std::string::npos);
        EXPECT_EQ(text.find("), item") - text.find('.'), 4u) << text;
    }
}
