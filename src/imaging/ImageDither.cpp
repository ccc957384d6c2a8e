#include "ImageDither.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

ImageDither::ImageDither(float exponent)
{
    for (int v = 0; v < 256; ++v) {
        const float tone = std::pow(float(v) / 255.0f, exponent) * 2047.1f;
        const float clamped = std::isfinite(tone) ? std::clamp(tone, -32768.0f, 32767.0f) : 0.0f;
        m_tone[size_t(v)] = int16_t(clamped);
    }
}

QImage ImageDither::Stucki(const QImage &image, int level) const
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QImage();
    // The scan reads the first byte of every pixel: 8-bit grey, as callers
    // pass; deeper greys and narrower pixels are brought to it first.
    QImage grey = image;
    if (grey.format() == QImage::Format_Grayscale16 || grey.depth() < 8)
        grey = grey.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return QImage();
    const int width = grey.width();
    const int height = grey.height();
    QImage result(width, height, QImage::Format_MonoLSB);
    if (result.isNull())
        return QImage();
    result.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    result.fill(0);

    level = std::clamp(level, 0, 255);
    const int threshold = (level * 8) | (level >> 5);
    // Three rows of 16-bit errors, two columns of margin on each side where
    // shares past the row's ends land and stay.
    constexpr int kMargin = 2;
    const int span = width + 2 * kMargin;
    std::vector<int16_t> rows[3]
        = { std::vector<int16_t>(size_t(span)), std::vector<int16_t>(size_t(span)),
            std::vector<int16_t>(size_t(span)) };
    // The first two rows start from the same restarted noise, -255 to 256.
    for (int r = 0; r < 2; ++r) {
        std::minstd_rand noise(1);
        for (int x = 0; x < width; ++x)
            rows[r][size_t(x + kMargin)] = int16_t(int(noise() & 511) - 255);
    }
    const int bytesPerPixel = std::max(grey.depth() / 8, 1);
    auto add = [](int16_t &cell, int share) { cell = int16_t(cell + share); };
    int16_t *current = rows[0].data();
    int16_t *next = rows[1].data();
    int16_t *after = rows[2].data();
    for (int y = 0; y < height; ++y) {
        const uchar *in = grey.constScanLine(y);
        uchar *out = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int at = x + kMargin;
            int e = int16_t(current[at] + m_tone[in[x * bytesPerPixel]]);
            if (e >= threshold) {
                out[x >> 3] |= uchar(1u << (x & 7));
                e -= 2047;
            }
            e = int16_t(e);
            const int c = (8 * e) / 42; // toward zero; the shifts below round down
            add(current[at + 1], c);
            add(current[at + 2], c >> 1);
            add(next[at - 2], c >> 2);
            add(next[at - 1], c >> 1);
            add(next[at], c);
            add(next[at + 1], c >> 1);
            add(next[at + 2], c >> 2);
            add(after[at - 2], c >> 3);
            add(after[at - 1], c >> 2);
            add(after[at], c >> 1);
            add(after[at + 1], c >> 2);
            add(after[at + 2], c >> 3);
        }
        // The rows move up; the freed one becomes the farthest, cleared.
        int16_t *freed = current;
        current = next;
        next = after;
        after = freed;
        std::fill(after, after + span, int16_t(0));
    }
    return result;
}
