#include "nesting/collision/geometry/primitives/Point.h"

#include "nesting/collision/util/FloatText.h"

#include <unordered_set>

namespace quorrin::geometry::primitives {

std::string Point::text() const
{
    return "Point(" + util::float_text_point(x) + ", " + util::float_text_point(y) + ")";
}

std::string points_text(const std::vector<Point> &points)
{
    std::string out = "[";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i)
            out += ", ";
        out += points[i].text();
    }
    return out + "]";
}

bool has_duplicate_points(const std::vector<Point> &points)
{
    std::unordered_set<Point, PointBitsHash, PointBitsEqual> seen;
    seen.reserve(points.size());
    for (Point p : points) {
        if (!seen.insert(p).second)
            return true;
    }
    return false;
}

} // namespace quorrin::geometry::primitives
