#include "nesting/collision/geometry/fail_fast/Piers.h"

#include "nesting/collision/geometry/primitives/SPolygon.h"

#include "../../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using quorrin::geometry::fail_fast::piers::clip;
using quorrin::geometry::fail_fast::piers::generate_piers;
using quorrin::geometry::primitives::Circle;
using quorrin::geometry::primitives::Edge;
using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::SPolygon;

TEST(PiersTest, NoPiersWanted)
{
    const SPolygon square
        = CollisionTest::makePolygon({ { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } });
    auto piers = generate_piers(square, 0, {});
    ASSERT_TRUE(piers.ok());
    EXPECT_TRUE(piers.value().empty());
}

// Every pier runs inside its shape, checked with Boost.Geometry along its length.
TEST(PiersTest, EveryPierLiesInsideItsShape)
{
    std::mt19937 rng(8);
    for (int round = 0; round < 2; ++round) {
        const SPolygon shape = CollisionTest::makePolygon(CollisionTest::star(rng, 10, 2, 10));
        const std::vector<Circle> poles { shape.poi() };
        auto piers = generate_piers(shape, 3, poles);
        ASSERT_TRUE(piers.ok()) << piers.error().text();
        ASSERT_EQ(piers.value().size(), 3u);
        const auto boost = CollisionTest::toBoost(shape);
        for (const Edge &pier : piers.value()) {
            for (int k = 0; k <= 20; ++k) {
                const Point p = pier.start + (pier.end - pier.start) * (k / 20.0f);
                EXPECT_TRUE(boost::geometry::within(CollisionTest::BPoint(p.x, p.y), boost))
                    << p.text();
            }
        }
    }
}

TEST(PiersTest, ClippingPairsByPosition)
{
    // A U opening upward: a vertical ray through both arms' bottom gives one
    // chord; through the gap it crosses the floor only.
    const SPolygon u = CollisionTest::makePolygon(
        { { 0, 0 }, { 3, 0 }, { 3, 3 }, { 2, 3 }, { 2, 1 }, { 1, 1 }, { 1, 3 }, { 0, 3 } });
    const auto throughArm = clip(u, Edge { { 0.5f, -5 }, { 0.5f, 5 } });
    ASSERT_EQ(throughArm.size(), 1u);
    EXPECT_NEAR(throughArm[0].start.y, 0.0015f, 1e-5);
    EXPECT_NEAR(throughArm[0].end.y, 2.9985f, 1e-5);
    const auto horizontal = clip(u, Edge { { -5, 2 }, { 5, 2 } });
    EXPECT_EQ(horizontal.size(), 2u);
    // A ray that only touches a vertex yields two equal points and no chord.
    const SPolygon diamond = CollisionTest::makePolygon({ { 1, 0 }, { 2, 1 }, { 1, 2 }, { 0, 1 } });
    EXPECT_TRUE(clip(diamond, Edge { { 2, -5 }, { 2, 5 } }).empty());
    CollisionTest::expectFatal([&] { clip(u, Edge { { 0.5f, 0.5f }, { 0.5f, 5 } }); }, "outside");
}
