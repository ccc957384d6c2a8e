#pragma once

#include "GeometryTolerances.h"

#include <QPointF>

#include <cmath>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

// A 2D position or vector in single precision; millimetres of the design
// frame, y growing upward. A plain value: no invalid state.
class Point2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point2() = default;
    constexpr Point2(float xValue, float yValue)
        : x(xValue)
        , y(yValue)
    {
    }
    // Narrows to single precision.
    explicit Point2(const QPointF &p)
        : x(float(p.x()))
        , y(float(p.y()))
    {
    }

    QPointF ToQPointF() const { return QPointF(x, y); }

    // x² + y² in single precision.
    float LengthSquared() const { return x * x + y * y; }
    // 0 for a squared length below ZeroLengthSquaredFloatMm2.
    float Length() const
    {
        const float s = x * x + y * y;
        return double(s) < ZeroLengthSquaredFloatMm2 ? 0.0f : std::sqrt(s);
    }
    // Leaves vectors too short to have a direction unchanged.
    void Normalize()
    {
        const float length = Length();
        if (length > NormalizeMinLengthFloatMm) {
            const float inverse = 1.0f / length;
            x *= inverse;
            y *= inverse;
        }
    }
    Point2 Normalized() const
    {
        Point2 p = *this;
        p.Normalize();
        return p;
    }
    // The vector scaled to the given length; a zero vector stays zero.
    Point2 ToLength(float length) const
    {
        const float current = Length();
        if (current > NormalizeMinLengthFloatMm)
            return *this * (length * (1.0f / current));
        return *this * length;
    }
    bool EpsilonCompare(const Point2 &p) const { return EpsilonCompare(p, PointEqualToleranceMm); }
    bool EpsilonCompare(const Point2 &p, float eps) const
    {
        return std::fabs(p.x - x) < eps && std::fabs(p.y - y) < eps;
    }

    float Dot(const Point2 &p) const { return x * p.x + y * p.y; }
    // The z of the 3D cross product; positive when p lies counter-clockwise.
    float Cross(const Point2 &p) const { return x * p.y - y * p.x; }

    constexpr Point2 operator+(const Point2 &p) const { return Point2(x + p.x, y + p.y); }
    constexpr Point2 operator-(const Point2 &p) const { return Point2(x - p.x, y - p.y); }
    constexpr Point2 operator-() const { return Point2(-x, -y); }
    constexpr Point2 operator*(float s) const { return Point2(x * s, y * s); }
    constexpr Point2 operator/(float s) const { return Point2(x / s, y / s); }
    Point2 &operator+=(const Point2 &p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    Point2 &operator-=(const Point2 &p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    Point2 &operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Point2 &operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison: for stored values, not for computed ones.
    constexpr bool operator==(const Point2 &p) const { return x == p.x && y == p.y; }
    constexpr bool operator!=(const Point2 &p) const { return !(*this == p); }
};

constexpr Point2 operator*(float s, const Point2 &p) { return Point2(p.x * s, p.y * s); }

// "Point2(x, y)"; one space follows when the stream adds spaces.
QDebug operator<<(QDebug debug, const Point2 &p);
