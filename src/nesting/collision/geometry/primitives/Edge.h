#pragma once

#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/util/Error.h"

#include <array>
#include <optional>

namespace quorrin::geometry::primitives {

// A line segment from start to end; start != end when built by try_new.
struct Edge {
    Point start;
    Point end;

    static util::Result<Edge> try_new(Point start, Point end);
    // For edges of valid polygons: a failure stops the run with the edge text.
    static Edge checked(Point start, Point end);

    float x_min() const { return min_ignoring_nan(start.x, end.x); }
    float x_max() const { return max_ignoring_nan(start.x, end.x); }
    float y_min() const { return min_ignoring_nan(start.y, end.y); }
    float y_max() const { return max_ignoring_nan(start.y, end.y); }
    float length() const { return start.distance(end); }

    std::optional<Point> collides_at(const Edge &other) const;
    bool collides_with(const Edge &other) const;
    Point closest_point(Point p) const;
    float sq_distance_to(Point p) const { return p.sq_distance(closest_point(p)); }
    float distance_to(Point p) const { return std::sqrt(sq_distance_to(p)); }

    // Flags of the child boxes (quadrant order) that the edge touches.
    std::array<bool, 4> collides_with_quadrants(const Rect &box,
                                                const std::array<Rect, 4> &quadrants) const;

    Edge &transform(const transformation::Transformation &t)
    {
        start.transform(t);
        end.transform(t);
        return *this;
    }
    Edge &transform_from(const Edge &reference, const transformation::Transformation &t)
    {
        start.transform_from(reference.start, t);
        end.transform_from(reference.end, t);
        return *this;
    }

    friend bool operator==(const Edge &, const Edge &) = default;
};

} // namespace quorrin::geometry::primitives
