#pragma once

#include <QByteArray>
#include <QString>

class GroupShape;

// The part of SVG reading that generated symbols need: "path" elements and
// "text" elements (drawn as outlines with the named font family) become
// paths in a new group. Coordinates go from the document's y-down pixels to
// our y-up millimetres (96 pixels to the inch). Grouping, styles, fills and
// other elements are ignored.
class SvgShapeReader {
public:
    // A new group owned by the caller, or null with the reason in
    // errorMessage when the document cannot be parsed or yields no shape.
    static GroupShape *Read(const QByteArray &svg, QString *errorMessage = nullptr);
};

// Size of one SVG user unit (a CSS pixel) in millimetres.
inline constexpr float SvgPixelMm = 25.4f / 96.0f;
