#pragma once

#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/util/Error.h"

#include <array>
#include <cmath>

namespace quorrin::geometry::primitives {

struct Edge;

enum class RectRelation { Disjoint, Contains, ContainedBy, Overlapping };

// Min and max that ignore a NaN operand.
inline float min_ignoring_nan(float a, float b) { return std::fmin(a, b); }
inline float max_ignoring_nan(float a, float b) { return std::fmax(a, b); }

// An axis-aligned box with x_min < x_max and y_min < y_max when built by try_new.
struct Rect {
    float x_min = 0.0f;
    float y_min = 0.0f;
    float x_max = 0.0f;
    float y_max = 0.0f;

    static util::Result<Rect> try_new(float x_min, float y_min, float x_max, float y_max);
    static util::Result<Rect> from_diagonal_corners(Point p, Point q);
    // For boxes derived from valid data: a failure stops the run with the box text.
    static Rect checked(float x_min, float y_min, float x_max, float y_max);

    float width() const { return x_max - x_min; }
    float height() const { return y_max - y_min; }
    Point centroid() const { return { (x_min + x_max) * 0.5f, (y_min + y_max) * 0.5f }; }

    // Grows or shrinks about the centre, in place; an emptied box stops the run.
    Rect &scale(float factor);
    std::array<Rect, 4> quadrants() const;
    // The square centred on this box: the shorter sides move out equally.
    Rect bounding_square() const;

    bool collides_with(Point p) const
    {
        return p.x >= x_min && p.x <= x_max && p.y >= y_min && p.y <= y_max;
    }
    bool collides_with(const Rect &other) const
    {
        return min_ignoring_nan(x_max, other.x_max) >= max_ignoring_nan(x_min, other.x_min)
            && min_ignoring_nan(y_max, other.y_max) >= max_ignoring_nan(y_min, other.y_min);
    }
    bool collides_with(const Edge &edge) const;
    // Inclusive containment of another box, plain comparisons.
    bool contains_rect(const Rect &other) const
    {
        return x_min <= other.x_min && y_min <= other.y_min && x_max >= other.x_max
            && y_max >= other.y_max;
    }
    RectRelation relation_to(const Rect &other) const;

    friend bool operator==(const Rect &, const Rect &) = default;
    std::string text() const;
};

std::string invalid_rect_message(float x_min, float y_min, float x_max, float y_max);

} // namespace quorrin::geometry::primitives
