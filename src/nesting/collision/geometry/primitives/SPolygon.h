#pragma once

#include "nesting/collision/geometry/fail_fast/SPSurrogate.h"
#include "nesting/collision/geometry/primitives/Circle.h"
#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/util/Error.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace quorrin::geometry::primitives {

// The engine's shape: a simple polygon without holes, counter-clockwise,
// with its box, area, diameter and pole of inaccessibility computed once.
// Shared copies are never changed; an owner may rewrite its own copy with
// transform_from (no allocation) for every candidate position.
class SPolygon {
public:
    // Refuses fewer than 3 points, non-finite coordinates, duplicate points
    // and a zero area; a clockwise list is reversed.
    static util::Result<SPolygon> make(std::vector<Point> points);
    static util::Result<SPolygon> from_rect(const Rect &rect);

    static float calculate_diameter(std::vector<Point> points);
    static util::Result<Circle> calculate_poi(const std::vector<Point> &points, float diameter);
    // A degenerate box (empty list, all on one line) stops the run.
    static Rect generate_bounding_box(const std::vector<Point> &points);

    std::size_t n_vertices() const { return m_points.size(); }
    const std::vector<Point> &points() const { return m_points; }
    const Rect &bbox() const { return m_bbox; }
    float area() const { return m_area; }
    float diameter() const { return m_diameter; }
    const Circle &poi() const { return m_poi; }

    // Edge i runs from vertex i to vertex i + 1, the last one back to 0.
    Edge edge(std::size_t i) const;
    Edge edge_unchecked(std::size_t i) const
    {
        const std::size_t j = i + 1 == m_points.size() ? 0 : i + 1;
        return Edge { m_points[i], m_points[j] };
    }

    bool has_surrogate() const { return m_surrogate.has_value(); }
    // Stops the run with "surrogate not generated" when there is none.
    const fail_fast::SPSurrogate &surrogate() const;
    // Keeps an existing surrogate of an equal configuration; on error the
    // previous surrogate stays.
    std::optional<util::Error> generate_surrogate(const fail_fast::SPSurrogateConfig &config);

    SPolygon &transform(const transformation::Transformation &t);
    SPolygon &transform_from(const SPolygon &reference, const transformation::Transformation &t);

    // Ray casting with tolerant vertex handling; the right side of an
    // axis-aligned square counts as inside, its left and bottom as outside.
    bool collides_with(Point p) const;
    float sq_distance_to(Point p) const;
    float distance_to(Point p) const;
    std::pair<Side, float> sq_separation_distance(Point p) const;
    std::pair<Side, float> separation_distance(Point p) const;

    // A polygon put together from computed parts, for the pole search run
    // while a polygon is still being built.
    static SPolygon provisional(std::vector<Point> points, Rect bbox, float area, float diameter);

private:
    std::vector<Point> m_points;
    Rect m_bbox;
    float m_area = 0.0f;
    float m_diameter = 0.0f;
    Circle m_poi;
    std::optional<fail_fast::SPSurrogate> m_surrogate;
};

// The area centroid of the polygon's vertices, in single precision.
Point area_centroid(const SPolygon &shape);

// Shoelace sum in vertex order with the closing pair last.
float signed_area(const std::vector<Point> &points);

} // namespace quorrin::geometry::primitives
