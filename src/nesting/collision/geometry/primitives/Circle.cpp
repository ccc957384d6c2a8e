#include "nesting/collision/geometry/primitives/Circle.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"

#include <algorithm>
#include <cmath>

namespace quorrin::geometry::primitives {

util::Result<Circle> Circle::try_new(Point center, float radius)
{
    if (!std::isfinite(radius) || radius < 0.0f)
        return util::Error("invalid circle radius: " + util::float_text(radius));
    if (!std::isfinite(center.x) || !std::isfinite(center.y))
        return util::Error("invalid circle center: " + center.text());
    return Circle { center, radius };
}

bool Circle::collides_with(const Edge &edge) const
{
    return radius * radius >= center.sq_distance(edge.closest_point(center));
}

bool Circle::collides_with(const Rect &box) const
{
    const Point clamped { std::max(box.x_min, std::min(center.x, box.x_max)),
                          std::max(box.y_min, std::min(center.y, box.y_max)) };
    return radius * radius >= clamped.sq_distance(center);
}

std::array<bool, 4> Circle::collides_with_quadrants(const Rect &,
                                                    const std::array<Rect, 4> &quadrants) const
{
    return { collides_with(quadrants[0]), collides_with(quadrants[1]), collides_with(quadrants[2]),
             collides_with(quadrants[3]) };
}

float Circle::distance_to(const Circle &other) const
{
    const float sumRadii = radius + other.radius;
    const float rSq = sumRadii * sumRadii;
    const float dSq = center.sq_distance(other.center);
    if (dSq < rSq)
        return 0.0f;
    return std::sqrt(std::max(rSq, dSq)) - std::sqrt(std::min(rSq, dSq));
}

float Circle::sq_distance_to(const Circle &other) const
{
    const float d = distance_to(other);
    return d * d;
}

float Circle::distance_to(const Edge &edge) const
{
    const float d = center.distance(edge.closest_point(center));
    return d < radius ? 0.0f : d - radius;
}

float Circle::sq_distance_to(const Edge &edge) const
{
    const float d = distance_to(edge);
    return d * d;
}

std::pair<Side, float> Circle::separation_distance(Point p) const
{
    const float d = center.distance(p);
    if (radius >= d)
        return { Side::Inside, radius - d };
    if (d >= radius)
        return { Side::Outside, d - radius };
    util::fatal("separation distance of a circle and a point is NaN");
}

std::pair<Side, float> Circle::sq_separation_distance(Point p) const
{
    const auto [side, d] = separation_distance(p);
    return { side, d * d };
}

std::pair<Side, float> Circle::sq_separation_distance(const Circle &other) const
{
    const float sumRadii = radius + other.radius;
    const float rSq = sumRadii * sumRadii;
    const float dSq = center.sq_distance(other.center);
    const float value = std::sqrt(std::max(rSq, dSq)) - std::sqrt(std::min(rSq, dSq));
    return { rSq > dSq ? Side::Inside : Side::Outside, value * value };
}

std::pair<Side, float> Circle::separation_distance(const Circle &other) const
{
    const auto [side, sq] = sq_separation_distance(other);
    return { side, std::sqrt(sq) };
}

std::pair<Side, float> Circle::separation_distance(const Edge &edge) const
{
    const float d = center.distance(edge.closest_point(center));
    if (radius > d)
        return { Side::Inside, radius - d };
    return { Side::Outside, d - radius };
}

std::pair<Side, float> Circle::sq_separation_distance(const Edge &edge) const
{
    const auto [side, d] = separation_distance(edge);
    return { side, d * d };
}

} // namespace quorrin::geometry::primitives
