#pragma once

#include "Point3.h"

#include <QMatrix4x4>
#include <QTransform>

#include <cstring>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

// The 3D affine transform that places models, in single precision. Row i of
// the linear part is the image of axis i; row-vector convention as Matrix2:
// A × B applies A first and the in-place steps append theirs.
class Matrix3 {
public:
    float m00 = 1.0f, m01 = 0.0f, m02 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f, m12 = 0.0f;
    float m20 = 0.0f, m21 = 0.0f, m22 = 1.0f;
    float tx = 0.0f, ty = 0.0f, tz = 0.0f;

    static const Matrix3 ident;

    constexpr Matrix3() = default;
    // v on the diagonal, 0 elsewhere.
    explicit constexpr Matrix3(float v)
        : m00(v)
        , m11(v)
        , m22(v)
    {
    }
    // The identity moved by t.
    explicit constexpr Matrix3(const Point3 &t)
        : tx(t.x)
        , ty(t.y)
        , tz(t.z)
    {
    }
    // A 2D transform lifted to 3D (z untouched).
    explicit Matrix3(const QTransform &q);
    // The affine part of a column-vector 4×4; its bottom row is ignored.
    explicit Matrix3(const QMatrix4x4 &m);

    operator QMatrix4x4() const;

    bool IsIdentity() const { return std::memcmp(this, &ident, sizeof(Matrix3)) == 0; }
    bool IsTranslationOnly() const { return std::memcmp(&m00, &ident.m00, 9 * sizeof(float)) == 0; }

    // this × b: first this, then b.
    Matrix3 operator*(const Matrix3 &b) const;
    Matrix3 &operator*=(const Matrix3 &b) { return *this = *this * b; }

    Point3 Map(const Point3 &p) const
    {
        return Point3(p.x * m00 + p.y * m10 + p.z * m20 + tx,
                      p.x * m01 + p.y * m11 + p.z * m21 + ty,
                      p.x * m02 + p.y * m12 + p.z * m22 + tz);
    }

    void SetXRotation(float radians);
    void SetYRotation(float radians);
    void SetZRotation(float radians);
    void SetXRotationDegrees(float degrees) { SetXRotation(degrees * RadiansPerDegreeFloat); }
    void SetYRotationDegrees(float degrees) { SetYRotation(degrees * RadiansPerDegreeFloat); }
    void SetZRotationDegrees(float degrees) { SetZRotation(degrees * RadiansPerDegreeFloat); }
    void RotateX(float radians);
    void RotateY(float radians);
    void RotateZ(float radians);
    void RotateXDegrees(float degrees) { RotateX(degrees * RadiansPerDegreeFloat); }
    void RotateYDegrees(float degrees) { RotateY(degrees * RadiansPerDegreeFloat); }
    void RotateZDegrees(float degrees) { RotateZ(degrees * RadiansPerDegreeFloat); }
    // About x, then y, then z; a zero component skips its step.
    void Rotate(const Point3 &radians);
    void RotateDegrees(const Point3 &degrees);

    void SetTranslation(const Point3 &t)
    {
        tx = t.x;
        ty = t.y;
        tz = t.z;
    }
    void Translate(const Point3 &t)
    {
        tx += t.x;
        ty += t.y;
        tz += t.z;
    }
    // Appends diag(s.x, s.y, s.z).
    void Scale(const Point3 &s);
    // All twelve fields times s, translation included.
    void Scale(float s);
    void Clone(const Matrix3 &source) { *this = source; }

    // The general affine inverse; a tiny determinant of the linear part is
    // replaced by ±MinDeterminantUnitless, as Matrix2 does.
    Matrix3 Inverse() const;

    bool operator==(const Matrix3 &b) const;
    bool operator!=(const Matrix3 &b) const { return !(*this == b); }
};

inline constexpr Matrix3 Matrix3::ident {};

inline Point3 operator*(const Point3 &p, const Matrix3 &m) { return m.Map(p); }
inline Point3 &operator*=(Point3 &p, const Matrix3 &m) { return p = m.Map(p); }

QMatrix4x4 operator*(const QMatrix4x4 &a, const Matrix3 &b);
QMatrix4x4 operator*(const Matrix3 &a, const QMatrix4x4 &b);

QDebug operator<<(QDebug debug, const Matrix3 &m);
