#include "BMPReader.h"

#include <QImage>
#include <QImageReader>
#include <QtEndian>

namespace {

// The headers end after the colours-used field at byte 50.
constexpr qsizetype BmpMinimumBytes = 50;

uint32_t bmpReadU32(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + offset);
}

uint16_t bmpReadU16(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<uint16_t>(bytes.constData() + offset);
}

} // namespace

int BMPReader::LoadFromBMP(const QByteArray &bytes, QImage &image)
{
    if (bytes.size() < BmpMinimumBytes || !bytes.startsWith("BM"))
        return Invalid;
    BMHeader header;
    header.fileSize = bmpReadU32(bytes, 2);
    header.reserved = bmpReadU32(bytes, 6);
    header.dataOffset = bmpReadU32(bytes, 10);
    BMInfo info;
    info.headerSize = bmpReadU32(bytes, 14);
    info.width = int32_t(bmpReadU32(bytes, 18));
    info.height = int32_t(bmpReadU32(bytes, 22));
    info.planes = bmpReadU16(bytes, 26);
    info.bitCount = bmpReadU16(bytes, 28);
    info.compression = bmpReadU32(bytes, 30);
    info.imageSize = bmpReadU32(bytes, 34);
    info.xPelsPerMeter = int32_t(bmpReadU32(bytes, 38));
    info.yPelsPerMeter = int32_t(bmpReadU32(bytes, 42));
    info.coloursUsed = bmpReadU32(bytes, 46);
    if (info.compression != 0 || info.bitCount != 1)
        return Unsupported;
    return Load1BitBMP(bytes, &header, &info, 0, image);
}

int BMPReader::Load1BitBMP(const QByteArray &bytes, const BMHeader *header, const BMInfo *info, int,
                           QImage &image)
{
    // A top-down or empty file has no rows this reader can place; calling
    // that a success would hand back no picture.
    if (info->width <= 0 || info->height <= 0)
        return Invalid;
    const qint64 width = info->width;
    const qint64 height = info->height;
    const qint64 stride = (width + 31) / 32 * 4;
    const qint64 rowBytes = (width + 7) / 8;
    // Sizes come from the file: every row must lie in the data and the image
    // must fit the decoders' allocation limit before anything is allocated.
    if (qint64(header->dataOffset) + (height - 1) * stride + rowBytes > bytes.size())
        return Invalid;
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limitBytes > 0 && stride * height > limitBytes)
        return Invalid;

    QImage decoded(int(width), int(height), QImage::Format_Mono);
    if (decoded.isNull())
        return Invalid;
    if (info->xPelsPerMeter > 0)
        decoded.setDotsPerMeterX(info->xPelsPerMeter);
    if (info->yPelsPerMeter > 0)
        decoded.setDotsPerMeterY(info->yPelsPerMeter);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + header->dataOffset;
    for (qint64 i = 0; i < height; ++i) {
        const uchar *fileRow = data + i * stride;
        uchar *imageRow = decoded.scanLine(int(height - 1 - i));
        for (qint64 k = 0; k < width; ++k) {
            const uchar mask = uchar(0x80u >> (k % 8));
            if (fileRow[k / 8] & mask)
                imageRow[k / 8] |= mask;
            else
                imageRow[k / 8] &= uchar(~mask);
        }
    }
    image = decoded;
    return Loaded;
}
