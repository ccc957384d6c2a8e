#include "nesting/collision/util/FPA.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using quorrin::util::FPA;

namespace {

float stepsAbove(float value, int steps)
{
    for (int i = 0; i < steps; ++i)
        value = std::nextafter(value, std::numeric_limits<float>::infinity());
    return value;
}

struct FpaCase {
    const char *name;
    float a;
    float b;
    bool equal;
};

} // namespace

TEST(FPATest, EqualityTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const FpaCase cases[] = {
        { "within machine epsilon", 1.0f, 1.0000001f, true },
        { "tiny absolute", 1e-30f, 5e-30f, true },
        { "four ulps", 1000.0f, stepsAbove(1000.0f, 4), true },
        { "five ulps", 1000.0f, stepsAbove(1000.0f, 5), false },
        { "signed zeros", 0.0f, -0.0f, true },
        { "largest float and infinity", FLT_MAX, inf, true },
        { "apart", 1.0f, 1.001f, false },
        { "nan and one", nan, 1.0f, false },
        { "same nan", nan, nan, true },
        { "huge negative and positive", -FLT_MAX, FLT_MAX, false },
    };
    int ran = 0;
    for (const FpaCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FPA::equal(c.a, c.b), c.equal);
        EXPECT_EQ(FPA::equal(c.b, c.a), c.equal);
        EXPECT_EQ(FPA(c.a) == FPA(c.b), c.equal);
        ++ran;
    }
    EXPECT_EQ(ran, 10);
}

TEST(FPATest, OrderingIsToleratedAndNanIsUnordered)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(FPA(1.0f) < FPA(2.0f));
    EXPECT_TRUE(FPA(2.0f) > FPA(1.0f));
    EXPECT_FALSE(FPA(1.0f) < FPA(1.0000001f));
    EXPECT_TRUE(FPA::less_equal(1.0000001f, 1.0f));
    EXPECT_EQ(FPA::compare(nan, 1.0f), std::partial_ordering::unordered);
    EXPECT_FALSE(FPA::less_equal(nan, 1.0f));
    EXPECT_FALSE(FPA::greater(nan, 1.0f));
}
