#include "Matrix3.h"

#include <QDebug>

// clang-format off
Matrix3::Matrix3(const QTransform &q)
    : m00(float(q.m11())), m01(float(q.m12())), m02(0.0f),
      m10(float(q.m21())), m11(float(q.m22())), m12(0.0f),
      m20(0.0f), m21(0.0f), m22(1.0f),
      tx(float(q.dx())), ty(float(q.dy())), tz(0.0f)
{
}

Matrix3::Matrix3(const QMatrix4x4 &m)
    : m00(m(0, 0)), m01(m(1, 0)), m02(m(2, 0)),
      m10(m(0, 1)), m11(m(1, 1)), m12(m(2, 1)),
      m20(m(0, 2)), m21(m(1, 2)), m22(m(2, 2)),
      tx(m(0, 3)), ty(m(1, 3)), tz(m(2, 3))
{
}

Matrix3::operator QMatrix4x4() const
{
    // The sixteen-value constructor takes rows and flags the matrix as general.
    return QMatrix4x4(m00, m10, m20, tx,
                      m01, m11, m21, ty,
                      m02, m12, m22, tz,
                      0.0f, 0.0f, 0.0f, 1.0f);
}
// clang-format on

Matrix3 Matrix3::operator*(const Matrix3 &b) const
{
    Matrix3 r;
    r.m00 = m00 * b.m00 + m01 * b.m10 + m02 * b.m20;
    r.m01 = m00 * b.m01 + m01 * b.m11 + m02 * b.m21;
    r.m02 = m00 * b.m02 + m01 * b.m12 + m02 * b.m22;
    r.m10 = m10 * b.m00 + m11 * b.m10 + m12 * b.m20;
    r.m11 = m10 * b.m01 + m11 * b.m11 + m12 * b.m21;
    r.m12 = m10 * b.m02 + m11 * b.m12 + m12 * b.m22;
    r.m20 = m20 * b.m00 + m21 * b.m10 + m22 * b.m20;
    r.m21 = m20 * b.m01 + m21 * b.m11 + m22 * b.m21;
    r.m22 = m20 * b.m02 + m21 * b.m12 + m22 * b.m22;
    r.tx = tx * b.m00 + ty * b.m10 + tz * b.m20 + b.tx;
    r.ty = tx * b.m01 + ty * b.m11 + tz * b.m21 + b.ty;
    r.tz = tx * b.m02 + ty * b.m12 + tz * b.m22 + b.tz;
    return r;
}

// clang-format off
void Matrix3::SetXRotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    m00 = 1.0f; m01 = 0.0f; m02 = 0.0f;
    m10 = 0.0f; m11 = c;    m12 = -s;
    m20 = 0.0f; m21 = s;    m22 = c;
}

void Matrix3::SetYRotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    m00 = c;    m01 = 0.0f; m02 = s;
    m10 = 0.0f; m11 = 1.0f; m12 = 0.0f;
    m20 = -s;   m21 = 0.0f; m22 = c;
}

void Matrix3::SetZRotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    m00 = c;    m01 = -s;   m02 = 0.0f;
    m10 = s;    m11 = c;    m12 = 0.0f;
    m20 = 0.0f; m21 = 0.0f; m22 = 1.0f;
}
// clang-format on

void Matrix3::RotateX(float radians)
{
    Matrix3 rotation;
    rotation.SetXRotation(radians);
    *this = *this * rotation;
}

void Matrix3::RotateY(float radians)
{
    Matrix3 rotation;
    rotation.SetYRotation(radians);
    *this = *this * rotation;
}

void Matrix3::RotateZ(float radians)
{
    Matrix3 rotation;
    rotation.SetZRotation(radians);
    *this = *this * rotation;
}

void Matrix3::Rotate(const Point3 &radians)
{
    if (radians.x != 0.0f)
        RotateX(radians.x);
    if (radians.y != 0.0f)
        RotateY(radians.y);
    if (radians.z != 0.0f)
        RotateZ(radians.z);
}

void Matrix3::RotateDegrees(const Point3 &degrees)
{
    if (degrees.x != 0.0f)
        RotateXDegrees(degrees.x);
    if (degrees.y != 0.0f)
        RotateYDegrees(degrees.y);
    if (degrees.z != 0.0f)
        RotateZDegrees(degrees.z);
}

// clang-format off
void Matrix3::Scale(const Point3 &s)
{
    m00 *= s.x; m10 *= s.x; m20 *= s.x; tx *= s.x;
    m01 *= s.y; m11 *= s.y; m21 *= s.y; ty *= s.y;
    m02 *= s.z; m12 *= s.z; m22 *= s.z; tz *= s.z;
}

void Matrix3::Scale(float s)
{
    m00 *= s; m01 *= s; m02 *= s;
    m10 *= s; m11 *= s; m12 *= s;
    m20 *= s; m21 *= s; m22 *= s;
    tx *= s; ty *= s; tz *= s;
}
// clang-format on

Matrix3 Matrix3::Inverse() const
{
    // Cofactors of the linear part, in double so that the tiny-determinant rule
    // sees the real value.
    const double c00 = double(m11) * m22 - double(m12) * m21;
    const double c01 = double(m12) * m20 - double(m10) * m22;
    const double c02 = double(m10) * m21 - double(m11) * m20;
    double det = m00 * c00 + m01 * c01 + m02 * c02;
    if (std::fabs(det) < MinDeterminantUnitless)
        det = det >= 0.0 ? MinDeterminantUnitless : -MinDeterminantUnitless;
    const double inv = 1.0 / det;

    Matrix3 r;
    r.m00 = float(c00 * inv);
    r.m01 = float((double(m02) * m21 - double(m01) * m22) * inv);
    r.m02 = float((double(m01) * m12 - double(m02) * m11) * inv);
    r.m10 = float(c01 * inv);
    r.m11 = float((double(m00) * m22 - double(m02) * m20) * inv);
    r.m12 = float((double(m02) * m10 - double(m00) * m12) * inv);
    r.m20 = float(c02 * inv);
    r.m21 = float((double(m01) * m20 - double(m00) * m21) * inv);
    r.m22 = float((double(m00) * m11 - double(m01) * m10) * inv);
    // p = q × L + t  =>  q = (p − t) × L⁻¹.
    r.tx = -(tx * r.m00 + ty * r.m10 + tz * r.m20);
    r.ty = -(tx * r.m01 + ty * r.m11 + tz * r.m21);
    r.tz = -(tx * r.m02 + ty * r.m12 + tz * r.m22);
    return r;
}

bool Matrix3::operator==(const Matrix3 &b) const
{
    return m00 == b.m00 && m01 == b.m01 && m02 == b.m02 && m10 == b.m10 && m11 == b.m11
        && m12 == b.m12 && m20 == b.m20 && m21 == b.m21 && m22 == b.m22 && tx == b.tx && ty == b.ty
        && tz == b.tz;
}

QMatrix4x4 operator*(const QMatrix4x4 &a, const Matrix3 &b) { return a * QMatrix4x4(b); }

QMatrix4x4 operator*(const Matrix3 &a, const QMatrix4x4 &b) { return QMatrix4x4(a) * b; }

QDebug operator<<(QDebug debug, const Matrix3 &m)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Matrix3( [" << m.m00 << ", " << m.m01 << ", " << m.m02 << "] [" << m.m10
                    << ", " << m.m11 << ", " << m.m12 << "] [" << m.m20 << ", " << m.m21 << ", "
                    << m.m22 << "] [" << m.tx << ", " << m.ty << ", " << m.tz << "] )";
    return debug;
}
