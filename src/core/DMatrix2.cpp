#include "DMatrix2.h"

#include <QDebug>

#include <algorithm>

namespace {

// The product of two affine transforms given as (m11, m12, m21, m22, dx, dy).
QTransform dmatrix2Product(const double a[6], const double b[6])
{
    return QTransform(a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], 0.0,
                      a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3], 0.0,
                      a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5], 1.0);
}

} // namespace

DMatrix2 DMatrix2::Inverse() const
{
    constexpr double minDeterminant = MinDeterminantUnitless;
    double det = m11 * m22 - m12 * m21;
    if (std::fabs(det) < minDeterminant)
        det = det >= 0.0 ? minDeterminant : -minDeterminant;
    const double inv = 1.0 / det;
    return DMatrix2(m22 * inv, -m12 * inv, -m21 * inv, m11 * inv, (m21 * dy - m22 * dx) * inv,
                    -(m11 * dy - m12 * dx) * inv);
}

void DMatrix2::SetRotation(double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    m11 = c;
    m12 = -s;
    m21 = s;
    m22 = c;
}

void DMatrix2::Rotate(double radians)
{
    DMatrix2 rotation;
    rotation.SetRotation(radians);
    *this = *this * rotation;
}

void DMatrix2::Decompose(double &angle, DPoint2 &translation, DPoint2 &scale, double &shear) const
{
    const double rowX = m11 * m11 + m12 * m12;
    const double rowY = m21 * m21 + m22 * m22;
    scale.x = std::sqrt(rowX);
    scale.y = std::sqrt(rowY);
    if (m11 * m22 - m12 * m21 < 0.0)
        scale.y = -scale.y;
    angle = std::atan2(m21, m11);
    translation = DPoint2(dx, dy);
    // A collapsed row has no angle to the other; rounding may push the cosine
    // of parallel rows just past 1.
    const double denominator = std::sqrt(rowX * rowY);
    if (denominator > 0.0) {
        const double cosine = std::clamp((m11 * m21 + m12 * m22) / denominator, -1.0, 1.0);
        shear = std::acos(cosine) - 1.5707963267948966;
    } else {
        shear = 0.0;
    }
}

QTransform operator*(const QTransform &t, const DMatrix2 &m)
{
    const double a[6] = { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() };
    const double b[6] = { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
    return dmatrix2Product(a, b);
}

QTransform operator*(const DMatrix2 &m, const QTransform &t)
{
    const double a[6] = { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
    const double b[6] = { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() };
    return dmatrix2Product(a, b);
}

QDebug operator<<(QDebug debug, const DMatrix2 &m)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "DMatrix2( [" << m.m11 << ", " << m.m12 << "] [" << m.m21 << ", " << m.m22
                    << "] [" << m.dx << ", " << m.dy << "] )";
    return debug;
}
