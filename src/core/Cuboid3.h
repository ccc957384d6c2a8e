#pragma once

#include "Point3.h"

#include <algorithm>

// An axis-aligned box in single precision: minimum corner (x, y, z) and
// extents w, h, d. Follows Rect2's rules: no empty box, closed Contains,
// touching boxes intersect, a union starts from the first item's box.
class Cuboid3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float d = 0.0f;

    constexpr Cuboid3() = default;
    explicit constexpr Cuboid3(const Point3 &p)
        : x(p.x)
        , y(p.y)
        , z(p.z)
    {
    }
    Cuboid3(const Point3 &a, const Point3 &b) { SetCoords(a, b); }

    void SetCoords(const Point3 &a, const Point3 &b) { SetCoords(a.x, a.y, a.z, b.x, b.y, b.z); }
    // Two opposite corners, not position and size.
    void SetCoords(float x1, float y1, float z1, float x2, float y2, float z2)
    {
        x = std::min(x1, x2);
        y = std::min(y1, y2);
        z = std::min(z1, z2);
        w = std::fabs(x2 - x1);
        h = std::fabs(y2 - y1);
        d = std::fabs(z2 - z1);
    }

    Point3 GetMin() const { return Point3(x, y, z); }
    Point3 GetMax() const { return Point3(x + w, y + h, z + d); }
    Point3 GetCenter() const { return Point3(x + 0.5f * w, y + 0.5f * h, z + 0.5f * d); }

    // The bottom face counter-clockwise, then the top face from above (x, y + h).
    void GetCorners(Point3 out[8]) const
    {
        out[0] = Point3(x, y, z);
        out[1] = Point3(x + w, y, z);
        out[2] = Point3(x + w, y + h, z);
        out[3] = Point3(x, y + h, z);
        out[4] = Point3(x, y + h, z + d);
        out[5] = Point3(x + w, y + h, z + d);
        out[6] = Point3(x + w, y, z + d);
        out[7] = Point3(x, y, z + d);
    }

    // A negative margin may leave a negative extent; nothing clamps it.
    void Expand(float margin)
    {
        x -= margin;
        y -= margin;
        z -= margin;
        w += 2.0f * margin;
        h += 2.0f * margin;
        d += 2.0f * margin;
    }

    void Include(const Point3 &p)
    {
        if (Contains(p))
            return;
        const float newX = std::min(x, p.x);
        const float newY = std::min(y, p.y);
        const float newZ = std::min(z, p.z);
        w = std::max(p.x, x + w) - newX;
        h = std::max(p.y, y + h) - newY;
        d = std::max(p.z, z + d) - newZ;
        x = newX;
        y = newY;
        z = newZ;
    }
    void Include(const Cuboid3 &c)
    {
        Include(Point3(c.x, c.y, c.z));
        Include(Point3(c.x + c.w, c.y + c.h, c.z + c.d));
    }

    bool Contains(const Point3 &p) const
    {
        return x <= p.x && p.x <= x + w && y <= p.y && p.y <= y + h && z <= p.z && p.z <= z + d;
    }
    bool Contains(const Point3 &p, float t) const
    {
        return x - t <= p.x && p.x <= x + w + t && y - t <= p.y && p.y <= y + h + t && z - t <= p.z
            && p.z <= z + d + t;
    }
    bool Contains(const Cuboid3 &c) const
    {
        return Contains(Point3(c.x, c.y, c.z)) && Contains(Point3(c.x + c.w, c.y + c.h, c.z + c.d));
    }
    bool Contains(const Cuboid3 &c, float t) const
    {
        return Contains(Point3(c.x, c.y, c.z), t)
            && Contains(Point3(c.x + c.w, c.y + c.h, c.z + c.d), t);
    }

    bool Intersects(const Cuboid3 &c) const
    {
        return !(x > c.x + c.w || y > c.y + c.h || z > c.z + c.d || c.x > x + w || c.y > y + h
                 || c.z > z + d);
    }
    bool Intersects(const Cuboid3 &c, float t) const
    {
        return !(x > c.x + c.w + t || y > c.y + c.h + t || z > c.z + c.d + t || c.x > x + w + t
                 || c.y > y + h + t || c.z > z + d + t);
    }

    Point3 GetClosestPoint(const Point3 &p) const
    {
        return Point3(std::clamp(p.x, x, std::max(x, x + w)),
                      std::clamp(p.y, y, std::max(y, y + h)),
                      std::clamp(p.z, z, std::max(z, z + d)));
    }

    // Whether p lies in the plane of any face (exact comparison); whether it
    // lies within that face is not tested.
    bool IsOnBounds(const Point3 &p) const
    {
        return p.x == x || p.x == x + w || p.y == y || p.y == y + h || p.z == z || p.z == z + d;
    }

    constexpr bool operator==(const Cuboid3 &c) const
    {
        return x == c.x && y == c.y && z == c.z && w == c.w && h == c.h && d == c.d;
    }
    constexpr bool operator!=(const Cuboid3 &c) const { return !(*this == c); }
};

QDebug operator<<(QDebug debug, const Cuboid3 &c);
