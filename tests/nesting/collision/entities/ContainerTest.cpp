#include "nesting/collision/entities/Container.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using quorrin::collision_detection::hazards::Hazard;
using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazKey;
using quorrin::entities::Container;
using quorrin::entities::InferiorQualityZone;
using quorrin::geometry::primitives::Rect;
using quorrin::geometry::shape_modification::ShapeModifyMode;

namespace {
InferiorQualityZone zoneOf(std::uint64_t quality, int shapes)
{
    std::vector<CollisionTest::OriginalShape> originals;
    for (int i = 0; i < shapes; ++i)
        originals.push_back(
            CollisionTest::original(CollisionTest::rectangle(10.0f * i + 1, 1, 10.0f * i + 5, 5)));
    return InferiorQualityZone::make(quality, std::move(originals)).take();
}
} // namespace

TEST(ContainerTest, RootBoxIsTheSquareAroundTheOuterBox)
{
    const Container c
        = CollisionTest::makeContainer(3, CollisionTest::rectangle(0, 0, 100, 40), {});
    EXPECT_EQ(c.base_cde->bbox(), (Rect { 0, -30, 100, 70 }));
    EXPECT_EQ(c.base_cde->hazards().size(), 1u);
    EXPECT_EQ(c.area(), 4000.0f);
}

TEST(ContainerTest, ZonesRegisterInQualityOrderAndHolesReduceTheArea)
{
    std::vector<InferiorQualityZone> zones;
    zones.push_back(zoneOf(5, 1));
    zones.push_back(zoneOf(2, 1));
    zones.push_back(zoneOf(0, 2));
    auto container = Container::make(
        0,
        CollisionTest::original(CollisionTest::rectangle(0, 0, 100, 40), ShapeModifyMode::Deflate),
        std::move(zones), CollisionTest::engineConfig());
    ASSERT_TRUE(container.ok()) << container.error().text();
    std::vector<HazardEntity> order;
    container.value().base_cde->hazards().for_each(
        [&](HazKey, const Hazard &h) { order.push_back(h.entity); });
    EXPECT_EQ(order,
              (std::vector<HazardEntity> { HazardEntity::exterior(), HazardEntity::hole(0),
                                           HazardEntity::hole(1),
                                           HazardEntity::inferior_quality_zone(2, 0),
                                           HazardEntity::inferior_quality_zone(5, 0) }));
    EXPECT_EQ(container.value().area(), 4000.0f - 32.0f);
}

TEST(ContainerTest, RefusedZones)
{
    std::vector<InferiorQualityZone> twice;
    twice.push_back(zoneOf(3, 1));
    twice.push_back(zoneOf(3, 1));
    InferiorQualityZone high = zoneOf(4, 1);
    high.quality = 12;
    twice.push_back(high);
    auto duplicate
        = Container::make(0, CollisionTest::original(CollisionTest::rectangle(0, 0, 10, 10)),
                          std::move(twice), CollisionTest::engineConfig());
    ASSERT_FALSE(duplicate.ok());
    EXPECT_EQ(duplicate.error().text(), "Quality zones must have unique qualities");

    std::vector<InferiorQualityZone> tooHigh;
    tooHigh.push_back(high);
    auto refused
        = Container::make(0, CollisionTest::original(CollisionTest::rectangle(0, 0, 10, 10)),
                          std::move(tooHigh), CollisionTest::engineConfig());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text(), "All quality zones must be below N_QUALITIES: 10");
    CollisionTest::expectFatal([] { zoneOf(10, 1); }, "Quality must be in range of N_QUALITIES");
}
