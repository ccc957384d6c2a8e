#include "nesting/collision/geometry/DTransformation.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"

#include <cmath>

namespace quorrin::geometry::d_transformation {

DTransformation DTransformation::make(float rotation, std::pair<float, float> translation)
{
    if (std::isnan(rotation))
        util::fatal("rotation is NaN");
    if (std::isnan(translation.first))
        util::fatal("translation.0 is NaN");
    if (std::isnan(translation.second))
        util::fatal("translation.1 is NaN");
    DTransformation dt;
    dt.m_rotation = rotation;
    dt.m_translation = translation;
    return dt;
}

DTransformation DTransformation::from_degrees(float degrees, std::pair<float, float> translation)
{
    return make(degrees * 0.017453292f, translation);
}

transformation::Transformation DTransformation::compose() const
{
    return transformation::rot_transl_m(m_rotation, m_translation);
}

DTransformation DTransformation::decompose(const transformation::Transformation &t)
{
    const auto &m = t.matrix();
    return make(std::atan2(m[1][0], m[0][0]), { m[0][2], m[1][2] });
}

std::string DTransformation::display() const
{
    return "r: " + util::float_text_3(m_rotation * 57.29578f) + "\u00b0, t: ("
        + util::float_text_3(m_translation.first) + ", " + util::float_text_3(m_translation.second)
        + ")";
}

std::string DTransformation::debug() const
{
    return "DTransformation { rotation: " + util::float_text_point(m_rotation) + ", translation: ("
        + util::float_text_point(m_translation.first) + ", "
        + util::float_text_point(m_translation.second) + ") }";
}

} // namespace quorrin::geometry::d_transformation
