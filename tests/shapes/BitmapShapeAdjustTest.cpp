#include "BitmapTestKit.h"

#include "shapes/BitmapGaussianBlur.h"
#include "shapes/BitmapShape.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

using namespace BitmapTestKit;

namespace {

class BitmapShapeAdjustTest : public BitmapFixture {
protected:
    std::unique_ptr<BitmapShape> ShapeFrom(const QImage &image)
    {
        auto shape = std::make_unique<BitmapShape>();
        EXPECT_TRUE(shape->SetupFrom(image, false, true, false, false));
        return shape;
    }
};

// --- Curves -------------------------------------------------------------------------------

TEST(BitmapCurveTest, GammaTwoPassesThroughTheTwelveBitQuantisation)
{
    uint8_t table[256];
    BitmapShape::BuildCurve8(0.0f, 0.0f, 2.0f, table);
    const int inputs[] = { 0, 64, 128, 192, 255 };
    const int outputs[] = { 0, 16, 64, 144, 255 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table[inputs[i]], outputs[i]) << "input " << inputs[i];
}

TEST(BitmapCurveTest, ContrastExtremes)
{
    // Contrast 1: c = 255 and F = 132090 / 1020 × 256 = 33152, so everything
    // off the middle saturates.
    uint8_t full[256];
    BitmapShape::BuildCurve8(0.0f, 1.0f, 1.0f, full);
    EXPECT_EQ(full[0], 0);
    for (int v = 64; v < 256; ++v)
        ASSERT_EQ(full[v], 255) << v;
    // The factor itself: a level one step above the middle moves by F/256.
    static uint16_t deep[65536];
    BitmapShape::BuildCurve16(0.0f, 1.0f, 1.0f, deep);
    EXPECT_EQ(deep[65535], 65535);
    EXPECT_EQ(deep[0], 0);

    // Contrast -1: F = 0, every level becomes the offset: one grey.
    uint8_t flat[256];
    BitmapShape::BuildCurve8(0.0f, -1.0f, 1.0f, flat);
    const std::set<uint8_t> levels(flat, flat + 256);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_GT(*levels.begin(), 40);
    EXPECT_LT(*levels.begin(), 70);
    BitmapShape::BuildCurve16(0.0f, -1.0f, 1.0f, deep);
    EXPECT_EQ(std::set<uint16_t>(deep, deep + 65536).size(), 1u);
}

TEST(BitmapCurveTest, IdentityAndOutOfRangeParameters)
{
    uint8_t table[256];
    BitmapShape::BuildCurve8(0.0f, 0.0f, 1.0f, table);
    for (int v = 0; v < 256; ++v)
        ASSERT_NEAR(table[v], v, 1) << v;
    // Values no control can set (a damaged file): a NaN counts as 0 and the
    // contrast stops at its limit instead of dividing by zero.
    uint8_t limit[256];
    BitmapShape::BuildCurve8(0.0f, 1.0f, 1.0f, limit);
    BitmapShape::BuildCurve8(std::nanf(""), 40.0f, 1.0f, table);
    EXPECT_TRUE(std::equal(table, table + 256, limit));
    static uint16_t deepLimit[65536];
    static uint16_t deep[65536];
    BitmapShape::BuildCurve16(0.0f, 1.0f, 1.0f, deepLimit);
    BitmapShape::BuildCurve16(std::nanf(""), 1.1f, 1.0f, deep);
    EXPECT_TRUE(std::equal(deep, deep + 65536, deepLimit));
}

// --- The chain ------------------------------------------------------------------------------

TEST_F(BitmapShapeAdjustTest, NoAdjustmentSharesTheSourcePixels)
{
    auto shape = ShapeFrom(Grey8(40, 30, Pattern));
    const QImage processed = shape->GetProcessed();
    EXPECT_EQ(shape->adjustedImage.constBits(), shape->sourceImage->constBits());
    EXPECT_EQ(processed.constBits(), shape->sourceImage->constBits());
}

TEST_F(BitmapShapeAdjustTest, EightBitCurveMapsGreyAndLeavesAlpha)
{
    QImage argb(8, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 8; ++x) {
        argb.setPixel(x, 0, qRgba(x * 32, x * 32, x * 32, 255 - x * 20));
        argb.setPixel(x, 1, qRgba(128, 128, 128, x));
    }
    auto shape = ShapeFrom(argb);
    ASSERT_EQ(shape->sourceImage->format(), QImage::Format_ARGB32);
    shape->Gamma = 2.0f;
    uint8_t table[256];
    BitmapShape::BuildCurve8(0.0f, 0.0f, 2.0f, table);
    const QImage processed = shape->GetProcessed();
    for (int x = 0; x < 8; ++x) {
        const QRgb top = processed.pixel(x, 0);
        EXPECT_EQ(qBlue(top), table[x * 32]) << x;
        EXPECT_EQ(qRed(top), table[x * 32]) << x;
        EXPECT_EQ(qAlpha(top), 255 - x * 20) << x;
        EXPECT_EQ(qAlpha(processed.pixel(x, 1)), x) << x;
    }
    // The shared source was not written.
    EXPECT_EQ(qRed(shape->sourceImage->pixel(4, 0)), 128);
}

TEST_F(BitmapShapeAdjustTest, SixteenBitImagesUseOnlyTheWideTable)
{
    // Levels that no 8-bit table entry × 257 can reach.
    const auto level = [](int x, int y) { return (x * 2731 + y * 977 + 13) % 65536; };
    std::vector<uint16_t> table(65536);
    BitmapShape::BuildCurve16(0.1f, 0.2f, 1.3f, table.data());
    for (QImage::Format format : { QImage::Format_Grayscale16, QImage::Format_RGBA64 }) {
        SCOPED_TRACE(int(format));
        QImage source = MakeImage(24, 12, format, level);
        if (format == QImage::Format_RGBA64)
            reinterpret_cast<QRgba64 *>(source.scanLine(5))[7].setAlpha(1234);
        auto shape = ShapeFrom(source);
        shape->Brightness = 0.1f;
        shape->Contrast = 0.2f;
        shape->Gamma = 1.3f;
        const QImage processed = shape->GetProcessed();
        ASSERT_EQ(processed.format(), format);
        EXPECT_TRUE(shape->Is16Bit());
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 24; ++x) {
                const uint16_t expected = table[size_t(level(x, y))];
                if (format == QImage::Format_Grayscale16) {
                    ASSERT_EQ(reinterpret_cast<const quint16 *>(processed.constScanLine(y))[x],
                              expected);
                } else {
                    const QRgba64 pixel
                        = reinterpret_cast<const QRgba64 *>(processed.constScanLine(y))[x];
                    ASSERT_EQ(pixel.red(), expected);
                    ASSERT_EQ(pixel.green(), expected);
                    ASSERT_EQ(pixel.blue(), expected);
                    ASSERT_EQ(pixel.alpha(), x == 7 && y == 5 ? 1234 : 65535);
                }
            }
        }
    }
}

TEST_F(BitmapShapeAdjustTest, ARepeatedCallWithUnchangedSettingsDoesNoWork)
{
    auto shape = ShapeFrom(Grey8(64, 48, Pattern));
    shape->Gamma = 1.4f;
    shape->SetControlValue(5, 3);
    shape->SetControlValue(6, 300.0f);
    const QImage first = shape->GetProcessed();
    const uchar *adjustedPixels = shape->adjustedImage.constBits();
    const qint64 blurKey = shape->blurredImage.cacheKey();
    ASSERT_FALSE(shape->adjustDirty);
    ASSERT_FALSE(shape->cropDirty);

    const QImage second = shape->GetProcessed();
    EXPECT_EQ(second.constBits(), first.constBits());

    // The same value set again marks the chain but every step finds its
    // record unchanged: no new curve, no new blur, no new sharpening.
    ASSERT_TRUE(shape->SetControlValue(2, 1.4f));
    const QImage third = shape->GetProcessed();
    EXPECT_EQ(shape->adjustedImage.constBits(), adjustedPixels);
    EXPECT_EQ(shape->blurredImage.cacheKey(), blurKey);
    EXPECT_EQ(third.constBits(), first.constBits());
}

TEST_F(BitmapShapeAdjustTest, ANewCurveReusesTheBufferNothingElseHolds)
{
    // Dragging a slider re-runs the curve many times: without a crop the
    // final image only shares the adjusted pixels, so they are rewritten in
    // place instead of allocating a picture's worth of memory each time.
    for (QImage::Format format : { QImage::Format_Grayscale8, QImage::Format_Grayscale16 }) {
        SCOPED_TRACE(int(format));
        auto shape
            = ShapeFrom(MakeImage(64, 32, format, [](int x, int y) { return (x + y) * 200; }));
        shape->Gamma = 1.2f;
        shape->GetProcessed();
        const uchar *buffer = shape->adjustedImage.constBits();
        ASSERT_TRUE(shape->SetControlValue(2, 1.7f));
        const QImage processed = shape->GetProcessed();
        EXPECT_EQ(shape->adjustedImage.constBits(), buffer);
        EXPECT_EQ(processed.constBits(), buffer);
        EXPECT_EQ(shape->lastGamma, 1.7f);
    }
}

TEST_F(BitmapShapeAdjustTest, AnIntegerControlRerunsTheCurve)
{
    auto shape = ShapeFrom(Grey8(32, 32, Pattern));
    shape->Gamma = 2.0f;
    shape->GetProcessed();
    const QImage curvedOnly = shape->adjustedImage.copy();
    ASSERT_TRUE(shape->SetControlValue(5, 2));
    EXPECT_EQ(shape->lastBrightness, -1.0f);
    ASSERT_TRUE(shape->SetControlValue(6, 1000.0f));
    shape->GetProcessed();
    EXPECT_EQ(shape->lastGamma, 2.0f);
    EXPECT_NE(shape->adjustedImage, curvedOnly) << "sharpened from a fresh curve";

    // Back to no sharpening: the curve alone again, not the sharpened image.
    ASSERT_TRUE(shape->SetControlValue(5, 0));
    shape->GetProcessed();
    EXPECT_EQ(shape->adjustedImage, curvedOnly);
}

TEST_F(BitmapShapeAdjustTest, SharpeningOvershootsEdgesAndKeepsFlatAreas)
{
    // A vertical step from 80 to 160 with a flat field each side.
    const auto step = [](int x, int) { return x < 20 ? 80 : 160; };
    for (QImage::Format format : { QImage::Format_Grayscale8, QImage::Format_ARGB32,
                                   QImage::Format_Grayscale16, QImage::Format_RGBA64 }) {
        SCOPED_TRACE(int(format));
        const bool deep = format == QImage::Format_Grayscale16 || format == QImage::Format_RGBA64;
        const int scale = deep ? 257 : 1;
        auto shape
            = ShapeFrom(MakeImage(40, 8, format, [&](int x, int y) { return step(x, y) * scale; }));
        shape->EnhanceRadius = 3;
        shape->EnhanceAmount = 2.0f;
        shape->EnhanceDenoise = 2;
        const QImage processed = shape->GetProcessed();
        const auto levelAt = [&](int x) {
            if (format == QImage::Format_Grayscale8)
                return int(processed.constScanLine(4)[x]);
            if (format == QImage::Format_Grayscale16)
                return int(reinterpret_cast<const quint16 *>(processed.constScanLine(4))[x]) / 257;
            if (format == QImage::Format_RGBA64)
                return int(reinterpret_cast<const QRgba64 *>(processed.constScanLine(4))[x].red())
                    / 257;
            return qRed(processed.pixel(x, 4));
        };
        EXPECT_LT(levelAt(19), 80) << "dark side of the edge darker";
        EXPECT_GT(levelAt(20), 160) << "light side lighter";
        EXPECT_EQ(levelAt(5), 80) << "flat field untouched";
        EXPECT_EQ(levelAt(35), 160);
        if (format == QImage::Format_ARGB32) {
            EXPECT_EQ(qAlpha(processed.pixel(19, 4)), 255);
        }
    }
}

TEST_F(BitmapShapeAdjustTest, SharpeningThatCannotChangeAnything)
{
    const QImage picture = Grey8(30, 20, Pattern);
    // A 1 × 1 kernel blurs nothing; a threshold of 255 lets no 8-bit
    // difference through.
    const struct {
        const char *name;
        int radius;
        int denoise;
    } cases[] = { { "RadiusOne", 1, 0 }, { "Denoise255", 4, 255 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = ShapeFrom(picture);
        shape->EnhanceRadius = c.radius;
        shape->EnhanceDenoise = c.denoise;
        shape->EnhanceAmount = 5.0f;
        EXPECT_EQ(shape->GetProcessed(), picture);
    }
}

TEST_F(BitmapShapeAdjustTest, SharpeningMatchesTheUnsharpMaskFormula)
{
    const QImage picture = Grey8(25, 25, Pattern);
    auto shape = ShapeFrom(picture);
    shape->EnhanceRadius = 4;
    shape->EnhanceAmount = 0.75f;
    shape->EnhanceDenoise = 10;
    const QImage processed = shape->GetProcessed();
    const QImage blurred = BitmapGaussianBlur::Blur(picture, 7);
    int changed = 0;
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            const int g = picture.constScanLine(y)[x];
            const int b = blurred.constScanLine(y)[x];
            int expected = g;
            if (std::abs(g - b) > 10) {
                expected = std::clamp(int(std::lround(float(g - b) * 0.75f + float(g))), 0, 255);
                ++changed;
            }
            ASSERT_EQ(processed.constScanLine(y)[x], expected) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 100);
}

TEST_F(BitmapShapeAdjustTest, DeGammaAndReGammaRoundTrip)
{
    auto shape = ShapeFrom(Grey8(16, 16, Pattern));
    shape->DeGamma();
    ASSERT_TRUE(shape->linearBuffer);
    EXPECT_EQ(shape->linearBuffer[0], 0);
    shape->ReGamma();
    ASSERT_EQ(shape->adjustedImage.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_NEAR(shape->adjustedImage.constScanLine(y)[x], Pattern(x, y), 1)
                << x << "," << y;
}

} // namespace
