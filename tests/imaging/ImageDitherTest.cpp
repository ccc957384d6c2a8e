#include "imaging/ImageDither.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

int whiteBits(const QImage &bits)
{
    int n = 0;
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            n += (bits.constScanLine(y)[x >> 3] >> (x & 7)) & 1;
    return n;
}

QImage uniformGrey(int width, int height, int value)
{
    QImage grey(width, height, QImage::Format_Grayscale8);
    grey.fill(qRgb(value, value, value));
    return grey;
}

} // namespace

TEST(ImageDitherTest, TheLinearToneRunsFromZeroTo2047)
{
    const ImageDither dither(1.0f);
    EXPECT_EQ(dither.Tone(0), 0);
    EXPECT_EQ(dither.Tone(128), 1027);
    EXPECT_EQ(dither.Tone(255), 2047);
}

// Error diffusion keeps the mean grey: the share of white bits follows the
// input's grey level, in a one-bit image of the input's size.
TEST(ImageDitherTest, StuckiKeepsTheMeanGrey)
{
    const ImageDither dither(1.0f);
    struct Case {
        int grey;
        double whiteShare;
        double tolerance;
    };
    const Case cases[] = { { 0, 0.0, 0.01 },
                           { 255, 1.0, 0.01 },
                           { 128, 0.5, 0.03 },
                           { 64, 0.25, 0.03 },
                           { 192, 0.75, 0.03 } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grey);
        const QImage bits = dither.Stucki(uniformGrey(97, 61, c.grey), 128);
        ASSERT_EQ(bits.format(), QImage::Format_MonoLSB);
        ASSERT_EQ(bits.size(), QSize(97, 61));
        EXPECT_EQ(bits.color(1), qRgb(255, 255, 255));
        EXPECT_NEAR(whiteBits(bits) / double(97 * 61), c.whiteShare, c.tolerance);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    EXPECT_TRUE(dither.Stucki(QImage(), 128).isNull());
    // 16-bit grey is brought to 8 bits first.
    QImage deep(10, 10, QImage::Format_Grayscale16);
    deep.fill(qRgb(255, 255, 255));
    EXPECT_EQ(whiteBits(dither.Stucki(deep, 128)), 100);
}
