#pragma once

#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/util/Error.h"

#include <array>
#include <utility>

namespace quorrin::geometry::primitives {

// A circle with a finite centre and a finite, non-negative radius when built by try_new.
struct Circle {
    Point center;
    float radius = 0.0f;

    static util::Result<Circle> try_new(Point center, float radius);

    bool collides_with(const Edge &edge) const;
    bool collides_with(const Rect &box) const;
    std::array<bool, 4> collides_with_quadrants(const Rect &box,
                                                const std::array<Rect, 4> &quadrants) const;

    float distance_to(const Circle &other) const;
    float sq_distance_to(const Circle &other) const;
    float distance_to(const Edge &edge) const;
    float sq_distance_to(const Edge &edge) const;

    std::pair<Side, float> separation_distance(Point p) const;
    std::pair<Side, float> sq_separation_distance(Point p) const;
    std::pair<Side, float> separation_distance(const Circle &other) const;
    std::pair<Side, float> sq_separation_distance(const Circle &other) const;
    std::pair<Side, float> separation_distance(const Edge &edge) const;
    std::pair<Side, float> sq_separation_distance(const Edge &edge) const;

    Circle &transform(const transformation::Transformation &t)
    {
        center.transform(t);
        return *this;
    }
    // Takes the image of the reference's centre and keeps its own radius.
    Circle &transform_from(const Circle &reference, const transformation::Transformation &t)
    {
        center.transform_from(reference.center, t);
        return *this;
    }

    friend bool operator==(const Circle &, const Circle &) = default;
};

} // namespace quorrin::geometry::primitives
