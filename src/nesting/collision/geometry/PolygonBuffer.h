#pragma once

#include <utility>
#include <vector>

namespace quorrin::geometry {

// A polygon with holes as plain rings of doubles (closed: last repeats first).
struct BufferedPolygon {
    std::vector<std::pair<double, double>> outer;
    std::vector<std::vector<std::pair<double, double>>> holes;
    double area = 0.0;
};

// Points on a full circle of the rounded corners.
constexpr int BufferPointsPerCircle = 64;

// Buffers a closed outer ring by a signed distance (positive grows) with
// rounded corners. Returns the resulting polygons, possibly none.
std::vector<BufferedPolygon> buffer_polygon(const std::vector<std::pair<double, double>> &ring,
                                            double distance);

} // namespace quorrin::geometry
