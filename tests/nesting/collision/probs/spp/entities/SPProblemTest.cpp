#include "nesting/collision/probs/spp/entities/SPProblem.h"

#include "../SppTestSupport.h"

#include "nesting/collision/util/Clock.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>

using namespace SppTest;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::probs::spp::entities::ItemPlacement;
using quorrin::probs::spp::entities::SPProblem;
using quorrin::probs::spp::entities::Strip;

namespace {

// Two 10 x 5 rectangles (demand 3) and a 4 x 4 square (demand 1), height 10.
SPInstance twoItemInstance()
{
    return importOrFail(
        instanceOf({ rectangleItem(0, 3, 0, 0, 10, 5), rectangleItem(1, 1, 0, 0, 4, 4) }, 10.0f));
}

std::size_t placedCount(const SPProblem &problem) { return problem.layout().placed_items().size(); }

} // namespace

TEST(SPProblemTest, NewProblemHasTheDemandsAndAnEmptyFeasibleLayout)
{
    const SPInstance instance = twoItemInstance();
    const SPProblem problem(instance);
    EXPECT_EQ(problem.remaining_demand(), (std::vector<std::uint64_t> { 3, 1 }));
    EXPECT_EQ(placedCount(problem), 0u);
    EXPECT_TRUE(problem.layout().is_feasible());
    EXPECT_EQ(problem.strip(), instance.strip());
    EXPECT_EQ(problem.layout().container().id,
              std::bit_cast<std::uint32_t>(instance.strip().width));
    EXPECT_EQ(instance.total_item_qty(), 4u);
    EXPECT_FLOAT_EQ(instance.item_area(), 3 * 50.0f + 16.0f);
}

TEST(SPProblemTest, PlacingAndRemovingTracksTheDemand)
{
    SPProblem problem(twoItemInstance());
    problem.change_strip_width(100.0f);
    const auto first = problem.place_item({ 0, DTransformation::make(0, { 10, 5 }) });
    problem.place_item({ 0, DTransformation::make(0, { 30, 5 }) });
    EXPECT_EQ(problem.remaining_demand()[0], 1u);
    const ItemPlacement removed = problem.remove_item(first);
    EXPECT_EQ(removed.item_id, 0u);
    EXPECT_EQ(removed.transformation, DTransformation::make(0, { 10, 5 }));
    EXPECT_EQ(problem.remaining_demand()[0], 2u);
    EXPECT_EQ(problem.remaining_demand()[1], 1u);
}

TEST(SPProblemTest, FitStripUsesTheRightmostEdgeAndTheOffset)
{
    const SPInstance instance = twoItemInstance();
    struct Case {
        const char *name;
        std::optional<float> offset;
        float width;
    } cases[] = { { "offset 2", 2.0f, 80.0f * 1.00001f + 2.0f },
                  { "no offset", std::nullopt, 80.0f * 1.00001f } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Strip strip = instance.strip();
        strip.shape_modify_config.offset = c.offset;
        SPProblem problem(SPInstance(instance.items(), strip));
        problem.change_strip_width(200.0f);
        // The 10-wide item centred at x 75 reaches 80.0; the square stays left of it.
        problem.place_item({ 0, DTransformation::make(0, { 75, 2.5f }) });
        problem.place_item({ 1, DTransformation::make(0, { 20, 2 }) });
        const auto keysBefore = problem.layout().placed_items().size();
        problem.fit_strip();
        EXPECT_EQ(problem.strip().width, c.width);
        EXPECT_EQ(problem.layout().container().id, std::bit_cast<std::uint32_t>(c.width));
        EXPECT_EQ(problem.layout().placed_items().size(), keysBefore);
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST(SPProblemTest, BrokenWidthsStopTheRun)
{
    SPProblem problem(twoItemInstance());
    CollisionTest::expectFatal([&] { problem.fit_strip(); }, "");
    CollisionTest::expectFatal([&] { problem.change_strip_width(0.0f); },
                               "strip width must be positive");
    CollisionTest::expectFatal([&] { problem.change_strip_width(NAN); },
                               "strip width must be positive");
    CollisionTest::expectFatal(
        [&] {
            problem.place_item({ 2, DTransformation::empty() });
        },
        "index out of bounds");
}

TEST(SPProblemTest, NarrowingKeepsKeysAndRaisesTheDensity)
{
    SPProblem problem(twoItemInstance());
    problem.change_strip_width(100.0f);
    const auto a = problem.place_item({ 0, DTransformation::make(0, { 10, 5 }) });
    const auto b = problem.place_item({ 1, DTransformation::make(0, { 30, 5 }) });
    const float before = problem.density();
    EXPECT_FLOAT_EQ(before, 66.0f / 1000.0f);
    problem.change_strip_width(50.0f);
    EXPECT_TRUE(problem.layout().placed_items().contains(a));
    EXPECT_TRUE(problem.layout().placed_items().contains(b));
    EXPECT_GT(problem.density(), before);
    EXPECT_FLOAT_EQ(problem.density(), 66.0f / 500.0f);
}

TEST(SPProblemTest, RestoreBringsBackWidthItemsAndDemands)
{
    SPProblem problem(twoItemInstance());
    problem.change_strip_width(100.0f);
    const auto a = problem.place_item({ 0, DTransformation::make(0, { 10, 5 }) });
    const auto b = problem.place_item({ 1, DTransformation::make(0, { 30, 5 }) });
    const auto saved = problem.save();

    problem.change_strip_width(90.0f);
    problem.remove_item(a);
    problem.place_item({ 0, DTransformation::make(0, { 60, 5 }) });
    problem.place_item({ 0, DTransformation::make(0, { 70, 5 }) });

    problem.restore(saved);
    EXPECT_EQ(problem.strip().width, 100.0f);
    EXPECT_EQ(problem.layout().container().id, std::bit_cast<std::uint32_t>(100.0f));
    EXPECT_EQ(placedCount(problem), 2u);
    EXPECT_TRUE(problem.layout().placed_items().contains(a));
    EXPECT_TRUE(problem.layout().placed_items().contains(b));
    EXPECT_EQ(problem.remaining_demand(), (std::vector<std::uint64_t> { 2, 0 }));
    EXPECT_TRUE(problem.layout().is_feasible());

    // In place at the same width too.
    problem.place_item({ 0, DTransformation::make(0, { 60, 5 }) });
    problem.restore(saved);
    EXPECT_EQ(placedCount(problem), 2u);
    EXPECT_EQ(problem.remaining_demand(), (std::vector<std::uint64_t> { 2, 0 }));
}

TEST(SPProblemTest, SavesOfOneStateAgree)
{
    using namespace std::chrono;
    auto t = steady_clock::time_point(seconds(100));
    auto previous
        = quorrin::util::clock::set_clock_for_testing([&] { return t += milliseconds(1); });
    SPProblem problem(twoItemInstance());
    problem.change_strip_width(100.0f);
    problem.place_item({ 0, DTransformation::make(0, { 10, 5 }) });
    const auto first = problem.save();
    const auto second = problem.save();
    quorrin::util::clock::set_clock_for_testing(previous);
    EXPECT_EQ(first.strip, second.strip);
    EXPECT_EQ(first.density(problem.instance()), second.density(problem.instance()));
    EXPECT_EQ(first.density(problem.instance()), problem.density());
    EXPECT_LT(first.timestamp, second.timestamp);
}

TEST(SPProblemTest, StripContainerIdIsTheWidthsBitPattern)
{
    auto strip = Strip::make(10.0f, CollisionTest::engineConfig(), {}, 0.5f);
    ASSERT_TRUE(strip.ok());
    EXPECT_EQ(strip.value().to_container().id, 1056964608u);
    EXPECT_FLOAT_EQ(strip.value().to_container().area(), 5.0f);

    struct Case {
        float height;
        float width;
        const char *message;
    } cases[] = { { 0.0f, 1.0f, "strip height must be positive" },
                  { NAN, NAN, "strip height must be positive" },
                  { 1.0f, -1.0f, "strip width must be positive" },
                  { 1.0f, NAN, "strip width must be positive" } };
    for (const Case &c : cases) {
        auto refused = Strip::make(c.height, CollisionTest::engineConfig(), {}, c.width);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().text(), c.message);
    }
}

TEST(SPProblemTest, InstanceRefusesGapsAndContainerLookups)
{
    const SPInstance instance = twoItemInstance();
    auto items = instance.items();
    std::swap(items[0], items[1]);
    CollisionTest::expectFatal([&] { SPInstance(items, instance.strip()); },
                               "All items should have consecutive IDs starting from 0");
    CollisionTest::expectFatal([&] { instance.container(0); },
                               "no predefined containers for strip packing instances");
    CollisionTest::expectFatal([&] { instance.item(2); }, "index out of bounds");
}
