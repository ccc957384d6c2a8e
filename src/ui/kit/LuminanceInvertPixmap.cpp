#include "LuminanceInvertPixmap.h"

#include <QImage>

namespace {

constexpr int KeptAlphaMax = 5; // nearly transparent pixels keep their colour

} // namespace

QColor LuminanceInvertPixmap::_getInvertedColor(QColor colour)
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
    float alpha = 0.0f;
    colour.getHslF(&hue, &saturation, &lightness, &alpha);
    return QColor::fromHslF(hue, saturation, 1.0f - lightness, alpha);
}

bool LuminanceInvertPixmap::invertLuminance(QImage *image)
{
    if (!image)
        return false;
    // Indexed pictures cannot take arbitrary colours per pixel.
    if (image->colorCount() > 0 || image->depth() < 8)
        *image = image->convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < image->width(); ++x) {
        for (int y = 0; y < image->height(); ++y) {
            const QColor colour = image->pixelColor(x, y);
            if (colour.alpha() <= KeptAlphaMax)
                continue;
            image->setPixelColor(x, y, _getInvertedColor(colour));
        }
    }
    return true;
}

QPixmap LuminanceInvertPixmap::invertLuminanceCopy(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage();
    invertLuminance(&image);
    return QPixmap::fromImage(image);
}
