#pragma once

#include "Point2.h"

#include <QTransform>

#include <cstring>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

// The 2D affine transform every shape carries, in single precision, laid out
// like QTransform's affine part. Row-vector convention: p' = p × M, so A × B
// applies A first, and Rotate, Scale and Translate append their step.
class Matrix2 {
public:
    float m11 = 1.0f;
    float m12 = 0.0f;
    float m21 = 0.0f;
    float m22 = 1.0f;
    float dx = 0.0f;
    float dy = 0.0f;

    static const Matrix2 ident;

    constexpr Matrix2() = default;
    constexpr Matrix2(float m11Value, float m12Value, float m21Value, float m22Value, float dxValue,
                      float dyValue)
        : m11(m11Value)
        , m12(m12Value)
        , m21(m21Value)
        , m22(m22Value)
        , dx(dxValue)
        , dy(dyValue)
    {
    }
    // v on the diagonal, 0 elsewhere.
    explicit constexpr Matrix2(float v)
        : m11(v)
        , m12(0.0f)
        , m21(0.0f)
        , m22(v)
    {
    }
    // The identity moved by t.
    explicit constexpr Matrix2(const Point2 &t)
        : dx(t.x)
        , dy(t.y)
    {
    }
    // Narrows q's affine part to single precision; the projective part is dropped.
    explicit Matrix2(const QTransform &q)
        : m11(float(q.m11()))
        , m12(float(q.m12()))
        , m21(float(q.m21()))
        , m22(float(q.m22()))
        , dx(float(q.dx()))
        , dy(float(q.dy()))
    {
    }

    operator QTransform() const { return QTransform(m11, m12, 0.0, m21, m22, 0.0, dx, dy, 1.0); }

    // Bit-pattern comparisons with the identity: -0 is not 0 here.
    bool IsIdentity() const;
    bool IsTranslationOnly() const;

    // Never fails: a tiny determinant is replaced by ±MinDeterminantUnitless.
    Matrix2 Inverse() const;

    // this × b: first this, then b.
    Matrix2 operator*(const Matrix2 &b) const
    {
        return Matrix2(m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,
                       m21 * b.m11 + m22 * b.m21, m21 * b.m12 + m22 * b.m22,
                       dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy);
    }
    Matrix2 &operator*=(const Matrix2 &b) { return *this = *this * b; }

    // The image of a point (translation applied) and of a vector (linear part only).
    Point2 Map(const Point2 &p) const
    {
        return Point2(p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy);
    }
    Point2 MapVector(const Point2 &v) const
    {
        return Point2(v.x * m11 + v.y * m21, v.x * m12 + v.y * m22);
    }

    void SetRotation(float radians);
    void SetTranslation(const Point2 &t)
    {
        dx = t.x;
        dy = t.y;
    }
    void Translate(const Point2 &t)
    {
        dx += t.x;
        dy += t.y;
    }
    // Appends a rotation about the origin; the translation turns too.
    void Rotate(float radians);
    void Scale(const Point2 &s) { Scale(s.x, s.y); }
    void Scale(float sx, float sy)
    {
        m11 *= sx;
        m21 *= sx;
        dx *= sx;
        m12 *= sy;
        m22 *= sy;
        dy *= sy;
    }
    void Scale(float s) { Scale(s, s); }
    // Overwrites the off-diagonal terms; not a product.
    void Shear(float horizontal, float vertical)
    {
        m21 = horizontal;
        m12 = vertical;
    }
    void Shear(const Point2 &s) { Shear(s.x, s.y); }

    void Decompose(float &angle, Point2 &translation, Point2 &scale, float &shear) const;

    // Exact comparison of all six fields.
    bool operator==(const Matrix2 &b) const
    {
        return m11 == b.m11 && m12 == b.m12 && m21 == b.m21 && m22 == b.m22 && dx == b.dx
            && dy == b.dy;
    }
    bool operator!=(const Matrix2 &b) const { return !(*this == b); }
};

inline constexpr Matrix2 Matrix2::ident {};

inline bool Matrix2::IsIdentity() const { return std::memcmp(this, &ident, sizeof(Matrix2)) == 0; }

inline bool Matrix2::IsTranslationOnly() const
{
    return std::memcmp(&m11, &ident.m11, 4 * sizeof(float)) == 0;
}

// p × m: the point transformed, translation included.
inline Point2 operator*(const Point2 &p, const Matrix2 &m) { return m.Map(p); }
inline Point2 &operator*=(Point2 &p, const Matrix2 &m) { return p = m.Map(p); }

// T × M and M × T; each resulting element is rounded to single precision.
QTransform operator*(const QTransform &t, const Matrix2 &m);
QTransform operator*(const Matrix2 &m, const QTransform &t);

QDebug operator<<(QDebug debug, const Matrix2 &m);
