#include "nesting/collision/collision_detection/hazards/HazardCollector.h"

#include "nesting/collision/collision_detection/hazards/HazardFilter.h"

#include "../../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using quorrin::collision_detection::hazards::Hazard;
using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazardMap;
using quorrin::collision_detection::hazards::HazKey;
using quorrin::collision_detection::hazards::collector::BasicHazardCollector;
using quorrin::collision_detection::hazards::filter::HazKeyFilter;

TEST(HazardCollectorTest, VersionsDecideReplacementAndRemoval)
{
    BasicHazardCollector collector;
    collector.insert(HazKey { 2, 3 }, HazardEntity::hole(0));
    collector.insert(HazKey { 2, 1 }, HazardEntity::hole(1)); // older version: kept out
    EXPECT_TRUE(collector.contains_key(HazKey { 2, 3 }));
    EXPECT_FALSE(collector.contains_key(HazKey { 2, 1 }));
    collector.insert(HazKey { 2, 5 }, HazardEntity::hole(2)); // newer: replaces
    EXPECT_EQ(collector.size(), 1u);
    EXPECT_TRUE(collector.holds_entity(HazardEntity::hole(2)));
    collector.remove_by_key(HazKey { 2, 3 });
    EXPECT_EQ(collector.size(), 1u);
    collector.insert(HazKey { 1, 1 }, HazardEntity::exterior());
    EXPECT_EQ(collector.entries().front().second, HazardEntity::exterior());

    collector.remove_matching_entity(HazardEntity::hole(2));
    EXPECT_FALSE(collector.holds_entity(HazardEntity::hole(2)));
    CollisionTest::expectFatal([&] { collector.remove_matching_entity(HazardEntity::hole(2)); },
                               "HazardEntity not found in collector");
}

TEST(HazardCollectorTest, ZoneFilterKeepsZonesOfTheQualityAndAbove)
{
    HazardMap map;
    auto shape = std::make_shared<const quorrin::geometry::primitives::SPolygon>(
        CollisionTest::makePolygon(CollisionTest::rectangle(0, 0, 1, 1)));
    map.insert(Hazard { HazardEntity::exterior(), shape, false });
    const HazKey q1
        = map.insert(Hazard { HazardEntity::inferior_quality_zone(1, 0), shape, false });
    const HazKey q3
        = map.insert(Hazard { HazardEntity::inferior_quality_zone(3, 0), shape, false });
    const HazKey q5
        = map.insert(Hazard { HazardEntity::inferior_quality_zone(5, 0), shape, false });
    const HazKey hole = map.insert(Hazard { HazardEntity::hole(0), shape, false });
    const HazKeyFilter filter = HazKeyFilter::from_irrelevant_qzones(3, map);
    EXPECT_TRUE(filter.is_irrelevant(q1));
    EXPECT_FALSE(filter.is_irrelevant(q3));
    EXPECT_FALSE(filter.is_irrelevant(q5));
    EXPECT_FALSE(filter.is_irrelevant(hole));
    EXPECT_FALSE(filter.is_irrelevant(HazKey { q1.idx, q1.version + 1 }));
}

TEST(HazardEntityTest, EqualityAndHashFollowTheKind)
{
    using quorrin::geometry::d_transformation::DTransformation;
    const auto a = HazardEntity::placed_item(3, DTransformation::make(0.5f, { 1, 2 }), { 4, 1 });
    const auto negativeZero
        = HazardEntity::placed_item(3, DTransformation::make(-0.0f, { 1, 2 }), { 4, 1 });
    const auto positiveZero
        = HazardEntity::placed_item(3, DTransformation::make(0.0f, { 1, 2 }), { 4, 1 });
    EXPECT_EQ(negativeZero, positiveZero);
    EXPECT_EQ(negativeZero.hash(), positiveZero.hash());
    EXPECT_NE(a,
              HazardEntity::placed_item(
                  3, DTransformation::make(std::nextafter(0.5f, 1.0f), { 1, 2 }), { 4, 1 }));
    EXPECT_NE(a, HazardEntity::placed_item(3, DTransformation::make(0.5f, { 1, 2 }), { 4, 2 }));
    EXPECT_NE(HazardEntity::hole(1), HazardEntity::inferior_quality_zone(0, 1));
    EXPECT_EQ(HazardEntity::inferior_quality_zone(2, 1), HazardEntity::inferior_quality_zone(2, 1));
}
