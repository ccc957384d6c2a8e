#pragma once

#include "nesting/collision/geometry/Transformation.h"

#include <string>
#include <utility>

namespace quorrin::geometry::d_transformation {

// Single-precision pi/180 and 180/pi: external records and display text use degrees.
constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.29578f;

// A placement in decomposed form: rotate by `rotation` (radians) about the
// origin, then translate. Never holds a NaN.
class DTransformation {
public:
    // A NaN stops the run: "rotation is NaN", "translation.0 is NaN", "translation.1 is NaN".
    static DTransformation make(float rotation, std::pair<float, float> translation);
    // From an external record's degrees (x 0.017453292).
    static DTransformation from_degrees(float degrees, std::pair<float, float> translation);
    static DTransformation empty() { return make(0.0f, { 0.0f, 0.0f }); }

    float rotation() const { return m_rotation; }
    std::pair<float, float> translation() const { return m_translation; }

    transformation::Transformation compose() const;
    // The matrix's rotation atan2(m10, m00) and its translation column.
    static DTransformation decompose(const transformation::Transformation &t);

    // "r: 90.000°, t: (1.000, 2.000)"
    std::string display() const;
    // The record's debug form.
    std::string debug() const;

    friend bool operator==(const DTransformation &, const DTransformation &) = default;

private:
    float m_rotation = 0.0f;
    std::pair<float, float> m_translation { 0.0f, 0.0f };
};

} // namespace quorrin::geometry::d_transformation
