#pragma once

#include <QColor>
#include <QPixmap>

class QImage;

// Inverts the lightness of pictures while keeping their hue, for cursors and
// pictures drawn for a light theme shown on a dark one.
class LuminanceInvertPixmap {
public:
    LuminanceInvertPixmap() = default;

    // In place; pixels of alpha 5 or less (of 255) stay as they are, so
    // transparent edges keep their colour. False for null.
    static bool invertLuminance(QImage *image);
    // HSL (H, S, 1 - L, A) of the colour.
    static QColor _getInvertedColor(QColor colour);
    static QPixmap invertLuminanceCopy(const QPixmap &pixmap);
};
