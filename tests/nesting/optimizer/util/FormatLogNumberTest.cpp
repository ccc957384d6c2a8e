#include "nesting/optimizer/util/FormatLogNumber.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FormatLogNumberTest, ShortScaleWithThreeSignificantDigits)
{
    struct Case {
        float value;
        const char *text;
    } cases[] = {
        { 0.0f, "0" },
        { NAN, "NaN" },
        { INFINITY, "\u221e" },
        { -INFINITY, "-\u221e" },
        { 1.0f, "1" },
        { 0.5f, "0.5" },
        { 12.345f, "12.3" },
        { 999.4f, "999" },
        { 999.7f, "1 K" },
        { 1234.0f, "1.23 K" },
        { -45600.0f, "-45.6 K" },
        { 7.5e6f, "7.5 M" },
        { 3e9f, "3 B" },
        { 0.0123f, "0.0123" },
        { 0.0004f, "4e-04" },
        { 1e30f, "1000000 Y" },
        { 1e38f, "1e+14 Y" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pellwick::util::FormatLogNumber(c.value), c.text);
        ++ran;
    }
    EXPECT_EQ(ran, 17);
}
