#include "nesting/collision/geometry/fail_fast/SPSurrogate.h"

#include "nesting/collision/geometry/Transformation.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"

#include "../../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using quorrin::geometry::fail_fast::SPSurrogateConfig;
using quorrin::geometry::primitives::SPolygon;
using quorrin::geometry::transformation::rot_transl_m;

namespace {
SPSurrogateConfig surrogateConfig(std::uint64_t ffPoles, std::uint64_t ffPiers)
{
    return { { { { 64, 0.0f }, { 16, 0.8f }, { 8, 0.9f } } }, ffPoles, ffPiers };
}
} // namespace

TEST(SPSurrogateTest, FailFastPolesAreTheFirstOnes)
{
    std::mt19937 rng(2);
    SPolygon shape = CollisionTest::makePolygon(CollisionTest::star(rng, 16, 5, 9));
    ASSERT_FALSE(shape.generate_surrogate(surrogateConfig(3, 0)).has_value());
    const auto &s = shape.surrogate();
    ASSERT_GE(s.poles.size(), 3u);
    ASSERT_EQ(s.ff_poles().size(), 3u);
    EXPECT_EQ(s.ff_poles()[2], s.poles[2]);
    EXPECT_TRUE(s.piers.empty());
    EXPECT_GT(s.convex_hull_area, shape.area());

    ASSERT_FALSE(shape.generate_surrogate(surrogateConfig(500, 0)).has_value());
    EXPECT_EQ(shape.surrogate().ff_poles().size(), shape.surrogate().poles.size());
    ASSERT_FALSE(shape.generate_surrogate(surrogateConfig(0, 0)).has_value());
    EXPECT_TRUE(shape.surrogate().ff_poles().empty());
}

TEST(SPSurrogateTest, EqualConfigurationKeepsTheSurrogate)
{
    SPolygon shape = CollisionTest::makePolygon({ { 0, 0 }, { 3, 0 }, { 3, 1 }, { 0, 1 } });
    ASSERT_FALSE(shape.generate_surrogate(surrogateConfig(1, 0)).has_value());
    const auto *first = shape.surrogate().poles.data();
    ASSERT_FALSE(shape.generate_surrogate(surrogateConfig(1, 0)).has_value());
    EXPECT_EQ(shape.surrogate().poles.data(), first);
}

TEST(SPSurrogateTest, TransformAndInverseRestorePositions)
{
    std::mt19937 rng(9);
    SPolygon shape = CollisionTest::makePolygon(CollisionTest::star(rng, 12, 4, 8));
    ASSERT_FALSE(shape.generate_surrogate(surrogateConfig(2, 2)).has_value());
    auto surrogate = shape.surrogate();
    const auto t = rot_transl_m(1.1f, { 30, 40 });
    surrogate.transform(t).transform(t.inverse());
    for (std::size_t i = 0; i < surrogate.poles.size(); ++i) {
        EXPECT_NEAR(surrogate.poles[i].center.x, shape.surrogate().poles[i].center.x, 1e-4);
        EXPECT_NEAR(surrogate.poles[i].center.y, shape.surrogate().poles[i].center.y, 1e-4);
        EXPECT_EQ(surrogate.poles[i].radius, shape.surrogate().poles[i].radius);
    }
    for (std::size_t i = 0; i < surrogate.piers.size(); ++i)
        EXPECT_NEAR(surrogate.piers[i].start.x, shape.surrogate().piers[i].start.x, 1e-4);
}
