#include "nesting/optimizer/quantify/Quantify.h"

#include "../../collision/CollisionTestSupport.h"
#include "../../collision/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using quorrin::geometry::fail_fast::SPSurrogate;
using quorrin::geometry::primitives::Circle;
using quorrin::geometry::primitives::Rect;
using namespace pellwick::quantify;

namespace {

SPSurrogate polesAt(std::vector<Circle> poles)
{
    SPSurrogate surrogate;
    surrogate.poles = std::move(poles);
    return surrogate;
}

// A w x h rectangle at (x, y) with its surrogate.
quorrin::geometry::primitives::SPolygon placedRectangle(float x, float y, float w, float h)
{
    auto shape = CollisionTest::makePolygon(CollisionTest::rectangle(x, y, x + w, y + h));
    shape.generate_surrogate(CollisionTest::engineConfig().item_surrogate_config);
    return shape;
}

} // namespace

TEST(QuantifyTest, PoleProxyDecaysSmoothlyBelowEpsilon)
{
    const float epsilon = 0.5f;
    struct Case {
        const char *name;
        float distance; // between the centres of two poles of radii 1 and 2
        float expected; // before the factor pi
    };
    const Case cases[] = {
        { "touching: min(r) x eps / 2", 3.0f, 1.0f * epsilon / 2.0f },
        { "depth exactly eps, either branch", 3.0f - epsilon, 1.0f * epsilon },
        { "deep: the depth itself", 1.0f, 1.0f * 2.0f },
        { "far apart: positive, below touching", 30.0f, epsilon * epsilon / (2 * epsilon + 27.0f) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SPSurrogate a = polesAt({ { { 0, 0 }, 1.0f } });
        const SPSurrogate b = polesAt({ { { c.distance, 0 }, 2.0f } });
        EXPECT_NEAR(pole_overlap_proxy(a, b, epsilon), 3.1415927f * c.expected, 1e-5f);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
    EXPECT_EQ(pole_overlap_proxy(polesAt({}), polesAt({ { { 0, 0 }, 1.0f } }), epsilon), 0.0f);
}

TEST(QuantifyTest, PairLossGrowsWithOverlapAndIsNearlySymmetric)
{
    const auto a = placedRectangle(0, 0, 10, 10);
    const auto shallow = placedRectangle(9, 0, 10, 10);
    const auto deep = placedRectangle(3, 0, 10, 10);
    const float shallowLoss = calc_pair_collision_loss(a, shallow);
    const float deepLoss = calc_pair_collision_loss(a, deep);
    EXPECT_GT(shallowLoss, 0.0f);
    EXPECT_GT(deepLoss, shallowLoss);
    EXPECT_NEAR(calc_pair_collision_loss(deep, a), deepLoss, 1e-4f * deepLoss);
    // The penalty of a shape with itself is the root of its hull area.
    EXPECT_NEAR(calc_shape_penalty(a, a), 10.0f, 1e-5f);
}

TEST(QuantifyTest, ContainerLossFromTheBoxOutsideTheContainer)
{
    const Rect container { 0, 0, 100, 40 };
    const auto inside = placedRectangle(10, 10, 4, 4);
    // Inside the box: only the small share of the shape's own box counts.
    EXPECT_NEAR(calc_container_collision_loss(inside, container),
                2.0f * std::sqrt(0.0001f * 16.0f) * 4.0f, 1e-5f);
    const auto half = placedRectangle(98, 10, 4, 4);
    EXPECT_NEAR(calc_container_collision_loss(half, container),
                2.0f * std::sqrt(8.0f + 0.0016f) * 4.0f, 1e-4f);
    // Touching along one side is no intersection: area plus centre distance.
    const auto touching = placedRectangle(100, 10, 4, 4);
    const float distance = std::hypot(102.0f - 50.0f, 12.0f - 20.0f);
    EXPECT_NEAR(calc_container_collision_loss(touching, container),
                2.0f * std::sqrt(16.0f + distance) * 4.0f, 1e-3f);
    const auto farther = placedRectangle(120, 10, 4, 4);
    EXPECT_GT(calc_container_collision_loss(farther, container),
              calc_container_collision_loss(touching, container));
}
