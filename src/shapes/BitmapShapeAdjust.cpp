// The processing chain of a BitmapShape: brightness, contrast and gamma
// curve, unsharp mask, then the crop. Every step compares its parameters with
// the last-applied record and returns at once when nothing changed.

#include "BitmapShape.h"

#include "shapes/BitmapGaussianBlur.h"

#include <QDebug>
#include <QRgba64>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The curve in 12-bit (8-bit images) or 16-bit working levels: decoded with
// 1/2.2, contrast in 8.8 fixed point about the middle, brightness as an
// offset, encoded with 2.2 and raised to the gamma.
constexpr float BitmapCurveDecodeExponent = 0.45454544f;
constexpr float BitmapCurveEncodeExponent = 2.2f;
constexpr float BitmapInverseLevel8 = 0.003921569f; // 1 / 255
constexpr float BitmapInverseLevel16 = 0.000015259022f; // 1 / 65535
constexpr int BitmapLinearLevels12 = 4095;
constexpr int BitmapLinearMiddle12 = 2048;
constexpr int BitmapLinearMiddle16 = 32768;
// The widest contrast the 8.8 factor allows (259 would divide by zero).
constexpr float BitmapContrastLimit = 255.0f;
// Blur kernels are limited to this radius (pixels): beyond the control's
// range, but a radius read from a file cannot overflow the kernel size.
constexpr int BitmapMaxBlurRadiusPx = 1000;

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
int adjustTruncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= float(INT_MAX))
        return INT_MAX;
    if (value <= float(INT_MIN))
        return INT_MIN;
    return int(value);
}

// The contrast factor in 8.8 fixed point for c in -255..255.
int adjustContrastFactor(int16_t c)
{
    return adjustTruncToInt(float(259 * c + 66045) / float(255 * (259 - c)) * 256.0f);
}

int16_t adjustContrastStep(float contrast)
{
    const float a = std::isnan(contrast)
        ? 0.0f
        : std::clamp(contrast * 255.0f, -BitmapContrastLimit, BitmapContrastLimit);
    return int16_t(adjustTruncToInt(a));
}

// Nearest integer, halves away from zero, saturated to int; inline so the
// per-pixel loops stay cheap.
inline int adjustRoundHalfAway(float value)
{
    if (!(value > float(INT_MIN) && value < float(INT_MAX)))
        return value > 0.0f ? INT_MAX : (value < 0.0f ? INT_MIN : 0);
    // In double, value + 0.5 is exact, so halves are recognised exactly.
    return value >= 0.0f ? int(double(value) + 0.5) : -int(0.5 - double(value));
}

bool adjustIsSixteenBit(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale16 || image.format() == QImage::Format_RGBA64;
}

} // namespace

// --- Curves ---------------------------------------------------------------------

void BitmapShape::BuildCurve8(float brightness, float contrast, float gamma, uint8_t table[256])
{
    const int16_t c = adjustContrastStep(contrast);
    const int factor = adjustContrastFactor(c);
    const int offset = int(int16_t(adjustTruncToInt(brightness * float(BitmapLinearLevels12))))
        + BitmapLinearMiddle12;
    for (int v = 0; v < 256; ++v) {
        const float g = std::pow(float(v) * BitmapInverseLevel8, BitmapCurveDecodeExponent);
        const int q = int(int16_t(std::clamp(adjustTruncToInt(g * float(BitmapLinearLevels12)),
                                             int(INT16_MIN), int(INT16_MAX))));
        int t = (q - BitmapLinearMiddle12) * factor / 256 + offset;
        t = std::clamp(t, 0, BitmapLinearLevels12);
        const float y = std::pow(
            std::pow(float(t) / float(BitmapLinearLevels12), BitmapCurveEncodeExponent), gamma);
        const float level = y * 255.0f;
        table[v] = std::isnan(level) ? 0 : uint8_t(std::clamp(level, 0.0f, 255.0f));
    }
}

void BitmapShape::BuildCurve16(float brightness, float contrast, float gamma, uint16_t *table)
{
    const int16_t c = adjustContrastStep(contrast);
    const int factor = adjustContrastFactor(c);
    const float b
        = std::isnan(brightness) ? 0.0f : std::clamp(brightness * 65535.0f, -65535.0f, 65535.0f);
    const int offset = adjustTruncToInt(b) + BitmapLinearMiddle16;
    for (int v = 0; v < 65536; ++v) {
        const float g = std::pow(float(v) * BitmapInverseLevel16, BitmapCurveDecodeExponent);
        // Up to 32767 × 33152 (contrast 1): still inside 32 bits.
        int t = (adjustTruncToInt(g * 65535.0f) - BitmapLinearMiddle16) * factor / 256 + offset;
        t = std::clamp(t, 0, 65535);
        const float y
            = std::pow(std::pow(float(t) * BitmapInverseLevel16, BitmapCurveEncodeExponent), gamma);
        const float level = y * 65535.0f;
        table[v] = std::isnan(level) ? 0 : uint16_t(std::clamp(level, 0.0f, 65535.0f));
    }
}

// --- The chain ------------------------------------------------------------------------

QImage BitmapShape::GetProcessed()
{
    if ((adjustDirty || cropDirty) && sourceImage) {
        const QImage::Format format = sourceImage->format();
        const bool curveFormat = format == QImage::Format_ARGB32
            || format == QImage::Format_Grayscale8 || format == QImage::Format_RGBA64
            || format == QImage::Format_Grayscale16;
        if (curveFormat && (Brightness != 0.0f || Contrast != 0.0f || Gamma != 1.0f)) {
            if (!AdjustBrightContrast())
                return finalImage;
        } else {
            adjustedImage = *sourceImage;
            lastBrightness = Brightness;
            lastContrast = Contrast;
            lastGamma = Gamma;
            lastAmount = -1.0f;
        }
        const bool sharpened = UnsharpMask();
        if (sharpened || finalImage.isNull()) {
            adjustDirty = !sharpened;
            Crop();
        }
    }
    return finalImage;
}

bool BitmapShape::AdjustBrightContrast()
{
    if (lastBrightness == Brightness && lastContrast == Contrast && lastGamma == Gamma
        && EnhanceAmount == lastAmount && EnhanceRadius == lastRadius
        && EnhanceDenoise == lastDenoise)
        return true;
    if (!sourceImage)
        return false;
    if (qBitsPerChannel(*sourceImage) == 16)
        return AdjustBrightContrast16();
    // One byte of grey or four bytes per pixel; the chain sends no other.
    if (sourceImage->format() != QImage::Format_Grayscale8 && sourceImage->depth() != 32)
        return false;

    uint8_t table[256];
    BuildCurve8(Brightness, Contrast, Gamma, table);

    // The curve writes a fresh image of its own from the shared source. As
    // the 16-bit curve does, the previous buffer is reused when nothing else
    // holds it: a final image that only shares it is let go unless the
    // sharpening (which may fail) still has to run.
    bool droppedFinal = false;
    if (!finalImage.isNull() && finalImage.constBits() == adjustedImage.constBits()
        && EnhanceRadius < 1) {
        finalImage = QImage();
        droppedFinal = true;
    }
    const QImage &source = *sourceImage;
    if (!adjustedImage.isDetached() || adjustedImage.size() != source.size()
        || adjustedImage.format() != source.format()) {
        QImage fresh(source.size(), source.format());
        if (fresh.isNull()) {
            if (droppedFinal)
                finalImage = adjustedImage;
            return false;
        }
        adjustedImage = fresh;
    }
    adjustedImage.setDotsPerMeterX(source.dotsPerMeterX());
    adjustedImage.setDotsPerMeterY(source.dotsPerMeterY());
    adjustedImage.setDevicePixelRatio(source.devicePixelRatio());
    adjustedImage.setOffset(source.offset());
    lastBrightness = Brightness;
    lastContrast = Contrast;
    lastGamma = Gamma;
    lastAmount = -1.0f;

    const int width = adjustedImage.width();
    const bool grey = adjustedImage.format() == QImage::Format_Grayscale8;
    uchar *outBits = adjustedImage.bits();
    const qsizetype outStride = adjustedImage.bytesPerLine();
    for (int y = 0; y < adjustedImage.height(); ++y) {
        const uchar *in = source.constScanLine(y);
        uchar *out = outBits + y * outStride;
        if (grey) {
            for (int x = 0; x < width; ++x)
                out[x] = table[in[x]];
        } else {
            for (int x = 0; x < width; ++x) {
                const uchar level = table[in[4 * x]];
                out[4 * x] = level;
                out[4 * x + 1] = level;
                out[4 * x + 2] = level;
                out[4 * x + 3] = in[4 * x + 3];
            }
        }
    }
    return true;
}

bool BitmapShape::AdjustBrightContrast16()
{
    if (!sourceImage)
        return false;
    // The old final image stays on show until the chain completes; dropping
    // it when it only shares adjustedImage's pixels lets those be written in
    // place.
    QImage kept = std::move(finalImage);
    finalImage = QImage();
    if (!kept.isNull() && kept.constBits() == adjustedImage.constBits() && EnhanceRadius < 1)
        kept = QImage();

    if (adjustedImage.size() != sourceImage->size()
        || adjustedImage.format() != sourceImage->format() || !adjustedImage.isDetached()) {
        QImage previous = adjustedImage;
        adjustedImage = QImage(sourceImage->size(), sourceImage->format());
        if (adjustedImage.isNull()) {
            adjustedImage = previous;
            finalImage = kept.isNull() ? previous : kept;
            return false;
        }
    }
    finalImage = kept;
    cropDirty = true;
    adjustedImage.setDotsPerMeterX(sourceImage->dotsPerMeterX());
    adjustedImage.setDotsPerMeterY(sourceImage->dotsPerMeterY());

    std::vector<uint16_t> table(65536);
    BuildCurve16(Brightness, Contrast, Gamma, table.data());
    lastBrightness = Brightness;
    lastContrast = Contrast;
    lastGamma = Gamma;
    lastAmount = -1.0f;

    const int width = adjustedImage.width();
    const bool grey = sourceImage->format() == QImage::Format_Grayscale16;
    for (int y = 0; y < adjustedImage.height(); ++y) {
        const auto *in = reinterpret_cast<const uint16_t *>(sourceImage->constScanLine(y));
        auto *out = reinterpret_cast<uint16_t *>(adjustedImage.scanLine(y));
        if (grey) {
            for (int x = 0; x < width; ++x)
                out[x] = table[in[x]];
        } else {
            for (int x = 0; x < width; ++x) {
                const uint16_t level = table[in[4 * x]];
                out[4 * x] = level;
                out[4 * x + 1] = level;
                out[4 * x + 2] = level;
                out[4 * x + 3] = in[4 * x + 3];
            }
        }
    }
    return true;
}

void BitmapShape::GaussianBlur()
{
    if (!blurDirty)
        return;
    if (EnhanceRadius > 0) {
        const int side = 2 * std::min(EnhanceRadius, BitmapMaxBlurRadiusPx) - 1;
        QImage grey;
        if (adjustIsSixteenBit(adjustedImage)) {
            if (adjustedImage.format() == QImage::Format_Grayscale16) {
                grey = adjustedImage;
            } else {
                grey = QImage(adjustedImage.size(), QImage::Format_Grayscale16);
                if (grey.isNull())
                    return;
                for (int y = 0; y < grey.height(); ++y) {
                    const auto *in
                        = reinterpret_cast<const uint16_t *>(adjustedImage.constScanLine(y));
                    auto *out = reinterpret_cast<uint16_t *>(grey.scanLine(y));
                    for (int x = 0; x < grey.width(); ++x)
                        out[x] = in[4 * x];
                }
            }
        } else if (adjustedImage.format() == QImage::Format_Grayscale8) {
            grey = adjustedImage;
        } else {
            grey = adjustedImage.convertToFormat(QImage::Format_Grayscale8);
        }
        const QImage blurred = BitmapGaussianBlur::Blur(grey, side);
        if (blurred.isNull())
            return;
        blurredImage = blurred;
    }
    blurDirty = false;
}

bool BitmapShape::UnsharpMask()
{
    if (EnhanceRadius == lastRadius && EnhanceAmount == lastAmount && EnhanceDenoise == lastDenoise)
        return true;
    GaussianBlur();
    if (EnhanceRadius > 0) {
        const int width = adjustedImage.width();
        const int height = adjustedImage.height();
        const float amount = EnhanceAmount;
        const QImage::Format blurFormat = adjustIsSixteenBit(adjustedImage)
            ? QImage::Format_Grayscale16
            : QImage::Format_Grayscale8;
        if (blurredImage.format() != blurFormat || blurredImage.size() != adjustedImage.size()) {
            blurDirty = true;
            GaussianBlur();
            if (blurredImage.format() != blurFormat || blurredImage.size() != adjustedImage.size())
                return false;
        }

        if (adjustIsSixteenBit(adjustedImage)) {
            if (!adjustedImage.isDetached()) {
                adjustedImage = adjustedImage.copy();
                if (adjustedImage.isNull())
                    return false;
            }
            const int threshold = EnhanceDenoise * 257;
            const bool grey = adjustedImage.format() == QImage::Format_Grayscale16;
            const int step = grey ? 1 : 4;
            for (int y = 0; y < height; ++y) {
                auto *row = reinterpret_cast<uint16_t *>(adjustedImage.scanLine(y));
                const auto *blur
                    = reinterpret_cast<const uint16_t *>(blurredImage.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    uint16_t *pixel = row + step * x;
                    const int v = pixel[0];
                    const int difference = v - int(blur[x]);
                    if (std::abs(difference) <= threshold)
                        continue;
                    const int sharpened
                        = adjustRoundHalfAway(float(difference) * amount + float(v));
                    const auto level = uint16_t(std::clamp(sharpened, 0, 65535));
                    pixel[0] = level;
                    if (!grey) {
                        pixel[1] = level;
                        pixel[2] = level;
                    }
                }
            }
        } else {
            const QImage::Format format = adjustedImage.format();
            // The grey levels read: the image itself when it is grey (each
            // pixel is read before it is written), byte 0 of ARGB32 pixels,
            // else the toolkit's conversion.
            QImage levels;
            if (format == QImage::Format_ARGB32) {
                levels = QImage(adjustedImage.size(), QImage::Format_Grayscale8);
                if (!levels.isNull()) {
                    for (int y = 0; y < height; ++y) {
                        const uchar *in = adjustedImage.constScanLine(y);
                        uchar *out = levels.scanLine(y);
                        for (int x = 0; x < width; ++x)
                            out[x] = in[4 * x];
                    }
                }
            } else if (format != QImage::Format_Grayscale8) {
                levels = adjustedImage.convertToFormat(QImage::Format_Grayscale8);
            }
            if (format != QImage::Format_Grayscale8 && levels.isNull())
                return false;
            if (!adjustedImage.isDetached()) {
                adjustedImage = adjustedImage.copy();
                if (adjustedImage.isNull())
                    return false;
            }
            const bool grey = format == QImage::Format_Grayscale8;
            const bool fourBytes
                = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
            if (grey || fourBytes) {
                const int threshold = EnhanceDenoise;
                // Every (difference, level) pair has one result: a table of
                // 511 × 256 entries replaces the arithmetic per pixel.
                std::vector<uchar> sharpenedLevels(size_t(511) * 256);
                for (int difference = -255; difference <= 255; ++difference) {
                    uchar *entry = sharpenedLevels.data() + size_t(difference + 255) * 256;
                    for (int g = 0; g < 256; ++g)
                        entry[g] = uchar(std::clamp(
                            adjustRoundHalfAway(float(difference) * amount + float(g)), 0, 255));
                }
                for (int y = 0; y < height; ++y) {
                    uchar *row = adjustedImage.scanLine(y);
                    const uchar *in = grey ? row : levels.constScanLine(y);
                    const uchar *blur = blurredImage.constScanLine(y);
                    for (int x = 0; x < width; ++x) {
                        const int g = in[x];
                        const int difference = g - int(blur[x]);
                        if (std::abs(difference) <= threshold)
                            continue;
                        const uchar level
                            = sharpenedLevels[size_t(difference + 255) * 256 + size_t(g)];
                        if (grey) {
                            row[x] = level;
                        } else {
                            row[4 * x] = level;
                            row[4 * x + 1] = level;
                            row[4 * x + 2] = level;
                        }
                    }
                }
            }
        }
    }
    lastRadius = EnhanceRadius;
    lastAmount = EnhanceAmount;
    lastDenoise = EnhanceDenoise;
    return true;
}

// --- Outside the chain -------------------------------------------------------------

void BitmapShape::DeGamma()
{
    if (linearBuffer || !sourceImage)
        return;
    const QImage &source = *sourceImage;
    // Byte 0 of a four-byte pixel, the byte of a grey one; any other layout
    // is read through its 8-bit grey form.
    const bool direct = source.format() == QImage::Format_Grayscale8 || source.depth() == 32;
    const QImage levels = direct ? source : source.convertToFormat(QImage::Format_Grayscale8);
    const int step = levels.format() == QImage::Format_Grayscale8 ? 1 : 4;
    const qsizetype count = qsizetype(levels.width()) * levels.height();
    linearBuffer.reset(new (std::nothrow) int16_t[size_t(count)]);
    if (!linearBuffer)
        return;
    int16_t table[256];
    for (int p = 0; p < 256; ++p)
        table[p] = int16_t(std::pow(float(p) / 255.0f, BitmapCurveDecodeExponent)
                           * float(BitmapLinearLevels12));
    int16_t *out = linearBuffer.get();
    for (int y = 0; y < levels.height(); ++y) {
        const uchar *row = levels.constScanLine(y);
        for (int x = 0; x < levels.width(); ++x)
            *out++ = table[row[step * x]];
    }
}

void BitmapShape::ReGamma()
{
    if (!sourceImage || !linearBuffer)
        return;
    const QImage &source = *sourceImage;
    QImage alpha;
    if (source.format() != QImage::Format_Grayscale8)
        alpha = source.convertToFormat(QImage::Format_Alpha8);
    QImage grey(source.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return;
    const int16_t *in = linearBuffer.get();
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const float level
                = std::pow(float(*in++) / float(BitmapLinearLevels12), BitmapCurveEncodeExponent)
                * 255.0f;
            row[x] = uchar(std::clamp(level, 0.0f, 255.0f));
        }
    }
    if (!alpha.isNull())
        grey.setAlphaChannel(alpha);
    adjustedImage = grey;
}

void BitmapShape::AutoLevel()
{
    if (!sourceImage || sourceImage->isNull())
        return;
    const QImage &source = *sourceImage;
    const bool direct = source.format() == QImage::Format_Grayscale8 || source.depth() == 32;
    const QImage levels = direct ? source : source.convertToFormat(QImage::Format_Grayscale8);
    const int step = levels.format() == QImage::Format_Grayscale8 ? 1 : 4;
    int lowest = 255;
    int highest = 0;
    for (int y = 0; y < levels.height(); ++y) {
        const uchar *row = levels.constScanLine(y);
        for (int x = 0; x < levels.width(); ++x) {
            lowest = std::min(lowest, int(row[step * x]));
            highest = std::max(highest, int(row[step * x]));
        }
    }
    qDebug() << "center:" << (lowest + highest) / 2 << "range:" << highest - lowest;
}
