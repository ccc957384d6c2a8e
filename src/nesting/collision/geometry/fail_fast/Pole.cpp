#include "nesting/collision/geometry/fail_fast/Pole.h"

#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/FatalError.h"

#include <cfloat>
#include <cmath>
#include <deque>
#include <optional>

namespace quorrin::geometry::fail_fast::pole {

using primitives::Circle;
using primitives::Point;
using primitives::Rect;
using primitives::SPolygon;

namespace {

constexpr float SinglePi = 3.1415927f;

struct PoleCell {
    Rect box;
    int level;
    Point center;
    float distance; // positive inside, negative outside
    float reach;
};

PoleCell evaluateCell(const SPolygon &shape, std::span<const Circle> poles, const Rect &box,
                      int level)
{
    const Point c = box.centroid();
    bool inside = shape.collides_with(c);
    if (inside) {
        for (const Circle &pole : poles) {
            const float sq = c.sq_distance(pole.center);
            if (std::isnan(sq) || std::isnan(pole.radius))
                util::fatal("distance to pole is NaN");
            if (!(pole.radius * pole.radius < sq)) {
                inside = false;
                break;
            }
        }
    }
    float d = FLT_MAX;
    const std::size_t n = shape.n_vertices();
    for (std::size_t i = 0; i < n; ++i)
        d = std::fmin(d, shape.edge_unchecked(i).distance_to(c));
    for (const Circle &pole : poles)
        d = std::fmin(d, std::fabs(c.distance(pole.center) - pole.radius));
    const float w = box.width();
    const float h = box.height();
    return PoleCell { box, level, c, inside ? d : -d, 0.5f * std::sqrt(w * w + h * h) };
}

} // namespace

util::Result<Circle> compute_pole(const SPolygon &shape, std::span<const Circle> poles)
{
    const Rect square = shape.bbox().bounding_square();
    std::deque<PoleCell> queue;
    queue.push_back(evaluateCell(shape, poles, square, PoleSearchLevels));
    std::optional<Circle> best;
    while (!queue.empty()) {
        const PoleCell cell = queue.front();
        queue.pop_front();
        if (cell.distance > (best ? best->radius : 0.0f)) {
            auto circle = Circle::try_new(cell.center, cell.distance);
            if (!circle)
                util::fatal(circle.error().text());
            best = circle.value();
        }
        const float bestR = best ? best->radius : 0.0f;
        if (cell.distance + cell.reach > bestR && cell.level > 0) {
            for (const Rect &quadrant : cell.box.quadrants())
                queue.push_back(evaluateCell(shape, poles, quadrant, cell.level - 1));
        }
    }
    if (!best) {
        return util::Error("no pole found with " + std::to_string(PoleSearchLevels)
                           + " levels of recursion. Please check the input shape: "
                           + primitives::points_text(shape.points()));
    }
    return *best;
}

util::Result<std::vector<Circle>>
generate_surrogate_poles(const SPolygon &shape,
                         const std::array<std::pair<std::uint64_t, float>, 3> &limits)
{
    std::vector<Circle> poles { shape.poi() };
    float covered = SinglePi * shape.poi().radius * shape.poi().radius;
    while (true) {
        auto pole = compute_pole(shape, poles);
        if (!pole)
            return pole.take_error();
        poles.push_back(pole.value());
        covered += SinglePi * pole.value().radius * pole.value().radius;
        const float coverage = covered / shape.area();
        std::optional<std::uint64_t> needed;
        for (const auto &[count, threshold] : limits) {
            if (coverage > threshold && (!needed || count < *needed))
                needed = count;
        }
        if (needed && poles.size() >= *needed)
            return poles;
        if (poles.size() >= MaxPoles)
            return util::Error(
                "More than 1000 poles were generated, please check the SPSurrogateConfig");
    }
}

} // namespace quorrin::geometry::fail_fast::pole
