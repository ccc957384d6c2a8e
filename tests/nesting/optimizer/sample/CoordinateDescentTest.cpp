#include "nesting/optimizer/sample/CoordinateDescent.h"

#include "nesting/optimizer/sample/Search.h"

#include <gtest/gtest.h>

#include <cmath>

using pellwick::eval::SampleEval;
using pellwick::sample::CoordDescentConfig;
using pellwick::sample::CoordinateDescent;
using pellwick::sample::StepAxis;
using quorrin::geometry::d_transformation::DTransformation;

namespace {

// Scores placements by their distance from (3, -2); counts its evaluations.
struct BowlEvaluator {
    std::uint64_t evaluations = 0;
    SampleEval evaluate_sample(const DTransformation &dt, std::optional<SampleEval>)
    {
        ++evaluations;
        const auto [x, y] = dt.translation();
        return SampleEval::clear(std::hypot(x - 3.0f, y + 2.0f));
    }
    std::uint64_t n_evals() const { return evaluations; }
};

} // namespace

TEST(CoordinateDescentTest, DescendsToTheMinimum)
{
    pellwick::util::Rng rng(5);
    BowlEvaluator evaluator;
    const DTransformation start = DTransformation::make(0, { 20, 20 });
    const auto result = pellwick::sample::refine_by_coordinate_descent(
        { start, evaluator.evaluate_sample(start, std::nullopt) }, evaluator,
        CoordDescentConfig { 1.0f, 0.001f, 0.1f, 0.01f, false }, rng);
    EXPECT_NEAR(result.first.translation().first, 3.0f, 0.01f);
    EXPECT_NEAR(result.first.translation().second, -2.0f, 0.01f);
    EXPECT_EQ(result.first.rotation(), 0.0f) << "no rotation axis without rotate";
}

TEST(CoordinateDescentTest, StepsAndStops)
{
    pellwick::util::Rng rng(1);
    const DTransformation start = DTransformation::make(0, { 0, 0 });
    // Non-positive steps (an item without width) end at once.
    for (float step : { 0.0f, -1.0f, NAN }) {
        CoordinateDescent idle({ start, SampleEval::clear(1) }, { step, step, 0.1f, 0.01f, false },
                               rng);
        EXPECT_FALSE(idle.ask().has_value());
    }
    // Steps below their limits: finished without evaluating.
    CoordinateDescent done({ start, SampleEval::clear(1) }, { 0.5f, 1.0f, 0.1f, 0.01f, false },
                           rng);
    EXPECT_FALSE(done.ask().has_value());

    // Diagonal steps scale by the square roots of 0.5 and 1.1.
    for (int attempt = 0; attempt < 100; ++attempt) {
        CoordinateDescent descent({ start, SampleEval::clear(1) },
                                  { 1.0f, 0.01f, 0.1f, 0.01f, false }, rng);
        if (descent.axis() != StepAxis::ForwardDiagonal)
            continue;
        const auto candidates = descent.ask();
        ASSERT_TRUE(candidates.has_value());
        descent.tell({ (*candidates)[0], SampleEval::clear(0.5f) }, rng);
        EXPECT_EQ(descent.x_step(), std::sqrt(1.1f));
        EXPECT_EQ(descent.axis(), StepAxis::ForwardDiagonal) << "an improvement keeps the axis";
        const auto next = descent.ask();
        descent.tell({ (*next)[0], SampleEval::clear(0.5f) }, rng);
        EXPECT_EQ(descent.x_step(), std::sqrt(1.1f) * std::sqrt(0.5f));
        EXPECT_EQ(descent.y_step(), descent.x_step());
        return;
    }
    FAIL() << "no forward diagonal drawn";
}
