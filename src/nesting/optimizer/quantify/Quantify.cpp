#include "nesting/optimizer/quantify/Quantify.h"

#include <algorithm>
#include <cmath>

namespace pellwick::quantify {

using quorrin::geometry::fail_fast::SPSurrogate;
using quorrin::geometry::primitives::Circle;
using quorrin::geometry::primitives::Rect;
using quorrin::geometry::primitives::SPolygon;

namespace {
constexpr float QuantifyPi = 3.1415927f;
}

float calc_shape_penalty(const SPolygon &first, const SPolygon &second)
{
    const float a = first.surrogate().convex_hull_area;
    const float b = second.surrogate().convex_hull_area;
    return std::sqrt(std::sqrt(a) * std::sqrt(b));
}

float pole_overlap_proxy(const SPSurrogate &first, const SPSurrogate &second, float epsilon)
{
    if (first.poles.empty() || second.poles.empty())
        return 0.0f;
    float sum = 0.0f;
    for (const Circle &p1 : first.poles) {
        for (const Circle &p2 : second.poles) {
            const float pd = p1.radius + p2.radius - p1.center.distance(p2.center);
            const float decayed = pd >= epsilon ? pd : epsilon * epsilon / (2.0f * epsilon - pd);
            sum += std::min(p1.radius, p2.radius) * decayed;
        }
    }
    return sum * QuantifyPi;
}

float calc_pair_collision_loss(const SPolygon &first, const SPolygon &second)
{
    const float epsilon = std::fmax(first.diameter(), second.diameter()) * 0.01f;
    const float proxy = pole_overlap_proxy(first.surrogate(), second.surrogate(), epsilon);
    return std::sqrt(proxy + epsilon * epsilon) * calc_shape_penalty(first, second);
}

float calc_container_collision_loss(const SPolygon &shape, const Rect &containerBox)
{
    const Rect &b = shape.bbox();
    const float ix0 = std::fmax(b.x_min, containerBox.x_min);
    const float ix1 = std::fmin(b.x_max, containerBox.x_max);
    const float iy0 = std::fmax(b.y_min, containerBox.y_min);
    const float iy1 = std::fmin(b.y_max, containerBox.y_max);
    const float boxArea = b.width() * b.height();
    float proxy;
    if (ix0 < ix1 && iy0 < iy1) {
        const float inside = (ix1 - ix0) * (iy1 - iy0);
        proxy = (boxArea - inside) + 0.0001f * boxArea;
    } else {
        proxy = boxArea + b.centroid().distance(containerBox.centroid());
    }
    return 2.0f * std::sqrt(proxy) * calc_shape_penalty(shape, shape);
}

} // namespace pellwick::quantify
