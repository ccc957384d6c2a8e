#include "nesting/collision/geometry/DTransformation.h"

#include "../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorrin::geometry::d_transformation::DTransformation;

namespace {
constexpr float kDtPi = 3.1415927f;
}

TEST(DTransformationTest, DisplayText)
{
    EXPECT_EQ(DTransformation::make(kDtPi / 2, { 1, 2 }).display(),
              "r: 90.000\u00b0, t: (1.000, 2.000)");
    EXPECT_EQ(DTransformation::make(-kDtPi / 4, { -0.0005f, 1234.5678f }).display(),
              "r: -45.000\u00b0, t: (-0.001, 1234.568)");
}

TEST(DTransformationTest, ComposeThenDecomposeReducesTheAngle)
{
    const DTransformation a = DTransformation::make(1.0f, { 3, -4 });
    const DTransformation back = DTransformation::decompose(a.compose());
    EXPECT_NEAR(back.rotation(), 1.0f, 1e-6);
    EXPECT_EQ(back.translation(), a.translation());

    const DTransformation wrapped
        = DTransformation::decompose(DTransformation::make(3 * kDtPi / 2, { 0, 0 }).compose());
    EXPECT_NEAR(wrapped.rotation(), -kDtPi / 2, 1e-5);

    const DTransformation ext = DTransformation::from_degrees(90.0f, { 5, 6 });
    EXPECT_EQ(ext.rotation(), 1.5707964f);
    EXPECT_EQ(ext.translation(), std::make_pair(5.0f, 6.0f));
}

TEST(DTransformationTest, NanIsRefusedInOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CollisionTest::expectFatal(
        [&] {
            DTransformation::make(nan, { nan, nan });
        },
        "rotation is NaN");
    CollisionTest::expectFatal(
        [&] {
            DTransformation::make(0, { nan, nan });
        },
        "translation.0 is NaN");
    CollisionTest::expectFatal(
        [&] {
            DTransformation::make(0, { 0, nan });
        },
        "translation.1 is NaN");
}
