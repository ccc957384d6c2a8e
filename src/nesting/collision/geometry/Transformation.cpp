#include "nesting/collision/geometry/Transformation.h"

#include "nesting/collision/util/FatalError.h"

#include <cmath>

namespace quorrin::geometry::transformation {

namespace {

float checkedValue(float value)
{
    if (std::isnan(value)) [[unlikely]]
        util::fatal("NaN in transformation matrix");
    return value;
}

// S * M with every product and partial sum checked.
Transformation::Matrix multiplyChecked(const Transformation::Matrix &s,
                                       const Transformation::Matrix &m)
{
    Transformation::Matrix out {};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = checkedValue(s[r][0] * m[0][c]);
            sum = checkedValue(sum + checkedValue(s[r][1] * m[1][c]));
            sum = checkedValue(sum + checkedValue(s[r][2] * m[2][c]));
            out[r][c] = sum;
        }
    }
    return out;
}

void checkTranslation(std::pair<float, float> t)
{
    if (std::isnan(t.first))
        util::fatal("tx is NaN");
    if (std::isnan(t.second))
        util::fatal("ty is NaN");
}

} // namespace

std::pair<float, float> checked_cos_sin(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    if (std::isnan(c))
        util::fatal("cos is NaN");
    if (std::isnan(s))
        util::fatal("sin is NaN");
    return { c, s };
}

Transformation Transformation::empty()
{
    Transformation t;
    t.m_m = { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } } };
    return t;
}

Transformation Transformation::from_matrix(const Matrix &matrix)
{
    Transformation t;
    for (const auto &row : matrix)
        for (float v : row)
            checkedValue(v);
    t.m_m = matrix;
    return t;
}

Transformation Transformation::from_rotation(float angle)
{
    const auto [c, s] = checked_cos_sin(angle);
    Transformation t;
    t.m_m = { { { c, -s, 0 }, { s, c, 0 }, { 0, 0, 1 } } };
    return t;
}

Transformation Transformation::from_translation(std::pair<float, float> translation)
{
    checkTranslation(translation);
    Transformation t;
    t.m_m = { { { 1, 0, translation.first }, { 0, 1, translation.second }, { 0, 0, 1 } } };
    return t;
}

Transformation rot_transl_m(float angle, std::pair<float, float> translation)
{
    const auto [c, s] = checked_cos_sin(angle);
    checkTranslation(translation);
    return Transformation::from_matrix(
        { { { c, -s, translation.first }, { s, c, translation.second }, { 0, 0, 1 } } });
}

Transformation Transformation::rotate(float angle) const
{
    return from_matrix(multiplyChecked(from_rotation(angle).m_m, m_m));
}

Transformation Transformation::translate(std::pair<float, float> translation) const
{
    return from_matrix(multiplyChecked(from_translation(translation).m_m, m_m));
}

Transformation Transformation::rotate_translate(float angle,
                                                std::pair<float, float> translation) const
{
    return from_matrix(multiplyChecked(rot_transl_m(angle, translation).m_m, m_m));
}

Transformation Transformation::translate_rotate(std::pair<float, float> translation,
                                                float angle) const
{
    const auto [c, s] = checked_cos_sin(angle);
    checkTranslation(translation);
    const float tx = translation.first;
    const float ty = translation.second;
    const Matrix step { { { c, -s, checkedValue(tx * c - ty * s) },
                          { s, c, checkedValue(tx * s + ty * c) },
                          { 0, 0, 1 } } };
    return from_matrix(multiplyChecked(step, m_m));
}

Transformation Transformation::transform(const Transformation &other) const
{
    return from_matrix(multiplyChecked(other.m_m, m_m));
}

Transformation Transformation::inverse() const
{
    const auto &m = m_m;
    auto v = checkedValue;
    auto product3 = [&](float a, float b, float c) { return v(v(a * b) * c); };
    float det = product3(m[0][0], m[1][1], m[2][2]);
    det = v(det + product3(m[0][1], m[1][2], m[2][0]));
    det = v(det + product3(m[0][2], m[1][0], m[2][1]));
    det = v(det - product3(m[2][0], m[1][1], m[0][2]));
    det = v(det - product3(m[2][2], m[0][1], m[1][0]));
    det = v(det - product3(m[0][0], m[1][2], m[2][1]));
    auto cof = [&](float a, float b, float c, float d) { return v(v(v(a * b) - v(c * d)) / det); };
    Matrix out {};
    out[0][0] = cof(m[1][1], m[2][2], m[1][2], m[2][1]);
    out[0][1] = cof(m[0][2], m[2][1], m[2][2], m[0][1]);
    out[0][2] = cof(m[0][1], m[1][2], m[1][1], m[0][2]);
    out[1][0] = cof(m[1][2], m[2][0], m[2][2], m[1][0]);
    out[1][1] = cof(m[2][2], m[0][0], m[0][2], m[2][0]);
    out[1][2] = cof(m[0][2], m[1][0], m[0][0], m[1][2]);
    out[2][0] = cof(m[1][0], m[2][1], m[1][1], m[2][0]);
    out[2][1] = cof(m[0][1], m[2][0], m[0][0], m[2][1]);
    out[2][2] = cof(m[0][0], m[1][1], m[0][1], m[1][0]);
    return from_matrix(out);
}

bool Transformation::is_empty() const { return *this == empty(); }

} // namespace quorrin::geometry::transformation
