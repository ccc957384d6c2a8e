#include "Matrix2.h"

#include <QDebug>

#include <algorithm>

namespace {

// The product of two affine transforms given as (m11, m12, m21, m22, dx, dy)
// in double precision, each element rounded to single precision. The floats
// are volatile because GCC 12's SLP vectoriser drops a paired
// double(float(x)) round trip at -O2.
QTransform matrix2RoundedProduct(const double a[6], const double b[6])
{
    volatile float r[6];
    r[0] = float(a[0] * b[0] + a[1] * b[2]);
    r[1] = float(a[0] * b[1] + a[1] * b[3]);
    r[2] = float(a[2] * b[0] + a[3] * b[2]);
    r[3] = float(a[2] * b[1] + a[3] * b[3]);
    r[4] = float(a[4] * b[0] + a[5] * b[2] + b[4]);
    r[5] = float(a[4] * b[1] + a[5] * b[3] + b[5]);
    return QTransform(r[0], r[1], 0.0, r[2], r[3], 0.0, r[4], r[5], 1.0);
}

} // namespace

Matrix2 Matrix2::Inverse() const
{
    constexpr float minDeterminant = float(MinDeterminantUnitless);
    float det = m11 * m22 - m12 * m21;
    if (std::fabs(det) < minDeterminant)
        det = det >= 0.0f ? minDeterminant : -minDeterminant;
    const float inv = 1.0f / det;
    return Matrix2(m22 * inv, -m12 * inv, -m21 * inv, m11 * inv, (m21 * dy - m22 * dx) * inv,
                   -(m11 * dy - m12 * dx) * inv);
}

void Matrix2::SetRotation(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    m11 = c;
    m12 = -s;
    m21 = s;
    m22 = c;
}

void Matrix2::Rotate(float radians)
{
    Matrix2 rotation;
    rotation.SetRotation(radians);
    *this = *this * rotation;
}

void Matrix2::Decompose(float &angle, Point2 &translation, Point2 &scale, float &shear) const
{
    const float rowX = m11 * m11 + m12 * m12;
    const float rowY = m21 * m21 + m22 * m22;
    scale.x = std::sqrt(rowX);
    scale.y = std::sqrt(rowY);
    if (m11 * m22 - m12 * m21 < 0.0f)
        scale.y = -scale.y;
    angle = std::atan2(m21, m11);
    translation = Point2(dx, dy);
    // A collapsed row has no angle to the other; rounding may push the cosine
    // of parallel rows just past 1.
    const float denominator = std::sqrt(rowX * rowY);
    if (denominator > 0.0f) {
        const float cosine = std::clamp((m11 * m21 + m12 * m22) / denominator, -1.0f, 1.0f);
        shear = std::acos(cosine) - 1.5707964f;
    } else {
        shear = 0.0f;
    }
}

QTransform operator*(const QTransform &t, const Matrix2 &m)
{
    const double a[6] = { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() };
    const double b[6] = { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
    return matrix2RoundedProduct(a, b);
}

QTransform operator*(const Matrix2 &m, const QTransform &t)
{
    const double a[6] = { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
    const double b[6] = { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() };
    return matrix2RoundedProduct(a, b);
}

QDebug operator<<(QDebug debug, const Matrix2 &m)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Matrix2( [" << m.m11 << ", " << m.m12 << "] [" << m.m21 << ", " << m.m22
                    << "] [" << m.dx << ", " << m.dy << "] )";
    return debug;
}
