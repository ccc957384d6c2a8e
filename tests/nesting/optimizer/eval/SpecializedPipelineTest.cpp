#include "nesting/optimizer/eval/SpecializedPipeline.h"

#include "../SeparationTestSupport.h"

#include "nesting/optimizer/eval/SeparationEvaluator.h"
#include "nesting/optimizer/quantify/Quantify.h"
#include "nesting/optimizer/util/Assertions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SeparationTest;
using pellwick::eval::SampleEval;
using pellwick::eval::SeparationEvaluator;
using pellwick::eval::SpecializedHazardCollector;
using pellwick::quantify::CollisionTracker;
using quorrin::collision_detection::hazards::HazardKind;
using quorrin::entities::layout::PItemKey;

TEST(SpecializedPipelineTest, EdgesVisitedInBitReversedOrder)
{
    const std::vector<std::pair<std::size_t, std::vector<std::size_t>>> cases = {
        { 0, {} },
        { 1, { 0 } },
        { 3, { 0, 2, 1 } },
        { 4, { 0, 2, 1, 3 } },
        { 5, { 0, 4, 2, 1, 3 } },
        { 8, { 0, 4, 2, 6, 1, 5, 3, 7 } },
    };
    for (const auto &[n, order] : cases)
        EXPECT_EQ(pellwick::eval::bit_reversed_edge_order(n), order) << "n = " << n;
    auto large = pellwick::eval::bit_reversed_edge_order(37);
    std::sort(large.begin(), large.end());
    for (std::size_t i = 0; i < large.size(); ++i)
        ASSERT_EQ(large[i], i);
    EXPECT_EQ(large.size(), 37u);
}

// With no bound the pipeline finds exactly what the engine's own collection
// finds, and its loss is the weighted sum of the quantified collisions.
TEST(SpecializedPipelineTest, UnboundedCollectionMatchesTheEngine)
{
    const SPInstance instance = starInstance(21, 14);
    SPProblem problem = scatteredProblem(instance, 8, 45.0f);
    CollisionTracker tracker(problem.layout());
    // Uneven weights, so a wrong weight lookup shows.
    for (int i = 0; i < 3; ++i)
        tracker.update_weights();

    std::mt19937 rng(99);
    std::uniform_real_distribution<float> x(-10.0f, 60.0f), y(-10.0f, 50.0f), r(0.0f, 6.28f);
    int candidates = 0;
    int colliding = 0;
    problem.layout().placed_items().for_each([&](PItemKey key, const auto &placed) {
        const auto &item = instance.item(placed.item_id);
        SeparationEvaluator evaluator(problem.layout(), item, key, tracker);
        for (int k = 0; k < 25; ++k) {
            const auto dt = k == 0 ? placed.transformation
                                   : DTransformation::make(r(rng), { x(rng), y(rng) });
            const SampleEval result = evaluator.evaluate_sample(dt, std::nullopt);
            const auto &collector = evaluator.collector();
            ASSERT_TRUE(pellwick::util::assertions::custom_pipeline_matches_quorrin(
                evaluator.working_shape(), collector));
            float expected = 0.0f;
            for (const auto &entity : collector.entities()) {
                if (entity.kind == HazardKind::Exterior) {
                    expected += pellwick::quantify::calc_container_collision_loss(
                                    evaluator.working_shape(),
                                    problem.layout().container().outer->bbox())
                        * tracker.get_container_weight(key);
                } else {
                    const auto &other = problem.layout().placed_items().at(entity.pk, "stale");
                    expected += pellwick::quantify::calc_pair_collision_loss(
                                    *other.shape, evaluator.working_shape())
                        * tracker.get_pair_weight(key, entity.pk);
                }
            }
            if (collector.empty()) {
                EXPECT_EQ(result, SampleEval::clear(0.0f));
            } else {
                ++colliding;
                EXPECT_EQ(result.kind, SampleEval::Kind::Collision);
                EXPECT_NEAR(result.loss, expected, 1e-4f * expected);
            }
            ++candidates;
        }
        EXPECT_EQ(evaluator.n_evals(), 25u);
    });
    EXPECT_EQ(candidates, 14 * 25);
    EXPECT_GT(colliding, 50);
}

TEST(SpecializedPipelineTest, BoundStopsEarlyAndDecidesTheVerdict)
{
    const SPInstance instance = starInstance(3, 10);
    SPProblem problem = scatteredProblem(instance, 4, 25.0f);
    CollisionTracker tracker(problem.layout());
    // The item whose current place collides with the most hazards.
    PItemKey busiest {};
    std::size_t most = 0;
    DTransformation where;
    problem.layout().placed_items().for_each([&](PItemKey key, const auto &placed) {
        SeparationEvaluator probe(problem.layout(), instance.item(placed.item_id), key, tracker);
        probe.evaluate_sample(placed.transformation, std::nullopt);
        if (probe.collector().size() > most) {
            most = probe.collector().size();
            busiest = key;
            where = placed.transformation;
        }
    });
    ASSERT_GE(most, 2u);
    const auto &item = instance.item(problem.layout().placed_items().at(busiest, "stale").item_id);
    SeparationEvaluator evaluator(problem.layout(), item, busiest, tracker);
    const SampleEval full = evaluator.evaluate_sample(where, std::nullopt);
    ASSERT_EQ(full.kind, SampleEval::Kind::Collision);

    // A Clear bound is a threshold of 0: the first collision ends the query.
    EXPECT_EQ(evaluator.evaluate_sample(where, SampleEval::clear(3.0f)), SampleEval::invalid());
    EXPECT_LT(evaluator.collector().size(), most);
    // A loss equal to the bound is still a collision; just below it is not.
    EXPECT_EQ(evaluator.evaluate_sample(where, SampleEval::collision(full.loss)).kind,
              SampleEval::Kind::Collision);
    EXPECT_EQ(evaluator.evaluate_sample(where, SampleEval::collision(full.loss * 0.999f)),
              SampleEval::invalid());
    EXPECT_EQ(evaluator.evaluate_sample(where, SampleEval::invalid()).kind,
              SampleEval::Kind::Collision);
}

TEST(SpecializedPipelineTest, LossIsCachedAndRecomputedAfterRemovingAnEvaluatedEntry)
{
    const SPInstance instance = starInstance(3, 6);
    SPProblem problem = scatteredProblem(instance, 4, 15.0f);
    CollisionTracker tracker(problem.layout());
    PItemKey first {};
    problem.layout().placed_items().for_each([&](PItemKey key, const auto &) {
        if (first.idx == 0)
            first = key;
    });
    SpecializedHazardCollector collector(problem.layout(), tracker, first);
    collector.reload(std::numeric_limits<float>::infinity());
    const auto ownKey = *problem.layout().cde().haz_key_from_pi_key(first);
    EXPECT_TRUE(collector.contains_key(ownKey));

    const auto &shape = *problem.layout().placed_items().at(first, "stale").shape;
    const auto exterior = problem.layout().cde().exterior_key();
    collector.insert(exterior, quorrin::collision_detection::hazards::HazardEntity::exterior());
    const float once = collector.loss(shape);
    EXPECT_GT(once, 0.0f);
    EXPECT_EQ(collector.n_evaluated(), 1u);
    EXPECT_EQ(collector.loss(shape), once);
    collector.remove_by_key(exterior);
    EXPECT_EQ(collector.n_evaluated(), 0u);
    EXPECT_EQ(collector.loss(shape), 0.0f);
    CollisionTest::expectFatal([&] { collector.remove_by_key(exterior); },
                               "key should be present in the collector");
}
