#include "nesting/collision/geometry/ConvexHull.h"

#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/FatalError.h"

#include <algorithm>
#include <cmath>

namespace quorrin::geometry::convex_hull {

using primitives::Point;

namespace {

float hullCross(Point o, Point a, Point p)
{
    return (a.x - o.x) * (p.y - o.y) - (a.y - o.y) * (p.x - o.x);
}

void appendToChain(std::vector<Point> &chain, Point p)
{
    while (chain.size() >= 2) {
        const float c = hullCross(chain[chain.size() - 2], chain.back(), p);
        if (!(c <= 0.0f)) // a NaN ends the removals too
            break;
        chain.pop_back();
    }
    chain.push_back(p);
}

} // namespace

std::vector<Point> convex_hull_from_points(std::vector<Point> points)
{
    std::stable_sort(points.begin(), points.end(), [](Point a, Point b) {
        if (std::isnan(a.x))
            return false;
        if (std::isnan(b.x))
            return true;
        return a.x < b.x;
    });
    if (points.size() <= 1)
        return points;
    std::vector<Point> lower;
    lower.reserve(points.size());
    for (Point p : points)
        appendToChain(lower, p);
    std::vector<Point> upper;
    upper.reserve(points.size());
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        appendToChain(upper, *it);
    lower.pop_back();
    lower.insert(lower.end(), upper.begin(), upper.end());
    return lower;
}

std::vector<std::size_t> convex_hull_indices(const primitives::SPolygon &shape)
{
    const auto &vertices = shape.points();
    const std::vector<Point> hull = convex_hull_from_points(vertices);
    std::vector<std::size_t> indices;
    indices.reserve(hull.size());
    for (Point p : hull) {
        const auto it = std::find_if(vertices.begin(), vertices.end(),
                                     [&](Point v) { return v.x == p.x && v.y == p.y; });
        if (it == vertices.end())
            util::fatal("convex hull point not found among the shape's vertices");
        indices.push_back(static_cast<std::size_t>(it - vertices.begin()));
    }
    return indices;
}

util::Result<std::vector<Point>> convex_hull_from_surrogate(const primitives::SPolygon &shape)
{
    if (!shape.has_surrogate())
        return util::Error("no surrogate present");
    std::vector<Point> out;
    for (std::size_t index : shape.surrogate().convex_hull_indices) {
        util::check_index(index, shape.n_vertices());
        out.push_back(shape.points()[index]);
    }
    return out;
}

} // namespace quorrin::geometry::convex_hull
