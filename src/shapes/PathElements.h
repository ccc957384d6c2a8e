#pragma once

#include "core/Point2.h"

#include <QtGlobal>

#include <cstdint>
#include <cstring>

// One vertex of a path, in shape coordinates. The control points are
// absolute: c0 is the first control point of a Bézier starting here, c1 the
// second control point of a Bézier ending here; lines ignore both.
struct VERT {
    float vx = 0.0f;
    float vy = 0.0f;
    float c0x = 1.0f;
    float c0y = 0.0f;
    float c1x = 1.0f;
    float c1y = 0.0f;
    uint8_t sm = 0; // 1 smooth node, 0 corner

    // A plain corner: both control points at (1, 0), as files leave them out.
    VERT() = default;
    VERT(float x, float y)
        : vx(x)
        , vy(y)
    {
    }
    explicit VERT(const Point2 &p)
        : vx(p.x)
        , vy(p.y)
    {
    }
    VERT(const Point2 &p, const Point2 &out, const Point2 &in, uint8_t smooth = 0)
        : vx(p.x)
        , vy(p.y)
        , c0x(out.x)
        , c0y(out.y)
        , c1x(in.x)
        , c1y(in.y)
        , sm(smooth)
    {
    }

    Point2 Pos() const { return Point2(vx, vy); }
    Point2 Out() const { return Point2(c0x, c0y); }
    Point2 In() const { return Point2(c1x, c1y); }
    void SetPos(const Point2 &p)
    {
        vx = p.x;
        vy = p.y;
    }
    void SetOut(const Point2 &p)
    {
        c0x = p.x;
        c0y = p.y;
    }
    void SetIn(const Point2 &p)
    {
        c1x = p.x;
        c1y = p.y;
    }

    // Exact comparison of all six coordinates and the smooth flag.
    bool operator==(const VERT &v) const
    {
        return vx == v.vx && vy == v.vy && c0x == v.c0x && c0y == v.c0y && c1x == v.c1x
            && c1y == v.c1y && sm == v.sm;
    }
    bool operator!=(const VERT &v) const { return !(*this == v); }
};

// Exclusive or of the coordinates' bit patterns and the smooth flag. A
// negative zero is hashed as zero, because it compares equal to it.
inline size_t qHash(const VERT &v)
{
    auto bits = [](float f) {
        f += 0.0f; // -0 becomes +0
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    return bits(v.vx) ^ bits(v.vy) ^ bits(v.c0x) ^ bits(v.c0y) ^ bits(v.c1x) ^ bits(v.c1y)
        ^ uint32_t(v.sm);
}

enum PRIMTYPE : int32_t {
    PRIM_LINE = 0, // "L" in project files
    PRIM_BEZIER = 1, // "B": cubic from p0's position and c0 to p1's c1 and position
};

// One primitive of a path: a line or cubic Bézier between two vertices,
// given by their indices in the path's vertex list.
struct PRIM {
    PRIMTYPE T = PRIM_LINE;
    int32_t p0 = 0;
    int32_t p1 = 0;

    PRIM() = default;
    PRIM(PRIMTYPE type, int32_t start, int32_t end)
        : T(type)
        , p0(start)
        , p1(end)
    {
    }

    // Direction-blind: the same type between the same two vertices.
    bool operator==(const PRIM &p) const
    {
        return T == p.T && ((p0 == p.p0 && p1 == p.p1) || (p0 == p.p1 && p1 == p.p0));
    }
    bool operator!=(const PRIM &p) const { return !(*this == p); }
};

Q_DECLARE_TYPEINFO(VERT, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(PRIM, Q_PRIMITIVE_TYPE);
