#pragma once

// Fixtures and image makers for the tests of image shapes: a live
// Preferences object and a current BitmapCache per test, encoded test
// images made in memory, and a responder that closes message boxes.

#include "TestSupport.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "shapes/BitmapCache.h"
#include "shapes/BitmapShape.h"

#include <libexif/exif-data.h>

#include <QBuffer>
#include <QImage>
#include <QRgba64>
#include <QtEndian>

#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace BitmapTestKit {

// A live Preferences (caching on, no mirroring) and an empty current cache.
// Shapes made in a test body die before the cache does.
class BitmapFixture : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        m_savedPrefs = ENG.prefs;
        m_prefs = std::make_unique<Preferences>();
        ENG.prefs = m_prefs.get();
        m_savedCache = BitmapCache::Current();
        BitmapCache::SetCurrent(&cache);
    }

    void TearDown() override
    {
        BitmapCache::SetCurrent(m_savedCache);
        ENG.prefs = m_savedPrefs;
        m_prefs.reset();
        OstraneTest::TempFolderTest::TearDown();
    }

    Preferences &prefs() { return *m_prefs; }

    BitmapCache cache;

private:
    std::unique_ptr<Preferences> m_prefs;
    Preferences *m_savedPrefs = nullptr;
    BitmapCache *m_savedCache = nullptr;
};

// An image of the format whose pixel (x, y) is level(x, y) in every colour
// channel (8 or 16 bits as the format has), fully opaque.
inline QImage MakeImage(int width, int height, QImage::Format format,
                        const std::function<int(int, int)> &level)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = level(x, y);
            switch (format) {
            case QImage::Format_Grayscale8:
                image.scanLine(y)[x] = uchar(v);
                break;
            case QImage::Format_Grayscale16:
                reinterpret_cast<quint16 *>(image.scanLine(y))[x] = quint16(v);
                break;
            case QImage::Format_RGBA64:
                reinterpret_cast<QRgba64 *>(image.scanLine(y))[x]
                    = QRgba64::fromRgba64(quint16(v), quint16(v), quint16(v), 65535);
                break;
            default:
                image.setPixel(x, y, qRgb(v, v, v));
                break;
            }
        }
    }
    return image;
}

inline QImage Grey8(int width, int height, const std::function<int(int, int)> &level)
{
    return MakeImage(width, height, QImage::Format_Grayscale8, level);
}

// Levels that change from pixel to pixel, so the key and the filters see
// every byte.
inline int Pattern(int x, int y) { return (x * 37 + y * 91 + (x * y) % 17 * 13) & 255; }

inline QByteArray Encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A JPEG whose EXIF block gives the resolution num/den per unit (2 inch,
// 3 centimetre) on both axes.
inline QByteArray JpegWithExif(const QImage &image, unsigned num, unsigned den, unsigned short unit)
{
    ExifData *data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    const ExifByteOrder order = exif_data_get_byte_order(data);
    for (ExifTag tag : { EXIF_TAG_X_RESOLUTION, EXIF_TAG_Y_RESOLUTION, EXIF_TAG_RESOLUTION_UNIT }) {
        ExifEntry *entry = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
        exif_entry_initialize(entry, tag);
        if (tag == EXIF_TAG_RESOLUTION_UNIT)
            exif_set_short(entry->data, order, unit);
        else
            exif_set_rational(entry->data, order, ExifRational { num, den });
        exif_entry_unref(entry);
    }
    unsigned char *exifBytes = nullptr;
    unsigned int exifLength = 0;
    exif_data_save_data(data, &exifBytes, &exifLength);
    exif_data_unref(data);

    const QByteArray jpeg = Encode(image, "JPEG", 95);
    QByteArray out = jpeg.left(2); // start of image
    out.append(char(0xFF));
    out.append(char(0xE1));
    const quint16 segmentLength = quint16(exifLength + 2);
    out.append(char(segmentLength >> 8));
    out.append(char(segmentLength & 0xFF));
    out.append(reinterpret_cast<const char *>(exifBytes), int(exifLength));
    out.append(jpeg.mid(2));
    std::free(exifBytes);
    return out;
}

// A PNG whose header chunk claims width × height 8-bit grey pixels, followed
// by one tiny data chunk and the end chunk: a decompression bomb's header.
inline QByteArray PngHeaderOnly(quint32 width, quint32 height)
{
    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray body(type, 4);
        body.append(data);
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        out.append(body);
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
            crc.data());
        out.append(crc);
        return out;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 0; // grey
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append(chunk("IHDR", header));
    const QByteArray rowStart("\x00\x00", 2);
    png.append(chunk("IDAT", qCompress(rowStart).mid(4))); // a zlib stream
    png.append(chunk("IEND", QByteArray()));
    return png;
}

} // namespace BitmapTestKit
