#pragma once

#include <QColor>

#include <array>
#include <cstdint>

// The 256 colours of the DXF colour index, red, green, blue. Entry 7 is black
// (files draw it on a white page), not white.
extern const std::array<std::array<uint8_t, 3>, 256> DXFColors;

// The colour of entry index, opaque; index 0 or below gives entry 0 (black).
// Callers pass at most 255.
QColor DXFColorIndexToColor(int index);
// The index 1 to 255 nearest to the colour's red, green and blue (squared
// distance; a tie keeps the lower index). Entry 0 is never returned.
int DXF_ColorToDXFIndex(const QColor &colour);
