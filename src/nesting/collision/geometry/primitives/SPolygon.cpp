#include "nesting/collision/geometry/primitives/SPolygon.h"

#include "nesting/collision/geometry/ConvexHull.h"
#include "nesting/collision/geometry/fail_fast/Pole.h"
#include "nesting/collision/util/FPA.h"
#include "nesting/collision/util/FatalError.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace quorrin::geometry::primitives {

using util::FPA;

namespace {

util::Result<Rect> boundingBoxOf(const std::vector<Point> &points)
{
    float xMin = FLT_MAX, yMin = FLT_MAX, xMax = -FLT_MAX, yMax = -FLT_MAX;
    for (Point p : points) {
        xMin = min_ignoring_nan(xMin, p.x);
        yMin = min_ignoring_nan(yMin, p.y);
        xMax = max_ignoring_nan(xMax, p.x);
        yMax = max_ignoring_nan(yMax, p.y);
    }
    return Rect::try_new(xMin, yMin, xMax, yMax);
}

} // namespace

float signed_area(const std::vector<Point> &points)
{
    const std::size_t n = points.size();
    if (n == 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i + 1 < n; ++i)
        sum += (points[i].x - points[i + 1].x) * (points[i].y + points[i + 1].y);
    sum += (points[n - 1].x - points[0].x) * (points[0].y + points[n - 1].y);
    return 0.5f * sum;
}

Point area_centroid(const SPolygon &shape)
{
    const auto &p = shape.points();
    const std::size_t n = p.size();
    float cx = 0.0f, cy = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const Point a = p[k];
        const Point b = p[k + 1 == n ? 0 : k + 1];
        const float cross = a.x * b.y - b.x * a.y;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    const float sixA = 6.0f * shape.area();
    return { cx / sixA, cy / sixA };
}

util::Result<SPolygon> SPolygon::make(std::vector<Point> points)
{
    if (points.size() < 3)
        return util::Error("Simple polygon must have at least 3 points: " + points_text(points));
    for (Point p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return util::Error("Simple polygon has non-finite coordinates: " + points_text(points));
    }
    if (has_duplicate_points(points))
        return util::Error("Simple polygon should not contain duplicate points: "
                           + points_text(points));
    float area = signed_area(points);
    if (area == 0.0f)
        return util::Error("Simple polygon has no area: " + points_text(points));
    // Rounding can leave a non-zero sum for points on one line; their box is then empty.
    auto box = boundingBoxOf(points);
    if (!box || !std::isfinite(area))
        return util::Error("Simple polygon has no area: " + points_text(points));
    if (area < 0.0f) {
        std::reverse(points.begin(), points.end());
        area = -area;
    }
    const float diameter = calculate_diameter(points);
    auto poi = calculate_poi(points, diameter);
    if (!poi)
        return poi.take_error();
    SPolygon polygon;
    polygon.m_points = std::move(points);
    polygon.m_bbox = box.value();
    polygon.m_area = area;
    polygon.m_diameter = diameter;
    polygon.m_poi = poi.value();
    return polygon;
}

util::Result<SPolygon> SPolygon::from_rect(const Rect &rect)
{
    return make({ { rect.x_min, rect.y_min },
                  { rect.x_max, rect.y_min },
                  { rect.x_max, rect.y_max },
                  { rect.x_min, rect.y_max } });
}

SPolygon SPolygon::provisional(std::vector<Point> points, Rect bbox, float area, float diameter)
{
    SPolygon polygon;
    polygon.m_points = std::move(points);
    polygon.m_bbox = bbox;
    polygon.m_area = area;
    polygon.m_diameter = diameter;
    polygon.m_poi = Circle { { FLT_MAX, FLT_MAX }, FLT_MAX };
    return polygon;
}

float SPolygon::calculate_diameter(std::vector<Point> points)
{
    const std::vector<Point> hull = convex_hull::convex_hull_from_points(std::move(points));
    if (hull.size() < 2)
        util::fatal("convex hull is empty");
    float best = 0.0f;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        for (std::size_t j = i + 1; j < hull.size(); ++j) {
            const float d = hull[i].sq_distance(hull[j]);
            if (std::isnan(d))
                util::fatal("squared distance is NaN");
            best = std::max(best, d);
        }
    }
    return std::sqrt(best);
}

util::Result<Circle> SPolygon::calculate_poi(const std::vector<Point> &points, float diameter)
{
    const SPolygon shape = provisional(points, generate_bounding_box(points),
                                       std::fabs(signed_area(points)), diameter);
    return fail_fast::pole::compute_pole(shape, {});
}

Rect SPolygon::generate_bounding_box(const std::vector<Point> &points)
{
    auto box = boundingBoxOf(points);
    if (!box)
        util::fatal(box.error().text());
    return box.value();
}

Edge SPolygon::edge(std::size_t i) const
{
    util::check_index(i, m_points.size());
    return edge_unchecked(i);
}

const fail_fast::SPSurrogate &SPolygon::surrogate() const
{
    if (!m_surrogate)
        util::fatal("surrogate not generated");
    return *m_surrogate;
}

std::optional<util::Error> SPolygon::generate_surrogate(const fail_fast::SPSurrogateConfig &config)
{
    if (m_surrogate && m_surrogate->config == config)
        return std::nullopt;
    auto surrogate = fail_fast::SPSurrogate::make(*this, config);
    if (!surrogate)
        return surrogate.take_error();
    m_surrogate = surrogate.take();
    return std::nullopt;
}

SPolygon &SPolygon::transform(const transformation::Transformation &t)
{
    for (Point &p : m_points)
        p.transform(t);
    m_poi.transform(t);
    if (m_surrogate)
        m_surrogate->transform(t);
    m_bbox = generate_bounding_box(m_points);
    return *this;
}

SPolygon &SPolygon::transform_from(const SPolygon &reference,
                                   const transformation::Transformation &t)
{
    const std::size_t n = std::min(m_points.size(), reference.m_points.size());
    for (std::size_t k = 0; k < n; ++k)
        m_points[k].transform_from(reference.m_points[k], t);
    m_poi.transform_from(reference.m_poi, t);
    if (m_surrogate) {
        if (!reference.m_surrogate)
            util::fatal("surrogate not generated");
        m_surrogate->transform_from(*reference.m_surrogate, t);
    }
    m_bbox = generate_bounding_box(m_points);
    return *this;
}

bool SPolygon::collides_with(Point p) const
{
    if (!m_bbox.collides_with(p))
        return false;
    const Edge ray { p, { m_bbox.x_max + (m_bbox.x_max - m_bbox.x_min), p.y } };
    const std::size_t n = m_points.size();
    // Edges wholly above or below the ray, by more than any FPA tolerance,
    // can match neither rule below.
    const float tolerance = 2e-6f * std::fabs(p.y) + 2.4e-7f;
    std::size_t crossings = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point s = m_points[i];
        const Point e = m_points[i + 1 == n ? 0 : i + 1];
        const float dyStart = s.y - p.y;
        const float dyEnd = e.y - p.y;
        if ((dyStart > tolerance && dyEnd > tolerance)
            || (dyStart < -tolerance && dyEnd < -tolerance))
            continue;
        if ((FPA::equal(s.y, p.y) && FPA::greater(s.x, p.x))
            || (FPA::equal(e.y, p.y) && FPA::greater(e.x, p.x))) {
            // Through or very near a vertex: count only edges that reach below the ray.
            if (FPA::less(s.y, p.y) || FPA::less(e.y, p.y))
                ++crossings;
        } else if (ray.collides_with(Edge { s, e })) {
            ++crossings;
        }
    }
    return crossings % 2 == 1;
}

float SPolygon::sq_distance_to(Point p) const
{
    if (collides_with(p))
        return 0.0f;
    float best = edge_unchecked(0).sq_distance_to(p);
    for (std::size_t i = 1; i < m_points.size(); ++i)
        best = std::min(best, edge_unchecked(i).sq_distance_to(p));
    if (std::isnan(best))
        util::fatal("distance to polygon is NaN");
    return best;
}

float SPolygon::distance_to(Point p) const { return std::sqrt(sq_distance_to(p)); }

std::pair<Side, float> SPolygon::sq_separation_distance(Point p) const
{
    float best = FLT_MAX;
    for (std::size_t i = 0; i < m_points.size(); ++i)
        best = min_ignoring_nan(best, edge_unchecked(i).sq_distance_to(p));
    return { collides_with(p) ? Side::Inside : Side::Outside, best };
}

std::pair<Side, float> SPolygon::separation_distance(Point p) const
{
    const auto [side, sq] = sq_separation_distance(p);
    return { side, std::sqrt(sq) };
}

} // namespace quorrin::geometry::primitives
