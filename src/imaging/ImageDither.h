#pragma once

#include <QImage>

#include <array>
#include <cstdint>

// Turns grey images into one-bit images. Built so far: the tone table and
// the Stucki error diffusion, which the thumbnails use. The result is
// QImage::Format_MonoLSB of the input's size, a set bit white; a null image
// when the input is empty or the result cannot be allocated. Re-entrant.
//
//   const QImage bits = ImageDither(1.0f).Stucki(grey, 128);
class ImageDither {
public:
    // exponent: the tone curve applied to every grey value before it is
    // compared (1: linear).
    explicit ImageDither(float exponent);

    // Stucki error diffusion at an 8-bit grey level (0..255).
    QImage Stucki(const QImage &image, int level) const;

    // Grey value (0..255) to its 11-bit tone (0..2047 for exponent 1).
    int16_t Tone(int grey) const { return m_tone[size_t(grey & 0xFF)]; }

private:
    std::array<int16_t, 256> m_tone {};
};
