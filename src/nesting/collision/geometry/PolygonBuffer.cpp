#include "nesting/collision/geometry/PolygonBuffer.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>

namespace quorrin::geometry {

namespace {
namespace bg = boost::geometry;
using BufferPoint = bg::model::d2::point_xy<double>;
using BufferPolygonType = bg::model::polygon<BufferPoint, false, true>; // counter-clockwise, closed
using BufferMulti = bg::model::multi_polygon<BufferPolygonType>;

std::vector<std::pair<double, double>> ringPoints(const BufferPolygonType::ring_type &ring)
{
    std::vector<std::pair<double, double>> out;
    out.reserve(ring.size());
    for (const BufferPoint &p : ring)
        out.emplace_back(p.x(), p.y());
    return out;
}
} // namespace

std::vector<BufferedPolygon> buffer_polygon(const std::vector<std::pair<double, double>> &ring,
                                            double distance)
{
    BufferPolygonType input;
    for (const auto &[x, y] : ring)
        input.outer().push_back(BufferPoint(x, y));
    bg::correct(input);

    BufferMulti result;
    bg::buffer(input, result, bg::strategy::buffer::distance_symmetric<double>(distance),
               bg::strategy::buffer::side_straight(),
               bg::strategy::buffer::join_round(BufferPointsPerCircle),
               bg::strategy::buffer::end_round(BufferPointsPerCircle),
               bg::strategy::buffer::point_circle(BufferPointsPerCircle));

    std::vector<BufferedPolygon> out;
    for (const BufferPolygonType &polygon : result) {
        BufferedPolygon piece;
        piece.outer = ringPoints(polygon.outer());
        for (const auto &hole : polygon.inners())
            piece.holes.push_back(ringPoints(hole));
        piece.area = std::fabs(bg::area(polygon));
        out.push_back(std::move(piece));
    }
    return out;
}

} // namespace quorrin::geometry
