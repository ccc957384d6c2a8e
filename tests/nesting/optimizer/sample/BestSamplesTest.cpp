#include "nesting/optimizer/sample/BestSamples.h"

#include <gtest/gtest.h>

using pellwick::eval::SampleEval;
using pellwick::sample::BestSamples;
using quorrin::geometry::d_transformation::DTransformation;

namespace {
DTransformation at(float x, float y, float degrees = 0.0f)
{
    return DTransformation::make(degrees * 0.017453292f, { x, y });
}
} // namespace

TEST(BestSamplesTest, FullKeeperRefusesWorseKinds)
{
    BestSamples one(1, 0.5f);
    EXPECT_TRUE(one.report(at(0, 0), SampleEval::clear(3.0f)));
    EXPECT_FALSE(one.report(at(10, 10), SampleEval::collision(0.001f)));
    EXPECT_FALSE(one.report(at(10, 10), SampleEval::clear(3.0000002f))) << "not strictly better";
    EXPECT_TRUE(one.report(at(10, 10), SampleEval::clear(2.0f)));
    EXPECT_EQ(one.samples().size(), 1u);
    EXPECT_EQ(one.best()->first, at(10, 10));
    EXPECT_FALSE(one.report(at(5, 5), SampleEval::invalid()));
}

TEST(BestSamplesTest, SimilarPlacementsReplaceOrBlock)
{
    BestSamples keeper(3, 0.5f);
    EXPECT_TRUE(keeper.report(at(0, 0), SampleEval::collision(2.0f)));
    EXPECT_TRUE(keeper.report(at(5, 5), SampleEval::collision(1.0f)));
    // Similar to the first entry and better: it takes its place.
    EXPECT_TRUE(keeper.report(at(0.1f, 0.1f), SampleEval::clear(4.0f)));
    ASSERT_EQ(keeper.samples().size(), 2u);
    EXPECT_EQ(keeper.best()->first, at(0.1f, 0.1f));
    // Similar to a Clear entry: a Collision is refused.
    EXPECT_FALSE(keeper.report(at(0.2f, 0.2f), SampleEval::collision(0.1f)));
    // Rotations: 0.5 degree apart are similar, 1 degree and more are not;
    // 359.9 and 0.1 degrees are not.
    BestSamples angles(5, 0.5f);
    EXPECT_TRUE(angles.report(at(0, 0, 10.0f), SampleEval::clear(1.0f)));
    EXPECT_FALSE(angles.report(at(0, 0, 10.5f), SampleEval::clear(1.0f)));
    EXPECT_TRUE(angles.report(at(0, 0, 11.0f), SampleEval::clear(1.0f)));
    EXPECT_TRUE(angles.report(at(3, 3, 359.9f), SampleEval::clear(1.0f)));
    EXPECT_TRUE(angles.report(at(3, 3, 0.1f), SampleEval::clear(1.0f)));
    EXPECT_EQ(angles.samples().size(), 4u);
}
