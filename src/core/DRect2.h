#pragma once

#include "DPoint2.h"
#include "Rect2.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>

// The double-precision twin of Rect2, with exactly the same rules.
class DRect2 {
public:
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;

    constexpr DRect2() = default;
    explicit constexpr DRect2(const DPoint2 &p)
        : x(p.x)
        , y(p.y)
    {
    }
    DRect2(const DPoint2 &a, const DPoint2 &b) { SetCoords(a, b); }

    void SetCoords(const DPoint2 &a, const DPoint2 &b) { SetCoords(a.x, a.y, b.x, b.y); }
    // Two opposite corners, not position and size.
    void SetCoords(double x1, double y1, double x2, double y2)
    {
        x = std::min(x1, x2);
        y = std::min(y1, y2);
        w = std::fabs(x2 - x1);
        h = std::fabs(y2 - y1);
    }

    DPoint2 GetMin() const { return DPoint2(x, y); }
    DPoint2 GetMax() const { return DPoint2(x + w, y + h); }
    DPoint2 GetCenter() const { return DPoint2(x + 0.5 * w, y + 0.5 * h); }
    QRectF ToQRectF() const { return QRectF(x, y, w, h); }
    explicit DRect2(const Rect2 &r)
        : x(r.x)
        , y(r.y)
        , w(r.w)
        , h(r.h)
    {
    }
    Rect2 ToRect2() const
    {
        Rect2 r;
        r.x = float(x);
        r.y = float(y);
        r.w = float(w);
        r.h = float(h);
        return r;
    }

    // Counter-clockwise from the minimum corner.
    void GetCorners(DPoint2 out[4]) const
    {
        out[0] = DPoint2(x, y);
        out[1] = DPoint2(x + w, y);
        out[2] = DPoint2(x + w, y + h);
        out[3] = DPoint2(x, y + h);
    }
    void GetCorners(QPointF out[4]) const
    {
        out[0] = QPointF(x, y);
        out[1] = QPointF(x + w, y);
        out[2] = QPointF(x + w, y + h);
        out[3] = QPointF(x, y + h);
    }
    DPoint2 GetCorner(ALIGN_H horizontal, ALIGN_V vertical) const
    {
        const double cx = horizontal == ALIGN_LEFT ? x
            : horizontal == ALIGN_HCENTER          ? x + 0.5 * w
                                                   : x + w;
        const double cy = vertical == ALIGN_TOP ? y + h
            : vertical == ALIGN_VCENTER         ? y + 0.5 * h
                                                : y;
        return DPoint2(cx, cy);
    }

    // A negative margin may leave a negative extent; nothing clamps it.
    void Expand(double margin)
    {
        x -= margin;
        y -= margin;
        w += 2.0 * margin;
        h += 2.0 * margin;
    }

    void Include(const DPoint2 &p)
    {
        if (Contains(p))
            return;
        const double newX = std::min(x, p.x);
        const double newY = std::min(y, p.y);
        w = std::max(p.x, x + w) - newX;
        h = std::max(p.y, y + h) - newY;
        x = newX;
        y = newY;
    }
    void Include(const DRect2 &r)
    {
        Include(DPoint2(r.x, r.y));
        Include(DPoint2(r.x + r.w, r.y + r.h));
    }

    // Closed: the edges belong to the rectangle.
    bool Contains(const DPoint2 &p) const
    {
        return x <= p.x && p.x <= x + w && y <= p.y && p.y <= y + h;
    }
    // Every edge moved outward by t (inward for a negative t).
    bool Contains(const DPoint2 &p, double t) const
    {
        return x - t <= p.x && p.x <= x + w + t && y - t <= p.y && p.y <= y + h + t;
    }
    bool Contains(const DRect2 &r) const
    {
        return Contains(DPoint2(r.x, r.y)) && Contains(DPoint2(r.x + r.w, r.y + r.h));
    }
    bool Contains(const DRect2 &r, double t) const
    {
        return Contains(DPoint2(r.x, r.y), t) && Contains(DPoint2(r.x + r.w, r.y + r.h), t);
    }

    // Touching edges intersect.
    bool Intersects(const DRect2 &r) const
    {
        return !(x > r.x + r.w || y > r.y + r.h || r.x > x + w || r.y > y + h);
    }
    bool Intersects(const DRect2 &r, double t) const
    {
        return !(x > r.x + r.w + t || y > r.y + r.h + t || r.x > x + w + t || r.y > y + h + t);
    }

    DPoint2 GetClosestPoint(const DPoint2 &p) const
    {
        return DPoint2(std::clamp(p.x, x, std::max(x, x + w)),
                       std::clamp(p.y, y, std::max(y, y + h)));
    }

    constexpr bool operator==(const DRect2 &r) const
    {
        return x == r.x && y == r.y && w == r.w && h == r.h;
    }
    constexpr bool operator!=(const DRect2 &r) const { return !(*this == r); }
};

QDebug operator<<(QDebug debug, const DRect2 &r);
