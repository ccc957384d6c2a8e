#pragma once

#include "Matrix2.h"
#include "Point2.h"

#include <QPointF>

#include <cmath>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

// The double-precision twin of Point2, for node editing, raster work and
// long accumulations.
class DPoint2 {
public:
    double x = 0.0;
    double y = 0.0;

    constexpr DPoint2() = default;
    constexpr DPoint2(double xValue, double yValue)
        : x(xValue)
        , y(yValue)
    {
    }
    // Explicit both ways, so overloads on Point2 and DPoint2 never compete.
    explicit constexpr DPoint2(const Point2 &p)
        : x(p.x)
        , y(p.y)
    {
    }
    explicit DPoint2(const QPointF &p)
        : x(p.x())
        , y(p.y())
    {
    }

    Point2 ToPoint2() const { return Point2(float(x), float(y)); }
    QPointF ToQPointF() const { return QPointF(x, y); }

    double LengthSquared() const { return x * x + y * y; }
    // 0 for a squared length below ZeroLengthSquaredDoubleMm2.
    double Length() const
    {
        const double s = x * x + y * y;
        return s < ZeroLengthSquaredDoubleMm2 ? 0.0 : std::sqrt(s);
    }
    void Normalize()
    {
        const double length = Length();
        if (length > NormalizeMinLengthDoubleMm) {
            x /= length;
            y /= length;
        }
    }
    DPoint2 Normalized() const
    {
        const double length = Length();
        if (length > NormalizedMinLengthDoubleMm)
            return *this * (1.0 / length);
        return *this;
    }

    double Dot(const DPoint2 &p) const { return x * p.x + y * p.y; }
    double Cross(const DPoint2 &p) const { return x * p.y - y * p.x; }

    // The point transformed by a single-precision matrix, in double precision.
    DPoint2 operator*(const Matrix2 &m) const
    {
        return DPoint2(x * double(m.m11) + y * double(m.m21) + double(m.dx),
                       x * double(m.m12) + y * double(m.m22) + double(m.dy));
    }

    constexpr DPoint2 operator+(const DPoint2 &p) const { return DPoint2(x + p.x, y + p.y); }
    constexpr DPoint2 operator-(const DPoint2 &p) const { return DPoint2(x - p.x, y - p.y); }
    constexpr DPoint2 operator-() const { return DPoint2(-x, -y); }
    constexpr DPoint2 operator*(double s) const { return DPoint2(x * s, y * s); }
    constexpr DPoint2 operator/(double s) const { return DPoint2(x / s, y / s); }
    DPoint2 &operator+=(const DPoint2 &p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    DPoint2 &operator-=(const DPoint2 &p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    DPoint2 &operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    DPoint2 &operator/=(double s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr bool operator==(const DPoint2 &p) const { return x == p.x && y == p.y; }
    constexpr bool operator!=(const DPoint2 &p) const { return !(*this == p); }
};

constexpr DPoint2 operator*(double s, const DPoint2 &p) { return DPoint2(p.x * s, p.y * s); }

QDebug operator<<(QDebug debug, const DPoint2 &p);
