#pragma once

#include "GeometryTolerances.h"

#include <QVector3D>

#include <cmath>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

// A 3D position or vector in single precision (millimetres). A plain value.
// Transform one with a Matrix3 as p * m (Matrix3.h).
class Point3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float xValue, float yValue, float zValue)
        : x(xValue)
        , y(yValue)
        , z(zValue)
    {
    }
    explicit Point3(const QVector3D &v)
        : x(v.x())
        , y(v.y())
        , z(v.z())
    {
    }

    QVector3D ToQVector3D() const { return QVector3D(x, y, z); }

    float LengthSquared() const { return x * x + y * y + z * z; }
    // 0 for a squared length below ZeroLengthSquaredFloatMm2.
    float Length() const
    {
        const float s = x * x + y * y + z * z;
        return double(s) < ZeroLengthSquaredFloatMm2 ? 0.0f : std::sqrt(s);
    }

    float Dot(const Point3 &p) const { return x * p.x + y * p.y + z * p.z; }
    Point3 Cross(const Point3 &p) const
    {
        return Point3(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x);
    }

    constexpr Point3 operator+(const Point3 &p) const { return Point3(x + p.x, y + p.y, z + p.z); }
    constexpr Point3 operator-(const Point3 &p) const { return Point3(x - p.x, y - p.y, z - p.z); }
    constexpr Point3 operator-() const { return Point3(-x, -y, -z); }
    constexpr Point3 operator*(float s) const { return Point3(x * s, y * s, z * s); }
    constexpr Point3 operator/(float s) const { return Point3(x / s, y / s, z / s); }
    Point3 &operator+=(const Point3 &p)
    {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    Point3 &operator-=(const Point3 &p)
    {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    Point3 &operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Point3 &operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Point3 &p) const { return x == p.x && y == p.y && z == p.z; }
    constexpr bool operator!=(const Point3 &p) const { return !(*this == p); }
};

constexpr Point3 operator*(float s, const Point3 &p) { return Point3(p.x * s, p.y * s, p.z * s); }

// "Point3(x, y, z)"; one space follows when the stream adds spaces.
QDebug operator<<(QDebug debug, const Point3 &p);
