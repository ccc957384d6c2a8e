#pragma once

#include "nesting/collision/geometry/Transformation.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorrin::geometry::primitives {

// Whether a queried point or shape lies inside (or on) the other shape.
enum class Side { Inside, Outside };

// A 2D point in single precision; y grows upward.
struct Point {
    float x = 0.0f;
    float y = 0.0f;

    float sq_distance(Point other) const
    {
        const float dx = x - other.x;
        const float dy = y - other.y;
        return dx * dx + dy * dy;
    }
    float distance(Point other) const { return std::sqrt(sq_distance(other)); }

    Point &transform(const transformation::Transformation &t)
    {
        const auto [nx, ny] = t.apply(x, y);
        x = nx;
        y = ny;
        return *this;
    }
    Point &transform_from(Point reference, const transformation::Transformation &t)
    {
        *this = reference;
        return transform(t);
    }
    Point transformed(const transformation::Transformation &t) const
    {
        Point p = *this;
        return p.transform(t);
    }

    friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
    friend Point operator-(Point a, Point b) { return { a.x - b.x, a.y - b.y }; }
    friend Point operator+(Point a, Point b) { return { a.x + b.x, a.y + b.y }; }
    friend Point operator*(Point a, float f) { return { a.x * f, a.y * f }; }

    // "Point(1.0, 2.5)"
    std::string text() const;
};

// "[Point(0.0, 0.0), Point(1.0, 0.0)]"
std::string points_text(const std::vector<Point> &points);

// Equality on bit patterns of both coordinates, for duplicate detection: a
// NaN never repeats, 0 and -0 differ.
struct PointBitsHash {
    std::size_t operator()(Point p) const
    {
        const std::uint64_t bits = (std::uint64_t(std::bit_cast<std::uint32_t>(p.x)) << 32)
            | std::bit_cast<std::uint32_t>(p.y);
        return std::hash<std::uint64_t>()(bits * 0x9E3779B97F4A7C15ull);
    }
};
struct PointBitsEqual {
    bool operator()(Point a, Point b) const
    {
        return a == b && std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x)
            && std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y);
    }
};

// True when some point repeats another (bit-pattern equality).
bool has_duplicate_points(const std::vector<Point> &points);

} // namespace quorrin::geometry::primitives
