#pragma once

#include <array>
#include <utility>

namespace quorrin::geometry::transformation {

// A rigid motion as a 3x3 homogeneous matrix, row-major. Every entry, and
// every value computed from entries, is checked for NaN; a NaN stops the run.
// Composing operations left-multiply: the receiver applies first, the step after.
class Transformation {
public:
    using Matrix = std::array<std::array<float, 3>, 3>;

    static Transformation empty();
    static Transformation from_rotation(float angle);
    static Transformation from_translation(std::pair<float, float> translation);
    static Transformation from_matrix(const Matrix &matrix);

    Transformation rotate(float angle) const;
    Transformation translate(std::pair<float, float> translation) const;
    Transformation rotate_translate(float angle, std::pair<float, float> translation) const;
    Transformation translate_rotate(std::pair<float, float> translation, float angle) const;
    Transformation transform(const Transformation &other) const;

    Transformation inverse() const;
    bool is_empty() const;

    const Matrix &matrix() const { return m_m; }

    // Maps (x, y); plain arithmetic, the hot path of every placement.
    std::pair<float, float> apply(float x, float y) const
    {
        return { m_m[0][0] * x + m_m[0][1] * y + m_m[0][2],
                 m_m[1][0] * x + m_m[1][1] * y + m_m[1][2] };
    }

    friend bool operator==(const Transformation &, const Transformation &) = default;

private:
    Matrix m_m {};
};

// A rotation about the origin followed by a translation.
Transformation rot_transl_m(float angle, std::pair<float, float> translation);

// Cosine and sine of an angle; a NaN result stops the run ("cos is NaN", "sin is NaN").
std::pair<float, float> checked_cos_sin(float angle);

} // namespace quorrin::geometry::transformation
