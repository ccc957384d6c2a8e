#include "shapes/OutputTolerance.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/GeometryTolerances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

TEST(OutputToleranceTest, FollowsThePreferenceWithAFloor)
{
    Preferences *saved = std::exchange(ENG.prefs, nullptr);
    EXPECT_FLOAT_EQ(OutputToleranceMm(), DefaultOutputToleranceMm);

    Preferences prefs;
    ENG.prefs = &prefs;
    struct Case {
        float setting;
        float expected;
    };
    const Case cases[] = {
        { 0.2f, 0.2f },
        { 0.01f, 0.01f },
        { 0.0f, MinFlattenToleranceMm },
        { -3.0f, MinFlattenToleranceMm },
        { std::nanf(""), MinFlattenToleranceMm },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        prefs.OutputTolerance = c.setting;
        EXPECT_FLOAT_EQ(OutputToleranceMm(), c.expected);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
    ENG.prefs = saved;
}
