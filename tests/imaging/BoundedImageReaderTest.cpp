#include "imaging/BoundedImageReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <array>

namespace {

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 crc32Of(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(quint32 v)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(v >> (24 - 8 * i));
    return bytes;
}

// A PNG that declares a grey picture of side x side pixels but carries
// almost no data: only the declared size can stop it before allocation.
QByteArray pngDeclaring(quint32 side)
{
    auto chunk = [](const QByteArray &type, const QByteArray &data) {
        return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32Of(type + data));
    };
    const QByteArray header
        = bigEndian(side) + bigEndian(side) + QByteArray("\x08\x00\x00\x00\x00", 5);
    const QByteArray zlib = qCompress(QByteArray(1024, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib)
        + chunk("IEND", QByteArray());
}

} // namespace

// Pictures within the budget decode; larger ones are refused with the
// reason, those that only declare a huge size before any pixel is made.
TEST(BoundedImageReaderTest, ThePixelBudgetHoldsBeforeDecoding)
{
    QImage small(16, 8, QImage::Format_Grayscale8);
    small.fill(7);
    QImage large(4200, 4200, QImage::Format_Grayscale8);
    large.fill(0);
    struct Case {
        const char *name;
        QByteArray bytes;
        bool decodes;
    };
    const Case cases[] = {
        { "small", pngOf(small), true },
        { "overTheIconBudget", pngOf(large), false },
        { "declares46341Squared", pngDeclaring(46341), false },
        { "notAnImage", QByteArray("no image"), false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        QElapsedTimer clock;
        clock.start();
        const QImage image = BoundedImageReader::FromData(
            c.bytes, BoundedImageReader::IconMaxPixels, nullptr, &why);
        EXPECT_EQ(!image.isNull(), c.decodes) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.decodes);
        if (QByteArray(c.name).startsWith("over") || QByteArray(c.name).startsWith("declares"))
            EXPECT_TRUE(why.contains(QStringLiteral("pixels allowed"))) << why.toStdString();
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    // The larger budget takes the large picture.
    EXPECT_FALSE(
        BoundedImageReader::FromData(pngOf(large), BoundedImageReader::PictureMaxPixels).isNull());
}
