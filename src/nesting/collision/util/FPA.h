#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>

namespace quorrin::util {

// Tolerant float comparison: equal when identical, within 2^-23 of each
// other, or at most 4 units in the last place apart; otherwise the ordinary
// order, and no order at all with a NaN.
class FPA {
public:
    static constexpr float Epsilon = 1.1920929e-7f;
    static constexpr std::int32_t MaxUlps = 4;

    constexpr explicit FPA(float value)
        : m_value(value)
    {
    }
    constexpr float value() const { return m_value; }

    static bool equal(float a, float b)
    {
        if (a == b)
            return true;
        if (std::fabs(a - b) <= Epsilon)
            return true;
        return ulp_distance(a, b) <= static_cast<std::uint32_t>(MaxUlps);
    }

    static std::partial_ordering compare(float a, float b)
    {
        if (equal(a, b))
            return std::partial_ordering::equivalent;
        if (a < b)
            return std::partial_ordering::less;
        if (a > b)
            return std::partial_ordering::greater;
        return std::partial_ordering::unordered;
    }

    static bool less(float a, float b) { return compare(a, b) == std::partial_ordering::less; }
    static bool greater(float a, float b)
    {
        return compare(a, b) == std::partial_ordering::greater;
    }
    // Less or FPA-equal; false when unordered.
    static bool less_equal(float a, float b)
    {
        const auto order = compare(a, b);
        return order == std::partial_ordering::less || order == std::partial_ordering::equivalent;
    }

    // Distance of the order-preserving integer images, saturated at INT32_MAX.
    static std::uint32_t ulp_distance(float a, float b)
    {
        const std::int32_t difference = static_cast<std::int32_t>(key(a) - key(b));
        if (difference == INT32_MIN)
            return INT32_MAX;
        return static_cast<std::uint32_t>(difference < 0 ? -difference : difference);
    }

    friend bool operator==(FPA a, FPA b) { return equal(a.m_value, b.m_value); }
    friend std::partial_ordering operator<=>(FPA a, FPA b) { return compare(a.m_value, b.m_value); }

private:
    static std::uint32_t key(float value)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    }

    float m_value;
};

} // namespace quorrin::util
