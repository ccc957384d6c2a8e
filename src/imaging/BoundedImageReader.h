#pragma once

// Decodes an image from outside (a file, a device definition, a project)
// only when its declared size is within a pixel budget, before any pixel is
// allocated: a small file may declare a huge picture. Header-only, so the
// icon-engine plug-in, which cannot link the application library, uses the
// same rule.
//
//   QImage icon = BoundedImageReader::FromData(bytes, BoundedImageReader::IconMaxPixels);

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

namespace BoundedImageReader {

// Icons are drawn at most a few hundred pixels wide.
constexpr qint64 IconMaxPixels = qint64(4096) * 4096;
// Pictures that become part of a design (depth maps, photographs).
constexpr qint64 PictureMaxPixels = qint64(16384) * 16384;

inline QString tr(const char *text)
{
    return QCoreApplication::translate("BoundedImageReader", text);
}

// Reads from the reader when its size is known and within maxPixels, or,
// for a plug-in that tells no size up front, when the decoded image is.
inline QImage Read(QImageReader &reader, qint64 maxPixels, QString *why = nullptr)
{
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > maxPixels) {
        if (why)
            *why = tr("The image is %1 × %2 pixels, more than the %3 pixels allowed.")
                       .arg(declared.width())
                       .arg(declared.height())
                       .arg(maxPixels);
        return QImage();
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        if (why)
            *why = tr("The image cannot be read: %1.").arg(reader.errorString());
        return QImage();
    }
    if (qint64(image.width()) * image.height() > maxPixels) {
        if (why)
            *why = tr("The image is %1 × %2 pixels, more than the %3 pixels allowed.")
                       .arg(image.width())
                       .arg(image.height())
                       .arg(maxPixels);
        return QImage();
    }
    return image;
}

inline QImage FromData(const QByteArray &bytes, qint64 maxPixels, const char *format = nullptr,
                       QString *why = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    reader.setDecideFormatFromContent(format == nullptr);
    return Read(reader, maxPixels, why);
}

inline QImage FromFile(const QString &path, qint64 maxPixels, QString *why = nullptr)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return Read(reader, maxPixels, why);
}

} // namespace BoundedImageReader
