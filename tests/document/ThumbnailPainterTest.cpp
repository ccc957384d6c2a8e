#include "document/ThumbnailPainter.h"

#include "TestSupport.h"

#include <QImage>
#include <QSet>

namespace {

// A painter whose image is given pixel by pixel (the colours of a row).
ThumbnailPainter painterWith(const QList<QRgb> &pixels, int width)
{
    ThumbnailPainter painter;
    painter.SetSize(width, int(pixels.size()) / width);
    for (int i = 0; i < int(pixels.size()); ++i)
        painter.image.setPixel(i % width, i / width, pixels[i]);
    return painter;
}

} // namespace

// Five colours and white at index 15: sixteen entries, white last, the
// colours in the order first met, quantised to four bits a channel.
TEST(ThumbnailPainterTest, PalettizeReservesWhite)
{
    const QList<QRgb> pixels { 0xFFFFFFFF, 0xFF123456, 0xFF12345F, 0xFF00FF00, 0xFFFFFFFF,
                               0xFF0000FF, 0xFFA0B0C0, 0xFF808080, 0xFF00FF00 };
    ThumbnailPainter painter = painterWith(pixels, 3);
    EXPECT_EQ(painter.Palettize(15), 5);
    ASSERT_EQ(painter.image.format(), QImage::Format_Indexed8);
    const QList<QRgb> table = painter.image.colorTable();
    ASSERT_EQ(table.size(), 16);
    EXPECT_EQ(table[0], 0xFF103050u);
    EXPECT_EQ(table[1], 0xFF00F000u);
    EXPECT_EQ(table[15], 0xFFF0F0F0u);
    EXPECT_EQ(painter.image.pixelIndex(0, 0), 15);
    EXPECT_EQ(painter.image.pixelIndex(1, 1), 15);
    EXPECT_EQ(painter.image.pixelIndex(1, 0), 0);
    EXPECT_EQ(painter.image.pixelIndex(2, 0), 0) << "the same colour once quantised";
    EXPECT_EQ(painter.image.pixelIndex(2, 2), 1);

    // Without a reserved white, white is a colour like any other.
    ThumbnailPainter plain = painterWith(pixels, 3);
    EXPECT_EQ(plain.Palettize(-1), 6);
    EXPECT_EQ(plain.image.colorTable().size(), 6);
}

// With more colours met than the white index, white goes to the end of the
// table instead of taking a colour's entry.
TEST(ThumbnailPainterTest, PalettizeNeverGivesWhiteAColoursIndex)
{
    const QList<QRgb> pixels { 0xFF100000, 0xFF200000, 0xFF300000, 0xFFFFFFFF };
    ThumbnailPainter painter = painterWith(pixels, 4);
    EXPECT_EQ(painter.Palettize(1), 3);
    const QList<QRgb> table = painter.image.colorTable();
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[painter.image.pixelIndex(3, 0)], 0xFFF0F0F0u);
    EXPECT_EQ(table[painter.image.pixelIndex(1, 0)], 0xFF200000u);
}

TEST(ThumbnailPainterTest, PalettizeWithAGivenTable)
{
    const QList<QRgb> pixels { 0xFF00FF00, 0xFFFFFFFF, 0xFF123456, 0xFF0000FF };
    ThumbnailPainter painter = painterWith(pixels, 4);
    painter.Palettize(QList<unsigned> { 0xFF0000F0u, 0xFF00F000u, 0xFF00F000u }, 7);
    EXPECT_EQ(painter.image.pixelIndex(0, 0), 1) << "the first equal entry";
    EXPECT_EQ(painter.image.pixelIndex(1, 0), 7);
    EXPECT_EQ(painter.image.pixelIndex(2, 0), 0) << "missing from the table";
    EXPECT_EQ(painter.image.pixelIndex(3, 0), 0);
    EXPECT_GE(painter.image.colorTable().size(), 8);
}

TEST(ThumbnailPainterTest, ReduceAndDither)
{
    ThumbnailPainter painter;
    painter.SetSize(64, 32);
    painter.image.fill(Qt::white);
    painter.Reduce(16, 16);
    EXPECT_EQ(painter.image.size(), QSize(16, 16));
    EXPECT_EQ(painter.width, 16);
    EXPECT_EQ(painter.height, 16);
    painter.Dither();
    EXPECT_EQ(painter.image.format(), QImage::Format_MonoLSB);
    EXPECT_EQ(painter.image.size(), QSize(16, 16));
    EXPECT_EQ(painter.image.pixelIndex(5, 5), 1) << "white stays white";
}
