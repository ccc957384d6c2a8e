#pragma once

#include "DPoint2.h"
#include "Matrix2.h"

#include <QTransform>

#include <cstring>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

// The double-precision twin of Matrix2, for node editing and raster work; the
// same layout and conventions, computed in double throughout.
class DMatrix2 {
public:
    double m11 = 1.0;
    double m12 = 0.0;
    double m21 = 0.0;
    double m22 = 1.0;
    double dx = 0.0;
    double dy = 0.0;

    static const DMatrix2 ident;

    constexpr DMatrix2() = default;
    constexpr DMatrix2(double m11Value, double m12Value, double m21Value, double m22Value,
                       double dxValue, double dyValue)
        : m11(m11Value)
        , m12(m12Value)
        , m21(m21Value)
        , m22(m22Value)
        , dx(dxValue)
        , dy(dyValue)
    {
    }
    // v on the diagonal, 0 elsewhere.
    explicit constexpr DMatrix2(double v)
        : m11(v)
        , m12(0.0)
        , m21(0.0)
        , m22(v)
    {
    }
    // The identity moved by t.
    explicit constexpr DMatrix2(const DPoint2 &t)
        : dx(t.x)
        , dy(t.y)
    {
    }
    // q's affine part; the projective part is dropped.
    explicit DMatrix2(const QTransform &q)
        : m11(q.m11())
        , m12(q.m12())
        , m21(q.m21())
        , m22(q.m22())
        , dx(q.dx())
        , dy(q.dy())
    {
    }
    explicit constexpr DMatrix2(const Matrix2 &m)
        : m11(m.m11)
        , m12(m.m12)
        , m21(m.m21)
        , m22(m.m22)
        , dx(m.dx)
        , dy(m.dy)
    {
    }

    operator QTransform() const { return QTransform(m11, m12, 0.0, m21, m22, 0.0, dx, dy, 1.0); }

    // Bit-pattern comparisons with the identity: -0 is not 0 here.
    bool IsIdentity() const;
    bool IsTranslationOnly() const;

    // Never fails: a tiny determinant is replaced by ±MinDeterminantUnitless.
    DMatrix2 Inverse() const;

    // this × b: first this, then b.
    DMatrix2 operator*(const DMatrix2 &b) const
    {
        return DMatrix2(m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,
                        m21 * b.m11 + m22 * b.m21, m21 * b.m12 + m22 * b.m22,
                        dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy);
    }
    DMatrix2 &operator*=(const DMatrix2 &b) { return *this = *this * b; }

    // The image of a point (translation applied) and of a vector (linear part only).
    DPoint2 Map(const DPoint2 &p) const
    {
        return DPoint2(p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy);
    }
    DPoint2 MapVector(const DPoint2 &v) const
    {
        return DPoint2(v.x * m11 + v.y * m21, v.x * m12 + v.y * m22);
    }

    void SetRotation(double radians);
    void SetTranslation(const DPoint2 &t)
    {
        dx = t.x;
        dy = t.y;
    }
    void Translate(const DPoint2 &t)
    {
        dx += t.x;
        dy += t.y;
    }
    // Appends a rotation about the origin; the translation turns too.
    void Rotate(double radians);
    void Scale(const DPoint2 &s) { Scale(s.x, s.y); }
    void Scale(double sx, double sy)
    {
        m11 *= sx;
        m21 *= sx;
        dx *= sx;
        m12 *= sy;
        m22 *= sy;
        dy *= sy;
    }
    void Scale(double s) { Scale(s, s); }
    // Overwrites the off-diagonal terms; not a product.
    void Shear(double horizontal, double vertical)
    {
        m21 = horizontal;
        m12 = vertical;
    }
    void Shear(const DPoint2 &s) { Shear(s.x, s.y); }

    void Decompose(double &angle, DPoint2 &translation, DPoint2 &scale, double &shear) const;

    // Exact comparison of all six fields.
    bool operator==(const DMatrix2 &b) const
    {
        return m11 == b.m11 && m12 == b.m12 && m21 == b.m21 && m22 == b.m22 && dx == b.dx
            && dy == b.dy;
    }
    bool operator!=(const DMatrix2 &b) const { return !(*this == b); }
};

inline constexpr DMatrix2 DMatrix2::ident {};

inline bool DMatrix2::IsIdentity() const
{
    return std::memcmp(this, &ident, sizeof(DMatrix2)) == 0;
}

inline bool DMatrix2::IsTranslationOnly() const
{
    return std::memcmp(&m11, &ident.m11, 4 * sizeof(double)) == 0;
}

// p × m: the point transformed, translation included.
inline DPoint2 operator*(const DPoint2 &p, const DMatrix2 &m) { return m.Map(p); }
inline DPoint2 &operator*=(DPoint2 &p, const DMatrix2 &m) { return p = m.Map(p); }

// T × M and M × T, in double precision.
QTransform operator*(const QTransform &t, const DMatrix2 &m);
QTransform operator*(const DMatrix2 &m, const QTransform &t);

QDebug operator<<(QDebug debug, const DMatrix2 &m);
