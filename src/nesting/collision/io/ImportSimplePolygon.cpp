#include "nesting/collision/io/ImportSimplePolygon.h"

#include "nesting/collision/util/FPA.h"

namespace quorrin::io::import {

using geometry::primitives::Point;
using geometry::primitives::SPolygon;

void eliminate_degenerate_vertices(std::vector<Point> &points)
{
    const std::size_t n = points.size();
    std::vector<bool> degenerate(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = points[i];
        const Point b = points[(i + 1) % n];
        degenerate[i] = util::FPA::equal(a.x, b.x) && util::FPA::equal(a.y, b.y);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!degenerate[i])
            points[kept++] = points[i];
    }
    points.resize(kept);
}

util::Result<SPolygon> import_simple_polygon(std::vector<Point> ring)
{
    if (ring.size() >= 2 && ring.back() == ring.front())
        ring.pop_back();
    eliminate_degenerate_vertices(ring);
    if (geometry::primitives::has_duplicate_points(ring))
        return util::Error("Simple polygon has non-consecutive duplicate vertices");
    return SPolygon::make(std::move(ring));
}

} // namespace quorrin::io::import
