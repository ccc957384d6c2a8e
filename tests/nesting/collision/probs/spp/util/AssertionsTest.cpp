#include "nesting/collision/probs/spp/util/Assertions.h"

#include "../SppTestSupport.h"

#include "nesting/collision/util/Assertions.h"

#include <gtest/gtest.h>

using namespace SppTest;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::probs::spp::entities::SPProblem;
using quorrin::probs::spp::util::assertions::instance_item_ids_correct;
using quorrin::probs::spp::util::assertions::problem_matches_solution;

TEST(SppAssertionsTest, ProblemMatchesItsOwnSaveOnly)
{
    SPProblem problem(importOrFail(
        instanceOf({ rectangleItem(0, 3, 0, 0, 4, 2), rectangleItem(1, 1, 0, 0, 2, 2) }, 10.0f)));
    problem.change_strip_width(40.0f);
    problem.place_item({ 0, DTransformation::make(0, { 5, 5 }) });
    const auto saved = problem.save();
    EXPECT_TRUE(problem_matches_solution(problem, saved));

    problem.place_item({ 1, DTransformation::make(0, { 15, 5 }) });
    CollisionTest::expectFatal([&] { problem_matches_solution(problem, saved); },
                               "assertion `left == right` failed");
    problem.restore(saved);
    EXPECT_TRUE(problem_matches_solution(problem, saved));
    problem.change_strip_width(30.0f);
    CollisionTest::expectFatal([&] { problem_matches_solution(problem, saved); }, "width: 30");
}

TEST(SppAssertionsTest, ItemIdsMustFollowTheirPositions)
{
    const SPInstance instance = importOrFail(
        instanceOf({ rectangleItem(0, 1, 0, 0, 4, 2), rectangleItem(1, 1, 0, 0, 2, 2) }, 10.0f));
    auto items = instance.items();
    EXPECT_TRUE(instance_item_ids_correct(items));
    EXPECT_TRUE(instance_item_ids_correct({}));
    std::swap(items[0], items[1]);
    EXPECT_FALSE(instance_item_ids_correct(items));
}

TEST(SppAssertionsTest, PrintLayoutWritesRebuildingStatements)
{
    SPProblem problem(importOrFail(instanceOf({ rectangleItem(0, 2, 0, 0, 4, 2) }, 10.0f)));
    problem.change_strip_width(0.5f);
    problem.place_item({ 0, DTransformation::make(1.5f, { 2.5f, -1 }) });
    testing::internal::CaptureStdout();
    quorrin::util::assertions::print_layout(problem.layout());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Layout layout(instance.container(1056964608));\n\n"
              "layout.place_item(instance.item(0), DTransformation::make(1.5, { 2.5, -1 }));\n");
}
