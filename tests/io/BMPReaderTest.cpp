#include "TestSupport.h"

#include "io/BMPReader.h"

#include <QImage>
#include <QtEndian>

namespace {

// A 1-bit BMP of width × height with the given rows (bottom row first, each
// padded to four bytes) and header fields.
QByteArray OneBitBmp(qint32 width, qint32 height, const QList<QByteArray> &rows,
                     quint16 bitCount = 1, quint32 compression = 0, qint32 dotsPerMeter = 3780)
{
    QByteArray bmp(62, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(62, bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(bitCount, bmp.data() + 28);
    qToLittleEndian<quint32>(compression, bmp.data() + 30);
    qToLittleEndian<qint32>(dotsPerMeter, bmp.data() + 38);
    qToLittleEndian<qint32>(dotsPerMeter * 2, bmp.data() + 42);
    for (const QByteArray &row : rows)
        bmp.append(row);
    qToLittleEndian<quint32>(quint32(bmp.size()), bmp.data() + 2);
    return bmp;
}

TEST(BMPReaderTest, DecodesBottomUpRowsMostSignificantBitFirst)
{
    // 10 pixels wide: two data bytes per row, padded to four.
    const QByteArray bottom("\x80\x40\x00\x00", 4); // pixels 0 and 9
    const QByteArray top("\x01\x00\x00\x00", 4); // pixel 7
    QImage image;
    ASSERT_EQ(BMPReader::LoadFromBMP(OneBitBmp(10, 2, { bottom, top }), image), BMPReader::Loaded);
    ASSERT_EQ(image.size(), QSize(10, 2));
    EXPECT_EQ(image.format(), QImage::Format_Mono);
    EXPECT_EQ(image.dotsPerMeterX(), 3780);
    EXPECT_EQ(image.dotsPerMeterY(), 7560);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(image.pixelIndex(x, 1), (x == 0 || x == 9) ? 1 : 0) << "bottom row, pixel " << x;
        EXPECT_EQ(image.pixelIndex(x, 0), x == 7 ? 1 : 0) << "top row, pixel " << x;
    }
}

TEST(BMPReaderTest, RefusesWhatItCannotRead)
{
    const QByteArray row(4, '\0');
    const struct {
        const char *name;
        QByteArray bytes;
        int status;
    } cases[] = {
        { "Short", QByteArray("BM") + QByteArray(40, '\0'), BMPReader::Invalid },
        { "NotBmp", QByteArray(80, 'x'), BMPReader::Invalid },
        { "Compressed", OneBitBmp(8, 1, { row }, 1, 1), BMPReader::Unsupported },
        { "EightBit", OneBitBmp(4, 1, { row }, 8), BMPReader::Unsupported },
        { "TruncatedRows", OneBitBmp(8, 3, { row }), BMPReader::Invalid },
        { "TopDown", OneBitBmp(8, -1, { row }), BMPReader::Invalid },
        { "NoWidth", OneBitBmp(0, 1, { row }), BMPReader::Invalid },
        // Claims 2 × 10^9 rows: refused before anything is allocated.
        { "HugeHeader", OneBitBmp(2000000000, 2000000000, { row }), BMPReader::Invalid },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(3, 3, QImage::Format_Mono);
        EXPECT_EQ(BMPReader::LoadFromBMP(c.bytes, image), c.status);
        EXPECT_EQ(image.size(), QSize(3, 3)) << "left alone";
    }
}

} // namespace
