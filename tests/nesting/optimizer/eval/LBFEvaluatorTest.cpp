#include "nesting/optimizer/eval/LBFEvaluator.h"

#include "../OptimizerTestSupport.h"

#include <gtest/gtest.h>

using namespace OptimizerTest;
using pellwick::eval::LBFEvaluator;
using pellwick::eval::SampleEval;
using quorrin::entities::AllowedRotations;
using quorrin::geometry::d_transformation::DTransformation;

TEST(LBFEvaluatorTest, ScoresFreePlacesLeftThenDownAndRefusesCollisions)
{
    const auto container
        = CollisionTest::makeContainer(1, CollisionTest::rectangle(0, 0, 100, 10), {});
    quorrin::entities::layout::Layout layout(container);
    const auto item = rectangleItem(4, 2, AllowedRotations::none());
    layout.place_item(item, DTransformation::make(0, { 50, 5 }));

    LBFEvaluator evaluator(layout, item);
    // Box right edge 12, top 4; pole centre (10, 3): 10 x (12 + 10) + (4 + 3).
    const SampleEval free
        = evaluator.evaluate_sample(DTransformation::make(0, { 10, 3 }), std::nullopt);
    ASSERT_EQ(free.kind, SampleEval::Kind::Clear);
    EXPECT_FLOAT_EQ(free.loss, 227.0f);
    // The bound is not used.
    EXPECT_EQ(evaluator.evaluate_sample(DTransformation::make(0, { 10, 3 }), SampleEval::clear(0)),
              free);
    const auto farther
        = evaluator.evaluate_sample(DTransformation::make(0, { 20, 3 }), std::nullopt);
    EXPECT_LT(free, farther);

    struct Case {
        const char *name;
        DTransformation at;
    } invalid[] = { { "on the placed item", DTransformation::make(0, { 50, 5 }) },
                    { "overlapping its edge", DTransformation::make(0, { 53, 5 }) },
                    { "outside the strip", DTransformation::make(0, { 10, 9.5f }) },
                    { "left of the strip", DTransformation::make(0, { -5, 5 }) } };
    for (const Case &c : invalid) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evaluator.evaluate_sample(c.at, std::nullopt), SampleEval::invalid());
    }
    EXPECT_EQ(evaluator.n_evals(), 7u);
}
