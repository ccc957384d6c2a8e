#include "BitmapTestKit.h"

#include "shapes/BitmapGaussianBlur.h"

#include <QThreadPool>

#include <numeric>

using namespace BitmapTestKit;

namespace {

TEST(BitmapGaussianBlurTest, KernelIsNormalisedSymmetricAndOdd)
{
    for (int side : { 1, 3, 7, 39, 199 }) {
        SCOPED_TRACE(side);
        const std::vector<float> kernel = BitmapGaussianBlur::Kernel(side);
        ASSERT_EQ(int(kernel.size()), side);
        EXPECT_NEAR(std::accumulate(kernel.begin(), kernel.end(), 0.0), 1.0, 1e-5);
        for (int i = 0; i < side / 2; ++i)
            EXPECT_FLOAT_EQ(kernel[size_t(i)], kernel[size_t(side - 1 - i)]);
        for (int i = 0; i < side / 2; ++i)
            EXPECT_LT(kernel[size_t(i)], kernel[size_t(i + 1)]);
    }
    EXPECT_EQ(BitmapGaussianBlur::Kernel(4).size(), 5u);
    EXPECT_EQ(BitmapGaussianBlur::Kernel(0).size(), 1u);
}

TEST(BitmapGaussianBlurTest, BordersMirrorAboutTheEdgePixel)
{
    const struct {
        int p;
        int n;
        int expected;
    } cases[] = {
        { 0, 5, 0 },  { 4, 5, 4 },  { -1, 5, 1 }, { -2, 5, 2 }, { 5, 5, 3 }, { 6, 5, 2 },
        { -4, 5, 4 }, { -5, 5, 3 }, { 12, 5, 4 }, { -9, 3, 1 }, { 7, 1, 0 }, { -3, 2, 1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(BitmapGaussianBlur::MirrorIndex(c.p, c.n), c.expected) << c.p << " of " << c.n;
}

// Values of OpenCV 4.6's GaussianBlur (sigma derived from the size, default
// border) for the same 57 × 43 images, as a second route.
TEST(BitmapGaussianBlurTest, AgreesWithTheReferenceBlur)
{
    const QImage grey8 = Grey8(57, 43, Pattern);
    const QImage grey16 = MakeImage(57, 43, QImage::Format_Grayscale16, [](int x, int y) {
        return ((x * 37 + y * 91 + (x * y) % 17 * 13) * 257 + x * 11) & 65535;
    });
    const struct {
        int side;
        int x;
        int y;
        int level8;
        int level16;
    } cases[] = {
        { 15, 0, 0, 131, 33881 }, { 15, 10, 20, 125, 34050 }, { 15, 56, 42, 124, 27497 },
        { 39, 0, 0, 132, 32821 }, { 39, 10, 20, 128, 33321 }, { 39, 56, 42, 122, 31924 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " at " << c.x << "," << c.y);
        const QImage blurred8 = BitmapGaussianBlur::Blur(grey8, c.side);
        const QImage blurred16 = BitmapGaussianBlur::Blur(grey16, c.side);
        ASSERT_EQ(blurred8.format(), QImage::Format_Grayscale8);
        ASSERT_EQ(blurred16.format(), QImage::Format_Grayscale16);
        EXPECT_NEAR(blurred8.constScanLine(c.y)[c.x], c.level8, 1);
        EXPECT_NEAR(reinterpret_cast<const quint16 *>(blurred16.constScanLine(c.y))[c.x], c.level16,
                    2);
    }
}

TEST(BitmapGaussianBlurTest, FlatImagesStayFlatAndSideOneIsTheIdentity)
{
    const QImage top
        = MakeImage(33, 70, QImage::Format_Grayscale16, [](int, int) { return 65535; });
    const QImage blurredTop = BitmapGaussianBlur::Blur(top, 41);
    for (int y = 0; y < 70; y += 7)
        for (int x = 0; x < 33; x += 4)
            ASSERT_EQ(reinterpret_cast<const quint16 *>(blurredTop.constScanLine(y))[x], 65535);

    const QImage picture = Grey8(20, 9, Pattern);
    EXPECT_EQ(BitmapGaussianBlur::Blur(picture, 1), picture);
    // Kernels wider than the image mirror more than once.
    const QImage wide = BitmapGaussianBlur::Blur(Grey8(3, 2, Pattern), 99);
    EXPECT_EQ(wide.size(), QSize(3, 2));

    EXPECT_TRUE(BitmapGaussianBlur::Blur(QImage(4, 4, QImage::Format_ARGB32), 3).isNull());
}

TEST(BitmapGaussianBlurTest, TheResultDoesNotDependOnTheThreadCount)
{
    const QImage picture = Grey8(97, 211, Pattern);
    QThreadPool one;
    one.setMaxThreadCount(1);
    QThreadPool two;
    two.setMaxThreadCount(2);
    const QImage single = BitmapGaussianBlur::Blur(picture, 17, &one);
    const QImage pair = BitmapGaussianBlur::Blur(picture, 17, &two);
    EXPECT_EQ(single, pair);
    EXPECT_EQ(BitmapGaussianBlur::Blur(picture, 17), single) << "the global pool";
    EXPECT_EQ(single.dotsPerMeterX(), picture.dotsPerMeterX());
}

} // namespace
