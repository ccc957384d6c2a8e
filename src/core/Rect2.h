#pragma once

#include "Point2.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>

// Which x of a rectangle GetCorner picks.
enum ALIGN_H { ALIGN_LEFT = 0, ALIGN_HCENTER = 1, ALIGN_RIGHT = 2 };
// Which y of a rectangle GetCorner picks; y grows upward, so top is the larger y.
enum ALIGN_V { ALIGN_TOP = 0, ALIGN_VCENTER = 1, ALIGN_BOTTOM = 2 };

// An axis-aligned rectangle in single precision: minimum corner (x, y) and
// extents w, h. There is no empty rectangle: a zero-size one is the point at
// its corner, so a union of bounds starts from the first item's rectangle.
// Contains is closed and touching rectangles intersect.
class Rect2 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    constexpr Rect2() = default;
    explicit constexpr Rect2(const Point2 &p)
        : x(p.x)
        , y(p.y)
    {
    }
    Rect2(const Point2 &a, const Point2 &b) { SetCoords(a, b); }

    void SetCoords(const Point2 &a, const Point2 &b) { SetCoords(a.x, a.y, b.x, b.y); }
    // Two opposite corners, not position and size.
    void SetCoords(float x1, float y1, float x2, float y2)
    {
        x = std::min(x1, x2);
        y = std::min(y1, y2);
        w = std::fabs(x2 - x1);
        h = std::fabs(y2 - y1);
    }

    Point2 GetMin() const { return Point2(x, y); }
    Point2 GetMax() const { return Point2(x + w, y + h); }
    Point2 GetCenter() const { return Point2(x + 0.5f * w, y + 0.5f * h); }
    QRectF ToQRectF() const { return QRectF(x, y, w, h); }

    // Counter-clockwise from the minimum corner.
    void GetCorners(Point2 out[4]) const
    {
        out[0] = Point2(x, y);
        out[1] = Point2(x + w, y);
        out[2] = Point2(x + w, y + h);
        out[3] = Point2(x, y + h);
    }
    void GetCorners(QPointF out[4]) const
    {
        out[0] = QPointF(x, y);
        out[1] = QPointF(x + w, y);
        out[2] = QPointF(x + w, y + h);
        out[3] = QPointF(x, y + h);
    }
    Point2 GetCorner(ALIGN_H horizontal, ALIGN_V vertical) const
    {
        const float cx = horizontal == ALIGN_LEFT ? x
            : horizontal == ALIGN_HCENTER         ? x + 0.5f * w
                                                  : x + w;
        const float cy = vertical == ALIGN_TOP ? y + h
            : vertical == ALIGN_VCENTER        ? y + 0.5f * h
                                               : y;
        return Point2(cx, cy);
    }

    // A negative margin may leave a negative extent; nothing clamps it.
    void Expand(float margin)
    {
        x -= margin;
        y -= margin;
        w += 2.0f * margin;
        h += 2.0f * margin;
    }

    void Include(const Point2 &p)
    {
        if (Contains(p))
            return;
        const float newX = std::min(x, p.x);
        const float newY = std::min(y, p.y);
        w = std::max(p.x, x + w) - newX;
        h = std::max(p.y, y + h) - newY;
        x = newX;
        y = newY;
    }
    void Include(const Rect2 &r)
    {
        Include(Point2(r.x, r.y));
        Include(Point2(r.x + r.w, r.y + r.h));
    }

    // Closed: the edges belong to the rectangle.
    bool Contains(const Point2 &p) const
    {
        return x <= p.x && p.x <= x + w && y <= p.y && p.y <= y + h;
    }
    // Every edge moved outward by t (inward for a negative t).
    bool Contains(const Point2 &p, float t) const
    {
        return x - t <= p.x && p.x <= x + w + t && y - t <= p.y && p.y <= y + h + t;
    }
    bool Contains(const Rect2 &r) const
    {
        return Contains(Point2(r.x, r.y)) && Contains(Point2(r.x + r.w, r.y + r.h));
    }
    bool Contains(const Rect2 &r, float t) const
    {
        return Contains(Point2(r.x, r.y), t) && Contains(Point2(r.x + r.w, r.y + r.h), t);
    }

    // Touching edges intersect.
    bool Intersects(const Rect2 &r) const
    {
        return !(x > r.x + r.w || y > r.y + r.h || r.x > x + w || r.y > y + h);
    }
    bool Intersects(const Rect2 &r, float t) const
    {
        return !(x > r.x + r.w + t || y > r.y + r.h + t || r.x > x + w + t || r.y > y + h + t);
    }

    Point2 GetClosestPoint(const Point2 &p) const
    {
        return Point2(std::clamp(p.x, x, std::max(x, x + w)),
                      std::clamp(p.y, y, std::max(y, y + h)));
    }

    constexpr bool operator==(const Rect2 &r) const
    {
        return x == r.x && y == r.y && w == r.w && h == r.h;
    }
    constexpr bool operator!=(const Rect2 &r) const { return !(*this == r); }
};

QDebug operator<<(QDebug debug, const Rect2 &r);
