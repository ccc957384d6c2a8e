#include "nesting/collision/geometry/fail_fast/Piers.h"

#include "nesting/collision/geometry/Transformation.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/FatalError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorrin::geometry::fail_fast::piers {

using primitives::Circle;
using primitives::Edge;
using primitives::Point;
using primitives::Rect;
using primitives::SPolygon;
using transformation::Transformation;

namespace {

constexpr int PierOffsets = 200;
constexpr int PierAngles = 91; // 0 to 180 degrees in steps of 2
constexpr int PierGrid = 100;

} // namespace

std::vector<Edge> clip(const SPolygon &shape, const Edge &ray)
{
    if (shape.collides_with(ray.start) || shape.collides_with(ray.end))
        util::fatal("both ends of a pier ray should lie outside the shape");
    std::vector<std::pair<float, Point>> hits;
    for (std::size_t k = 0; k < shape.n_vertices(); ++k) {
        if (const auto hit = shape.edge_unchecked(k).collides_at(ray)) {
            const float d = ray.start.distance(*hit);
            if (std::isnan(d))
                util::fatal("intersection distance is NaN");
            hits.emplace_back(d, *hit);
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Edge> chords;
    for (std::size_t i = 0; i + 1 < hits.size(); i += 2) {
        const Point p = hits[i].second;
        const Point q = hits[i + 1].second;
        if (p == q)
            continue;
        const Point delta = (q - p) * (0.999f - 1.0f) * 0.5f;
        chords.push_back(Edge { p - delta, q + delta });
    }
    return chords;
}

util::Result<std::vector<Edge>> generate_piers(const SPolygon &shape, std::uint64_t n,
                                               std::span<const Circle> poles)
{
    if (n == 0)
        return std::vector<Edge> {};

    const Rect square = shape.bbox().bounding_square();
    const float side = square.x_max - square.x_min;
    const float height = square.y_max - square.y_min;
    const Point c = primitives::area_centroid(shape);
    const Edge baseRay = Edge::checked({ c.x, c.y - 2.0f * height }, { c.x, c.y + 2.0f * height });

    std::vector<Edge> candidates;
    for (int a = 0; a < PierAngles; ++a) {
        const float angle = static_cast<float>(2 * a) * 0.017453292f;
        for (int i = 0; i < PierOffsets; ++i) {
            const float offset = square.x_min + static_cast<float>(i) * (side / PierOffsets);
            if (std::isnan(offset))
                util::fatal("pier offset is NaN");
            const Transformation t
                = Transformation::from_translation({ offset, 0.0f }).rotate(angle);
            Edge ray = baseRay;
            ray.transform(t);
            const std::vector<Edge> chords = clip(shape, ray);
            candidates.insert(candidates.end(), chords.begin(), chords.end());
        }
    }
    if (candidates.empty())
        return util::Error("no ray found");

    std::vector<Point> grid;
    for (int j = 0; j < PierGrid; ++j) {
        const float x = square.x_min + static_cast<float>(j) * (side / (PierGrid - 1));
        for (int k = 0; k < PierGrid; ++k) {
            const Point p { x, square.y_min + static_cast<float>(k) * (height / (PierGrid - 1)) };
            if (!shape.collides_with(p))
                continue;
            const bool outsidePoles
                = std::all_of(poles.begin(), poles.end(), [&](const Circle &pole) {
                      return pole.radius * pole.radius < p.sq_distance(pole.center);
                  });
            if (outsidePoles)
                grid.push_back(p);
        }
    }

    const float influence = 0.1f * side;
    const float w = shape.bbox().width();
    const float h = shape.bbox().height();
    const float distanceCap = std::sqrt(w * w * h * h);

    std::vector<float> dPoles(grid.size());
    for (std::size_t g = 0; g < grid.size(); ++g) {
        float d = distanceCap;
        for (const Circle &pole : poles) {
            const float sq = grid[g].sq_distance(pole.center);
            const float toPole
                = sq < pole.radius * pole.radius ? 0.0f : std::sqrt(sq) - pole.radius;
            d = std::fmin(d, toPole);
        }
        dPoles[g] = d;
    }

    std::vector<Edge> chosen;
    std::vector<float> dPiers(grid.size(), distanceCap);
    for (std::uint64_t pass = 0; pass < n; ++pass) {
        if (!chosen.empty()) {
            for (std::size_t g = 0; g < grid.size(); ++g)
                dPiers[g] = std::fmin(dPiers[g], chosen.back().distance_to(grid[g]));
        }
        std::size_t bestIndex = 0;
        float bestLoss = 0.0f;
        for (std::size_t r = 0; r < candidates.size(); ++r) {
            float loss = -0.0f;
            for (std::size_t g = 0; g < grid.size(); ++g) {
                const float d1 = std::fmin(dPiers[g], candidates[r].distance_to(grid[g]));
                const float e = d1 < influence ? std::fmin(d1, dPoles[g]) : dPoles[g];
                loss += e * e;
            }
            if (std::isnan(loss))
                util::fatal("pier loss is NaN");
            if (r == 0 || loss < bestLoss) {
                bestLoss = loss;
                bestIndex = r;
            }
        }
        chosen.push_back(candidates[bestIndex]);
    }
    return chosen;
}

} // namespace quorrin::geometry::fail_fast::piers
