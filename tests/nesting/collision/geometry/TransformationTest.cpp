#include "nesting/collision/geometry/Transformation.h"

#include "../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using quorrin::geometry::transformation::rot_transl_m;
using quorrin::geometry::transformation::Transformation;

namespace {
constexpr float kTransformPi = 3.1415927f;
}

TEST(TransformationTest, IdentityAndRotationEmptiness)
{
    EXPECT_TRUE(Transformation::empty().is_empty());
    EXPECT_TRUE(Transformation::from_rotation(0.0f).is_empty());
    EXPECT_FALSE(Transformation::from_rotation(2.0f * kTransformPi).is_empty());
}

TEST(TransformationTest, CompositionOrder)
{
    struct Case {
        const char *name;
        Transformation t;
        float x, y, ex, ey;
    };
    const Case cases[] = {
        { "quarter turn", Transformation::from_rotation(kTransformPi / 2), 1, 0, 0, 1 },
        { "rotate then translate",
          Transformation::empty().rotate_translate(kTransformPi / 2, { 10, 0 }), 1, 0, 10, 1 },
        { "translate then rotate",
          Transformation::empty().translate_rotate({ 10, 0 }, kTransformPi / 2), 1, 0, 0, 11 },
        { "translate then half turn",
          Transformation::empty().translate({ 1, 2 }).transform(
              Transformation::from_rotation(kTransformPi)),
          0, 0, -1, -2 },
        { "two rotations", Transformation::empty().rotate(0.3f).rotate(0.4f), 1, 0, std::cos(0.7f),
          std::sin(0.7f) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [x, y] = c.t.apply(c.x, c.y);
        EXPECT_NEAR(x, c.ex, 1e-5);
        EXPECT_NEAR(y, c.ey, 1e-5);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST(TransformationTest, InverseUndoesRigidMotions)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> angle(-10.0f, 10.0f);
    std::uniform_real_distribution<float> coord(-500.0f, 500.0f);
    for (int i = 0; i < 200; ++i) {
        const Transformation t = rot_transl_m(angle(rng), { coord(rng), coord(rng) });
        const Transformation back = t.inverse();
        const float x = coord(rng), y = coord(rng);
        const auto [tx, ty] = t.apply(x, y);
        const auto [bx, by] = back.apply(tx, ty);
        EXPECT_NEAR(bx, x, 1e-3);
        EXPECT_NEAR(by, y, 1e-3);
    }
}

TEST(TransformationTest, NanInputsStopTheRun)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CollisionTest::expectFatal([&] { Transformation::from_translation({ 0, nan }); }, "ty is NaN");
    CollisionTest::expectFatal(
        [&] {
            Transformation::from_translation({ nan, nan });
        },
        "tx is NaN");
    CollisionTest::expectFatal([&] { Transformation::from_rotation(inf); }, "cos is NaN");
    // An infinite entry times zero is caught in the product.
    const Transformation far = Transformation::from_translation({ inf, 0 });
    CollisionTest::expectFatal([&] { far.transform(far); }, "NaN");
}
