#include "nesting/optimizer/quantify/CollisionTracker.h"

#include "../SeparationTestSupport.h"

#include "nesting/optimizer/quantify/Quantify.h"
#include "nesting/optimizer/util/Assertions.h"

#include <gtest/gtest.h>

using namespace SeparationTest;
using pellwick::quantify::CollisionTracker;
using pellwick::quantify::PairMatrix;
using quorrin::entities::layout::PItemKey;

namespace {

std::vector<PItemKey> keysOf(const SPProblem &problem)
{
    std::vector<PItemKey> keys;
    problem.layout().placed_items().for_each(
        [&](PItemKey key, const auto &) { keys.push_back(key); });
    return keys;
}

} // namespace

TEST(CollisionTrackerTest, UpperTriangleIndexIsSymmetric)
{
    const std::size_t expected[3][3] = { { 0, 1, 2 }, { 1, 3, 4 }, { 2, 4, 5 } };
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(PairMatrix::index(i, j, 3), expected[i][j]) << i << "," << j;
    }
    EXPECT_EQ(PairMatrix(4).entries().size(), 10u);
}

TEST(CollisionTrackerTest, WeightsGrowWithLossAndDecayToOne)
{
    const SPInstance instance = starInstance(5, 3);
    const SPProblem problem = rowProblem(instance, 20.0f, 30.0f, 120.0f);
    CollisionTracker tracker(problem.layout());
    ASSERT_EQ(tracker.get_total_loss(), 0.0f);
    tracker.container_entries_mut()[0].loss = 1.0f;
    tracker.container_entries_mut()[1].loss = 4.0f;
    tracker.pair_matrix_mut().at(1, 2).weight = 1.02f;
    tracker.update_weights();
    EXPECT_EQ(tracker.container_entries()[0].weight, 1.2f + 0.25f * 0.79999995f);
    EXPECT_EQ(tracker.container_entries()[1].weight, 2.0f);
    EXPECT_EQ(tracker.container_entries()[2].weight, 1.0f); // 0.95, floored
    EXPECT_EQ(tracker.pair_matrix().at(1, 2).weight, 1.0f); // 1.02 x 0.95 < 1
    // A NaN loss is left out of the maximum.
    tracker.container_entries_mut()[2].loss = std::nanf("");
    tracker.update_weights();
    EXPECT_EQ(tracker.container_entries()[1].weight, 4.0f);
    EXPECT_EQ(tracker.container_entries()[2].weight, 1.0f);
}

TEST(CollisionTrackerTest, MovesKeepTheIndexAndMatchAFreshTracker)
{
    const SPInstance instance = starInstance(11, 12);
    SPProblem problem = scatteredProblem(instance, 3, 60.0f);
    CollisionTracker tracker(problem.layout());
    ASSERT_GT(tracker.get_total_loss(), 0.0f);
    EXPECT_TRUE(pellwick::util::assertions::tracker_matches_layout(tracker, problem.layout()));

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-5.0f, 65.0f), y(-5.0f, 45.0f);
    for (int move = 0; move < 30; ++move) {
        const auto keys = keysOf(problem);
        const PItemKey key = keys[static_cast<std::size_t>(move) % keys.size()];
        const std::size_t index = tracker.index_of(key);
        const auto removed = problem.remove_item(key);
        const PItemKey moved = problem.place_item(
            { removed.item_id, DTransformation::make(0.3f * move, { x(rng), y(rng) }) });
        tracker.register_item_move(problem.layout(), key, moved);
        ASSERT_EQ(tracker.index_of(moved), index);
        EXPECT_FALSE(tracker.tracks(key));
        EXPECT_EQ(tracker.get_pair_loss(moved, moved), 0.0f);
    }
    EXPECT_TRUE(pellwick::util::assertions::tracker_matches_layout(tracker, problem.layout()));
    // Totals: each pair once, container entries added.
    float sum = 0.0f;
    for (PItemKey key : keysOf(problem))
        sum += tracker.get_loss(key);
    float containers = 0.0f;
    for (const auto &entry : tracker.container_entries())
        containers += entry.loss;
    EXPECT_NEAR(tracker.get_total_loss(), (sum + containers) / 2.0f, 1e-3f * sum);
}

TEST(CollisionTrackerTest, RestoreTakesLossesAndKeysButKeepsWeights)
{
    const SPInstance instance = starInstance(2, 8);
    SPProblem problem = scatteredProblem(instance, 9, 40.0f);
    CollisionTracker tracker(problem.layout());
    const auto saved = problem.save();
    const CollisionTracker snapshot = tracker.save();
    tracker.update_weights();
    tracker.update_weights();
    const auto weights = tracker.pair_matrix().entries();

    const PItemKey key = keysOf(problem).front();
    const auto removed = problem.remove_item(key);
    const PItemKey moved
        = problem.place_item({ removed.item_id, DTransformation::make(0, { 500, 500 }) });
    tracker.register_item_move(problem.layout(), key, moved);

    problem.restore(saved);
    tracker.restore_but_keep_weights(snapshot, problem.layout());
    EXPECT_TRUE(tracker.tracks(key));
    EXPECT_EQ(tracker.get_total_loss(), snapshot.get_total_loss());
    for (std::size_t p = 0; p < weights.size(); ++p)
        EXPECT_EQ(tracker.pair_matrix().entries()[p].weight, weights[p].weight);
}

TEST(CollisionTrackerTest, ChangedPairLossFailsTheCheck)
{
    const SPInstance instance = starInstance(4, 10);
    SPProblem problem = scatteredProblem(instance, 5, 30.0f);
    CollisionTracker tracker(problem.layout());
    auto &entries = tracker.pair_matrix_mut().entries();
    const auto colliding = std::find_if(entries.begin(), entries.end(),
                                        [](const auto &entry) { return entry.loss > 0.0f; });
    ASSERT_NE(colliding, entries.end());
    colliding->loss *= 1.05f; // within 10 %
    EXPECT_TRUE(pellwick::util::assertions::tracker_matches_layout(tracker, problem.layout()));
    colliding->loss *= 1.2f;
    testing::internal::CaptureStderr();
    CollisionTest::expectFatal(
        [&] { pellwick::util::assertions::tracker_matches_layout(tracker, problem.layout()); },
        "tracker error");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("stored loss"), std::string::npos);
}
