// Loading, decoding and replacing the source image of a BitmapShape.

#include "BitmapShape.h"

#include "core/PrefsReader.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "io/BMPReader.h"
#include "shapes/BitmapCache.h"
#include "ui/kit/Core_Message.h"

#include <libexif/exif-data.h>

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRgba64>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Resolutions below this (dots per metre, either axis) are taken as unknown.
constexpr int BitmapMinUsableDpm = 50;
// What an unknown resolution becomes: 72 per inch.
constexpr int BitmapDefaultDpm = 2834;
constexpr float BitmapMmPerInch = 25.4f;
constexpr float BitmapCmPerInch = 2.54f;
// EXIF resolution units.
constexpr int BitmapExifUnitInch = 2;
constexpr int BitmapExifUnitCentimetre = 3;

QString bitmapLoadTr(const char *text) { return QCoreApplication::translate("BitmapShape", text); }

// The loader's one message box. The path comes from outside: escaped.
void bitmapLoadShowError(const QString &title, const QString &text)
{
    Core_Message::ShowError(title, Core_Message::Escaped(text));
}

// Whether an image of this size may be loaded; the reason when not.
bool bitmapLoadSideAllowed(const QSize &size, QString *errorMessage)
{
    if (size.width() <= BitmapShape::MaxImageSidePx && size.height() <= BitmapShape::MaxImageSidePx)
        return true;
    if (errorMessage)
        *errorMessage = bitmapLoadTr("The image is %1 × %2 pixels; images may be at most %3 "
                                     "pixels wide and high.")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(BitmapShape::MaxImageSidePx);
    return false;
}

// Decodes bytes with one image plug-in (format given) or the one that
// recognises the content (format empty), refusing images whose decoded size
// exceeds the reader's allocation limit before any pixel is allocated.
enum class BitmapLoadReadResult { Decoded, TooLarge, Failed };

BitmapLoadReadResult bitmapLoadRead(const QByteArray &bytes, const QByteArray &format,
                                    QImage &image, QString *errorMessage)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    const QSize size = reader.size();
    if (size.isValid() && !bitmapLoadSideAllowed(size, errorMessage))
        return BitmapLoadReadResult::TooLarge;
    const int limitMb = QImageReader::allocationLimit();
    if (size.isValid() && limitMb > 0) {
        const QImage::Format pixelFormat = reader.imageFormat();
        const int depthBits = pixelFormat == QImage::Format_Invalid
            ? 32
            : int(QImage::toPixelFormat(pixelFormat).bitsPerPixel());
        const double neededMb = double(size.width()) * size.height() * std::max(depthBits, 8) / 8.0
            / (1024.0 * 1024.0);
        if (neededMb > limitMb) {
            if (errorMessage)
                *errorMessage = bitmapLoadTr("The image is %1 × %2 pixels; decoding it would take "
                                             "about %3 MB, more than the %4 MB allowed.")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(qint64(std::ceil(neededMb)))
                                    .arg(limitMb);
            return BitmapLoadReadResult::TooLarge;
        }
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) {
        if (errorMessage)
            *errorMessage = bitmapLoadTr("The image cannot be read: %1.").arg(reader.errorString());
        return BitmapLoadReadResult::Failed;
    }
    // Some plug-ins tell no size before decoding.
    if (!bitmapLoadSideAllowed(decoded.size(), errorMessage))
        return BitmapLoadReadResult::TooLarge;
    image = decoded;
    return BitmapLoadReadResult::Decoded;
}

// The plug-in that recognises the content, then the one the file name's
// suffix names: some formats (TGA) carry no signature to recognise.
bool bitmapLoadDecode(const QByteArray &bytes, const QByteArray &formatHint, QImage &image,
                      QString *errorMessage)
{
    QString error;
    const BitmapLoadReadResult result = bitmapLoadRead(bytes, QByteArray(), image, &error);
    if (result == BitmapLoadReadResult::Decoded)
        return true;
    if (result == BitmapLoadReadResult::Failed && !formatHint.isEmpty()
        && QImageReader::supportedImageFormats().contains(formatHint.toLower())
        && bitmapLoadRead(bytes, formatHint.toLower(), image, &error)
            == BitmapLoadReadResult::Decoded)
        return true;
    if (errorMessage)
        *errorMessage = error;
    return false;
}

// An EXIF resolution as a number; 0 when absent, malformed or not finite.
double bitmapLoadExifRational(ExifData *data, ExifTag tag)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
    if (!entry || !entry->data || entry->components < 1)
        return 0.0;
    const ExifByteOrder order = exif_data_get_byte_order(data);
    double value = 0.0;
    if (entry->format == EXIF_FORMAT_RATIONAL && entry->size >= 8) {
        const ExifRational r = exif_get_rational(entry->data, order);
        if (r.denominator != 0)
            value = double(r.numerator) / double(r.denominator);
    } else if (entry->format == EXIF_FORMAT_SRATIONAL && entry->size >= 8) {
        const ExifSRational r = exif_get_srational(entry->data, order);
        if (r.denominator != 0)
            value = double(r.numerator) / double(r.denominator);
    }
    if (!std::isfinite(value) || value < 0.0) {
        qWarning("Ignoring an EXIF resolution that is not a usable number.");
        return 0.0;
    }
    return value;
}

int bitmapLoadDotsPerMeter(float dpi)
{
    const float dpm = dpi / BitmapMmPerInch * 1000.0f + 0.5f;
    if (!(dpm < float(INT_MAX)))
        return INT_MAX;
    return int(dpm);
}

// The two resolutions to size an image with: its own, or 72 per inch on both
// axes when either is unknown.
QPointF bitmapLoadUsableDpm(const QImage &image)
{
    if (image.dotsPerMeterX() < BitmapMinUsableDpm || image.dotsPerMeterY() < BitmapMinUsableDpm)
        return QPointF(BitmapDefaultDpm, BitmapDefaultDpm);
    return QPointF(image.dotsPerMeterX(), image.dotsPerMeterY());
}

void bitmapLoadSetDpm(QImage &image, int x, int y)
{
    image.setDotsPerMeterX(x);
    image.setDotsPerMeterY(y);
}

} // namespace

// --- Decoding -------------------------------------------------------------------

void BitmapShape::ParseExif(const QByteArray &bytes, float &xDpi, float &yDpi)
{
    if (bytes.isEmpty())
        return;
    ExifData *data = exif_data_new();
    if (!data)
        return;
    // libexif's strict mode would invent missing entries (72 per inch),
    // which would override the resolution the decoder found.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    const auto length = unsigned(std::min<qsizetype>(bytes.size(), UINT_MAX));
    exif_data_load_data(data, reinterpret_cast<const unsigned char *>(bytes.constData()), length);

    int unit = 0;
    if (ExifEntry *entry
        = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_RESOLUTION_UNIT)) {
        if (entry->data && entry->format == EXIF_FORMAT_SHORT && entry->size >= 2)
            unit = exif_get_short(entry->data, exif_data_get_byte_order(data));
    }
    if (unit == BitmapExifUnitInch || unit == BitmapExifUnitCentimetre) {
        const float factor = unit == BitmapExifUnitCentimetre ? BitmapCmPerInch : 1.0f;
        xDpi = float(bitmapLoadExifRational(data, EXIF_TAG_X_RESOLUTION)) * factor;
        yDpi = float(bitmapLoadExifRational(data, EXIF_TAG_Y_RESOLUTION)) * factor;
    }
    exif_data_unref(data);
}

bool BitmapShape::LoadImageData(QByteArray &bytes, QImage &image, QString *errorMessage,
                                const QByteArray &formatHint)
{
    QImage decoded;
    QString readerError;
    if (!bitmapLoadDecode(bytes, formatHint, decoded, &readerError)) {
        QImage fallback;
        if (bytes.size() > 2 && bytes.startsWith("BM")
            && BMPReader::LoadFromBMP(bytes, fallback) == BMPReader::Loaded) {
            if (!bitmapLoadSideAllowed(fallback.size(), errorMessage))
                return false;
            decoded = fallback;
        } else {
            if (errorMessage)
                *errorMessage = readerError;
            return false;
        }
    }
    // Pixels are taken as they are stored: no colour conversion later.
    decoded.setColorSpace(QColorSpace());

    float xDpi = 0.0f;
    float yDpi = 0.0f;
    ParseExif(bytes, xDpi, yDpi);
    if (xDpi != 0.0f || yDpi != 0.0f)
        bitmapLoadSetDpm(decoded, bitmapLoadDotsPerMeter(xDpi), bitmapLoadDotsPerMeter(yDpi));
    image = decoded;
    return true;
}

bool BitmapShape::LoadFrom(const QString &path, const QString &projectFileName,
                           QString *errorMessage)
{
    File = path;
    if (!QFileInfo::exists(path) && !projectFileName.isEmpty()) {
        // Projects travel with their images beside them. Only the file name
        // is taken, so the retry stays inside the project's folder.
        const QString name = QFileInfo(path).fileName();
        if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."))
            File = QFileInfo(projectFileName).absoluteDir().absoluteFilePath(name);
    }
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString text = bitmapLoadTr("The image file '%1' could not be found").arg(path);
        if (errorMessage)
            *errorMessage = text;
        bitmapLoadShowError(bitmapLoadTr("Image not found"), text);
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    QImage image;
    if (!LoadImageData(bytes, image, errorMessage, QFileInfo(File).suffix().toLatin1()))
        return false;
    if (!SetupFrom(image, true, false, false, false)) {
        if (errorMessage)
            *errorMessage = bitmapLoadTr("The image \"%1\" holds no pixels.").arg(path);
        return false;
    }
    return true;
}

bool BitmapShape::LoadFrom(QByteArray &bytes, bool orient, bool keepAsLoaded, QString *errorMessage)
{
    QImage image;
    if (!LoadImageData(bytes, image, errorMessage))
        return false;
    if (!SetupFrom(image, orient, false, false, keepAsLoaded)) {
        if (errorMessage)
            *errorMessage = bitmapLoadTr("The image holds no pixels.");
        return false;
    }
    if (!orient) {
        encodedSource = bytes;
        encodedValid = true;
    }
    return true;
}

// --- Making an image the source -----------------------------------------------------

QImage BitmapShape::ReduceToGrey(const QImage &image, const QImage &alpha, bool orient)
{
    const bool is16 = qBitsPerChannel(image) == 16;
    QImage grey;
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16)
        grey = image;
    else
        grey = image.convertToFormat(is16 ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
    if (grey.isNull())
        return grey;

    QImage alphaPlane = alpha;
    if (orient) {
        // File images are stored top row first; the workspace has y upward.
        const bool horizontal = PrefsReader::MirrorX();
        const bool vertical = !PrefsReader::MirrorY();
        grey = grey.mirrored(horizontal, vertical);
        if (!alphaPlane.isNull())
            alphaPlane.mirror(horizontal, vertical);
    }
    if (alphaPlane.isNull())
        return grey;

    QImage combined = grey.convertToFormat(is16 ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    if (combined.isNull() || alphaPlane.size() != combined.size())
        return QImage();
    for (int y = 0; y < combined.height(); ++y) {
        const uchar *a = alphaPlane.constScanLine(y);
        if (is16) {
            auto *row = reinterpret_cast<QRgba64 *>(combined.scanLine(y));
            for (int x = 0; x < combined.width(); ++x)
                row[x].setAlpha(quint16(a[x] * 257));
        } else {
            auto *row = reinterpret_cast<QRgb *>(combined.scanLine(y));
            for (int x = 0; x < combined.width(); ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | (QRgb(a[x]) << 24);
        }
    }
    return combined;
}

void BitmapShape::MarkImageReplaced()
{
    encodedValid = false;
    encodedSource.clear();
}

bool BitmapShape::SetupFrom(const QImage &image, bool orient, bool keepFormat, bool deferMaps,
                            bool keepAsLoaded)
{
    if (image.width() == 0 && image.height() == 0)
        return false;

    QImage prepared;
    if (keepFormat || deferMaps || keepAsLoaded) {
        prepared = image;
        if (orient) {
            prepared = prepared.mirrored(PrefsReader::MirrorX(), !PrefsReader::MirrorY());
        }
    } else {
        // The alpha plane is only needed to recombine it with the grey.
        QImage alpha;
        if (image.hasAlphaChannel())
            alpha = image.convertToFormat(QImage::Format_Alpha8);
        prepared = ReduceToGrey(image, alpha, orient);
    }
    // A conversion that could not allocate leaves the shape as it was.
    if (prepared.isNull())
        return false;
    if (image.dotsPerMeterX() > 0)
        prepared.setDotsPerMeterX(image.dotsPerMeterX());
    if (image.dotsPerMeterY() > 0)
        prepared.setDotsPerMeterY(image.dotsPerMeterY());

    ReleaseSource();
    MarkImageReplaced();
    auto *newSource = new QImage(prepared);
    if (cacheDisabled) {
        sourceImage = newSource;
        sourceKey.clear();
    } else {
        const QPointF wanted = bitmapLoadUsableDpm(*newSource);
        AdoptSource(newSource);
        // A cached twin may carry another resolution: scale so the shape
        // keeps the physical size of the image it was given.
        const QPointF held = bitmapLoadUsableDpm(*sourceImage);
        const float sx = float(held.x()) / float(wanted.x());
        const float sy = float(held.y()) / float(wanted.y());
        if (sx != 1.0f || sy != 1.0f)
            XForm.Scale(sx, sy);
    }
    CompleteLoad(deferMaps);
    return true;
}

void BitmapShape::CompleteLoad(bool deferMaps)
{
    if (halfSize.x == 0.0f) {
        if (sourceImage) {
            if (sourceImage->dotsPerMeterX() < BitmapMinUsableDpm
                || sourceImage->dotsPerMeterY() < BitmapMinUsableDpm)
                bitmapLoadSetDpm(*sourceImage, BitmapDefaultDpm, BitmapDefaultDpm);
            imageSize = Point2(
                float(double(sourceImage->width()) / sourceImage->dotsPerMeterX() * 1000.0),
                float(double(sourceImage->height()) / sourceImage->dotsPerMeterY() * 1000.0));
        }
        halfSize = imageSize * 0.5f;
    } else {
        imageSize = halfSize * 2.0f;
    }
    // A new image lands centred on the workspace; a reader sets the
    // transform from the file afterwards.
    Translate(Globs::CurrentSize() * 0.5f);
    if (deferMaps) {
        fullMap = QPixmap();
        quarterMap = QPixmap();
        eighthMap = QPixmap();
        mapsDirty = true;
    } else {
        RegenDevMaps();
    }
    MarkTransformChanged();
    MarkContentChanged();
    adjustDirty = true;
    blurDirty = true;
}

bool BitmapShape::SetupFromCache(const QString &key)
{
    BitmapCache *cache = BitmapCache::Current();
    QImage *cached = cache ? cache->GetImage(key) : nullptr;
    ReleaseSource();
    MarkImageReplaced();
    if (!cached)
        return false;
    sourceImage = cached;
    sourceKey = key;
    CompleteLoad(false);
    return true;
}

// --- Replacing ------------------------------------------------------------------------

bool BitmapShape::ReplaceBitmapWith(const QImage &image, Point2 scale, bool fitOldBounds,
                                    bool orient, bool applyFit, bool setScale)
{
    if (image.width() == 0 && image.height() == 0)
        return false;
    QImage alpha;
    if (image.hasAlphaChannel())
        alpha = image.convertToFormat(QImage::Format_Alpha8);
    QImage prepared = ReduceToGrey(image, alpha, orient);
    if (prepared.isNull())
        return false;
    if (image.dotsPerMeterX() > 0)
        prepared.setDotsPerMeterX(image.dotsPerMeterX());
    if (image.dotsPerMeterY() > 0)
        prepared.setDotsPerMeterY(image.dotsPerMeterY());

    ReleaseSource();
    auto *newSource = new QImage(prepared);
    if (cacheDisabled) {
        sourceImage = newSource;
        sourceKey.clear();
    } else {
        AdoptSource(newSource);
    }

    const Rect2 oldBounds = *GetBounds();
    if (setScale || !fitOldBounds) {
        Matrix2 m = XForm;
        m.m11 = scale.x;
        m.m22 = scale.y;
        SetXForm(m);
        // The image's own resolution sizes it; only a missing one (which
        // would divide by zero) falls back to 72 per inch.
        if (sourceImage->dotsPerMeterX() <= 0 || sourceImage->dotsPerMeterY() <= 0)
            bitmapLoadSetDpm(*sourceImage, BitmapDefaultDpm, BitmapDefaultDpm);
    } else {
        // Correct an unusable resolution before measuring, so the fit is
        // computed at the size the shape will have.
        if (sourceImage->dotsPerMeterX() < BitmapMinUsableDpm
            || sourceImage->dotsPerMeterY() < BitmapMinUsableDpm)
            bitmapLoadSetDpm(*sourceImage, BitmapDefaultDpm, BitmapDefaultDpm);
        const double w = double(sourceImage->width()) / sourceImage->dotsPerMeterX() * 1000.0;
        const double h = double(sourceImage->height()) / sourceImage->dotsPerMeterY() * 1000.0;
        const double fit = h / w > double(oldBounds.h) / double(oldBounds.w)
            ? double(oldBounds.h) / h
            : double(oldBounds.w) / w;
        if (applyFit) {
            Matrix2 m = XForm;
            m.m11 = float(fit);
            m.m22 = float(fit);
            SetXForm(m);
        }
    }
    imageSize
        = Point2(float(double(sourceImage->width()) / sourceImage->dotsPerMeterX() * 1000.0),
                 float(double(sourceImage->height()) / sourceImage->dotsPerMeterY() * 1000.0));
    halfSize = imageSize * 0.5f;
    RegenDevMaps();
    adjustDirty = true;
    blurDirty = true;
    MarkTransformChanged();
    MarkContentChanged();
    MarkImageReplaced();
    return true;
}

QImage BitmapShape::ReadReplacement(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    file.close();
    QImage image;
    if (!bitmapLoadDecode(bytes, QFileInfo(path).suffix().toLatin1(), image, nullptr))
        return QImage();
    return image;
}
