#pragma once

#include "core/Point3.h"

#include <QColor>
#include <QList>

#include <cstdint>

// An edge of a mesh: two vertex indices, equal to the same edge run the other way.
struct Edge {
    int32_t a = 0;
    int32_t b = 0;

    Edge() = default;
    Edge(int32_t first, int32_t second)
        : a(first)
        , b(second)
    {
    }

    bool operator==(const Edge &other) const
    {
        return (a == other.a && b == other.b) || (a == other.b && b == other.a);
    }
    bool operator!=(const Edge &other) const { return !(*this == other); }
};

// One triangle of a mesh: three vertex indices, counter-clockwise seen from
// the side the unit normal points to, and an optional 15-bit colour.
struct Face {
    // Bit 15 marks a coloured face; bits 0-4 red, 5-9 green, 10-14 blue.
    static constexpr uint16_t HasColourBit = 0x8000;

    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    Point3 normal;
    uint16_t colour = 0;

    Face() = default;
    // The normal is scaled to unit length; a zero normal stays zero.
    Face(int32_t first, int32_t second, int32_t third, const Point3 &faceNormal,
         uint16_t faceColour = 0);

    // Appends (c, a), (a, b), (b, c); returns 3.
    int GetEdges(QList<Edge> &edges) const;
    bool HasColour() const { return (colour & HasColourBit) != 0; }
    // An invalid colour for an uncoloured face, else the opaque 8-bit colour.
    QColor GetColor() const;
    // The three 8-bit components of the colour bits (0 to 255 each).
    void GetColourComponents(int &red, int &green, int &blue) const;
};

// A normal scaled to unit length; a vector too short to have a direction is
// returned unchanged.
Point3 MeshUnitNormal(const Point3 &n);
