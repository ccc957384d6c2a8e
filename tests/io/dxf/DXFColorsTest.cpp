#include "io/DXFColors.h"

#include <gtest/gtest.h>

namespace {

struct IndexCase {
    int index;
    QRgb rgb;
};

TEST(DXFColorsTest, IndexToColour)
{
    const IndexCase cases[] = {
        { 7, 0x000000 },   { -3, 0x000000 },  { 0, 0x000000 }, { 1, 0xFF0000 },
        { 250, 0x333333 }, { 255, 0xFFFFFF }, { 8, 0x414141 }, { 17, 0x684545 },
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.index);
        const QColor colour = DXFColorIndexToColor(c.index);
        EXPECT_EQ(colour.rgb() & 0xFFFFFF, c.rgb);
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST(DXFColorsTest, NearestIndex)
{
    const IndexCase cases[] = {
        { 255, 0xFFFFFF }, // white is the last grey, not 7
        { 7, 0x000000 }, // the first exact match after 0
        { 1, 0xFF0000 }, // before entry 10 holding the same red
        { 8, 0x3A3A3A }, // equally far from 8 and 250: the lower wins
        { 252, 0x646464 }, { 174, 0x000080 },
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(DXF_ColorToDXFIndex(QColor::fromRgb(c.rgb)), c.index);
    }
}

TEST(DXFColorsTest, EveryEntryMapsBackToAnEqualColour)
{
    for (int index = 1; index < 256; ++index) {
        SCOPED_TRACE(index);
        const int back = DXF_ColorToDXFIndex(DXFColorIndexToColor(index));
        EXPECT_EQ(DXFColorIndexToColor(back), DXFColorIndexToColor(index));
        EXPECT_LE(back, index);
    }
}

} // namespace
