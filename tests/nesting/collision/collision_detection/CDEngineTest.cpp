#include "nesting/collision/collision_detection/CDEngine.h"

#include "nesting/collision/entities/Layout.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>

using quorrin::collision_detection::cd_engine::CDEngine;
using quorrin::collision_detection::hazards::Hazard;
using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazardKind;
using quorrin::collision_detection::hazards::HazKey;
using quorrin::collision_detection::hazards::collector::BasicHazardCollector;
using quorrin::collision_detection::hazards::filter::NoFilter;
using quorrin::entities::Item;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::Rect;
using quorrin::geometry::primitives::SPolygon;
using quorrin::geometry::transformation::Transformation;

namespace {

std::shared_ptr<const SPolygon> sharedPolygon(std::vector<Point> points)
{
    return std::make_shared<const SPolygon>(CollisionTest::makePolygon(std::move(points)));
}

CDEngine squareEngine(std::vector<Hazard> extra = {})
{
    std::vector<Hazard> hazards { Hazard { HazardEntity::exterior(),
                                           sharedPolygon(CollisionTest::rectangle(0, 0, 100, 100)),
                                           false } };
    for (Hazard &h : extra)
        hazards.push_back(std::move(h));
    return CDEngine(Rect { 0, 0, 100, 100 }, std::move(hazards), CollisionTest::engineConfig());
}

SPolygon movedStar(std::mt19937 &rng, float cx, float cy, float scale)
{
    return CollisionTest::makePolygon(CollisionTest::star(rng, 14, 0.45f * scale, scale, cx, cy));
}

} // namespace

TEST(CDEngineTest, ConstructionNeedsAnExterior)
{
    CollisionTest::expectFatal(
        [] {
            CDEngine(Rect { 0, 0, 10, 10 },
                     { Hazard { HazardEntity::hole(0),
                                sharedPolygon(CollisionTest::rectangle(1, 1, 2, 2)), false } },
                     CollisionTest::engineConfig());
        },
        "No exterior hazard registered in the CDE");
    const CDEngine engine = squareEngine(
        { Hazard { HazardEntity::hole(0), sharedPolygon(CollisionTest::rectangle(10, 10, 20, 20)),
                   false },
          Hazard { HazardEntity::hole(1), sharedPolygon(CollisionTest::rectangle(60, 60, 70, 70)),
                   false } });
    std::vector<std::uint32_t> indices;
    engine.hazards().for_each([&](HazKey key, const Hazard &) { indices.push_back(key.idx); });
    EXPECT_EQ(indices, (std::vector<std::uint32_t> { 1, 2, 3 }));
    EXPECT_EQ(engine.exterior_key().idx, 1u);
}

TEST(CDEngineTest, ContainmentDecisions)
{
    const SPolygon container = CollisionTest::makePolygon(CollisionTest::rectangle(0, 0, 10, 10));
    const SPolygon inside = CollisionTest::makePolygon(CollisionTest::rectangle(2, 2, 4, 4));
    const SPolygon outside = CollisionTest::makePolygon(CollisionTest::rectangle(20, 2, 24, 4));
    EXPECT_FALSE(
        CDEngine::detect_containment_collision(inside, container, HazardEntity::exterior()));
    EXPECT_TRUE(
        CDEngine::detect_containment_collision(outside, container, HazardEntity::exterior()));
    EXPECT_TRUE(CDEngine::detect_containment_collision(inside, container, HazardEntity::hole(0)));
    EXPECT_TRUE(CDEngine::detect_containment_collision(container, inside, HazardEntity::hole(0)));
    // Boxes within 2^-23 of touching count as overlapping.
    const SPolygon left = CollisionTest::makePolygon(CollisionTest::rectangle(0, 0, 1, 1));
    const SPolygon right
        = CollisionTest::makePolygon(CollisionTest::rectangle(1.0000001f, 0, 2, 1));
    const SPolygon farRight = CollisionTest::makePolygon(CollisionTest::rectangle(1.001f, 0, 2, 1));
    EXPECT_TRUE(CDEngine::detect_containment_collision(left, right, HazardEntity::exterior()));
    EXPECT_TRUE(CDEngine::detect_containment_collision(left, farRight, HazardEntity::exterior()));
    EXPECT_FALSE(CDEngine::detect_containment_collision(left, farRight, HazardEntity::hole(0)));
}

TEST(CDEngineTest, VirtualRootAndTheRootBox)
{
    const CDEngine engine = squareEngine({ Hazard {
        HazardEntity::hole(0), sharedPolygon(CollisionTest::rectangle(30, 30, 70, 70)), false } });
    EXPECT_EQ(&engine.get_virtual_root(Rect { 40, 10, 60, 20 }), &engine.quadtree());
    // Child 1 is (0, 50, 50, 100) and its child 2 (0, 50, 25, 75).
    const auto &node = engine.get_virtual_root(Rect { 5, 55, 20, 70 });
    EXPECT_EQ(node.bbox(), (Rect { 0, 50, 25, 75 }));

    const SPolygon poking = CollisionTest::makePolygon(CollisionTest::rectangle(95, 40, 105, 45));
    EXPECT_TRUE(engine.shape_collides(poking, NoFilter()));
    BasicHazardCollector collector;
    engine.collect_shape_collisions(poking, collector);
    EXPECT_TRUE(collector.contains_key(engine.exterior_key()));
    EXPECT_TRUE(collector.holds_entity(HazardEntity::exterior()));
}

TEST(CDEngineTest, CollectedOnceAndDeregisteredByExactEntity)
{
    CDEngine engine = squareEngine({ Hazard {
        HazardEntity::hole(0), sharedPolygon(CollisionTest::rectangle(30, 30, 70, 70)), false } });
    // A comb crossing the hole's bottom edge with several teeth.
    const SPolygon comb = CollisionTest::makePolygon({ { 35, 20 },
                                                       { 65, 20 },
                                                       { 65, 35 },
                                                       { 60, 35 },
                                                       { 60, 25 },
                                                       { 50, 25 },
                                                       { 50, 35 },
                                                       { 45, 35 },
                                                       { 45, 25 },
                                                       { 40, 25 },
                                                       { 40, 35 },
                                                       { 35, 35 } });
    BasicHazardCollector collector;
    engine.collect_shape_collisions(comb, collector);
    EXPECT_EQ(collector.size(), 1u);
    EXPECT_TRUE(collector.holds_entity(HazardEntity::hole(0)));

    const auto dt = DTransformation::make(0.25f, { 10, 10 });
    const auto pk = quorrin::entities::layout::PItemKey { 1, 1 };
    const HazKey key = engine.register_hazard(
        Hazard { HazardEntity::placed_item(0, dt, pk),
                 sharedPolygon(CollisionTest::rectangle(5, 5, 8, 8)), true });
    EXPECT_EQ(engine.haz_key_from_pi_key(pk), key);
    CollisionTest::expectFatal(
        [&] {
            engine.deregister_hazard_by_entity(HazardEntity::placed_item(
                0, DTransformation::make(std::nextafter(0.25f, 1.0f), { 10, 10 }), pk));
        },
        "Cannot deregister hazard that is not registered");
    engine.deregister_hazard_by_entity(HazardEntity::placed_item(0, dt, pk));
    EXPECT_FALSE(engine.haz_key_from_pi_key(pk).has_value());
    CollisionTest::expectFatal([&] { engine.deregister_hazard_by_key(key); },
                               "Cannot deregister hazard that is not registered");
}

TEST(CDEngineTest, RestoreTouchesOnlyTheDifferences)
{
    CDEngine engine = squareEngine();
    auto hazardAt = [](std::uint32_t i, float x) {
        return Hazard { HazardEntity::placed_item(i, DTransformation::make(0, { x, 0 }), { i, 1 }),
                        std::make_shared<const SPolygon>(
                            CollisionTest::makePolygon(CollisionTest::rectangle(x, 10, x + 5, 15))),
                        true };
    };
    const HazKey kept = engine.register_hazard(hazardAt(1, 10));
    const HazKey dropped = engine.register_hazard(hazardAt(2, 30));
    const auto snapshot = engine.save();
    EXPECT_EQ(snapshot.dynamic_hazards.size(), 2u);
    engine.register_hazard(hazardAt(3, 50));
    engine.register_hazard(hazardAt(4, 70));
    engine.deregister_hazard_by_key(dropped);
    engine.restore(snapshot);

    std::set<std::uint64_t> ids;
    std::size_t dynamic = 0;
    engine.hazards().for_each([&](HazKey, const Hazard &h) {
        if (h.dynamic) {
            ids.insert(h.entity.id);
            ++dynamic;
        }
    });
    EXPECT_EQ(ids, (std::set<std::uint64_t> { 1, 2 }));
    EXPECT_EQ(dynamic, 2u);
    EXPECT_TRUE(engine.hazards().contains(kept));
    EXPECT_FALSE(engine.hazards().contains(dropped));
    // Restoring the snapshot just taken changes nothing.
    const auto again = engine.save();
    engine.restore(again);
    EXPECT_TRUE(engine.hazards().contains(kept));
}

// The engine against Boost.Geometry on random stars: a shape collides when it
// leaves the container or intersects a hole or a placed item (touching within
// a small gap skipped, where float and double may disagree).
TEST(CDEngineTest, QueriesAgreeWithBoost)
{
    namespace bg = boost::geometry;
    std::mt19937 rng(31);
    const std::vector<Point> outer = CollisionTest::rectangle(0, 0, 200, 100);
    const std::vector<std::vector<Point>> holes { CollisionTest::rectangle(40, 30, 70, 60),
                                                  CollisionTest::star(rng, 10, 8, 20, 140, 50) };
    quorrin::entities::layout::Layout layout(CollisionTest::makeContainer(0, outer, holes));

    std::vector<SPolygon> hazardShapes { CollisionTest::makePolygon(holes[0]),
                                         CollisionTest::makePolygon(holes[1]) };
    std::uniform_real_distribution<float> x(-10, 210), y(-10, 110), angle(-3.14f, 3.14f),
        scale(3, 15);
    for (int i = 0; i < 12; ++i) {
        const Item item = CollisionTest::makeItem(i, CollisionTest::star(rng, 12, 3, 8));
        const auto dt
            = DTransformation::make(angle(rng),
                                    { std::uniform_real_distribution<float>(10, 190)(rng),
                                      std::uniform_real_distribution<float>(10, 90)(rng) });
        layout.place_item(item, dt);
        SPolygon placed = *item.shape;
        placed.transform(dt.compose());
        hazardShapes.push_back(placed);
    }
    const auto boostContainer = CollisionTest::toBoost(outer);
    std::vector<CollisionTest::BPolygon> boostHazards;
    for (const SPolygon &h : hazardShapes)
        boostHazards.push_back(CollisionTest::toBoost(h));

    std::vector<SPolygon> queries;
    // An item inside a hole, a hole inside an item, a shape poking out of the root box.
    queries.push_back(CollisionTest::makePolygon(CollisionTest::rectangle(50, 40, 55, 45)));
    queries.push_back(CollisionTest::makePolygon(CollisionTest::rectangle(35, 25, 75, 65)));
    queries.push_back(CollisionTest::makePolygon(CollisionTest::rectangle(190, 40, 230, 45)));
    for (int i = 0; i < 600; ++i)
        queries.push_back(movedStar(rng, x(rng), y(rng), scale(rng)));

    int compared = 0, collisions = 0;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const SPolygon &shape = queries[q];
        const auto boostShape = CollisionTest::toBoost(shape);
        double gap = bg::distance(boostShape.outer(), boostContainer.outer());
        for (const auto &h : boostHazards)
            gap = std::min(gap, static_cast<double>(bg::distance(boostShape.outer(), h.outer())));
        if (gap < 1e-3 && !bg::intersects(boostShape.outer(), boostContainer.outer()))
            continue;
        bool touching = false;
        for (const auto &h : boostHazards)
            touching = touching
                || (bg::distance(boostShape.outer(), h.outer()) < 1e-3
                    && !bg::intersects(boostShape.outer(), h.outer()));
        if (touching)
            continue;

        bool expected = !bg::within(boostShape, boostContainer);
        std::set<std::size_t> expectedHits;
        for (std::size_t h = 0; h < boostHazards.size(); ++h) {
            if (bg::intersects(boostShape, boostHazards[h])
                || bg::within(boostHazards[h], boostShape)) {
                expected = true;
                expectedHits.insert(h);
            }
        }
        ASSERT_EQ(layout.cde().shape_collides(shape, NoFilter()), expected) << "query " << q;
        if (q < 2)
            EXPECT_TRUE(expected) << "query " << q;

        BasicHazardCollector collector;
        layout.cde().collect_shape_collisions(shape, collector);
        std::set<std::size_t> hits;
        for (const auto &[key, entity] : collector.entries()) {
            if (entity.kind == HazardKind::Hole)
                hits.insert(entity.idx);
            else if (entity.kind == HazardKind::PlacedItem)
                hits.insert(2 + entity.id);
        }
        EXPECT_EQ(hits, expectedHits) << "query " << q;
        ++compared;
        collisions += expected;
    }
    EXPECT_GT(compared, 450);
    EXPECT_GT(collisions, 100);
    EXPECT_LT(collisions, compared - 50);
}

// A fail-fast hit is always a real collision.
TEST(CDEngineTest, SurrogateHitsAreCollisions)
{
    std::mt19937 rng(12);
    quorrin::entities::layout::Layout layout(CollisionTest::makeContainer(
        0, CollisionTest::rectangle(0, 0, 100, 100), { CollisionTest::rectangle(40, 40, 60, 60) }));
    const Item item = CollisionTest::makeItem(0, CollisionTest::star(rng, 16, 4, 9));
    SPolygon buffer = *item.shape;
    std::uniform_real_distribution<float> pos(-5, 105), angle(-3, 3);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Transformation t
            = DTransformation::make(angle(rng), { pos(rng), pos(rng) }).compose();
        buffer.transform_from(*item.shape, t);
        if (layout.cde().surrogate_collides(item.shape->surrogate(), t, NoFilter())) {
            ++hits;
            ASSERT_TRUE(layout.cde().shape_collides(buffer, NoFilter())) << i;
        }
    }
    EXPECT_GT(hits, 100);
}
