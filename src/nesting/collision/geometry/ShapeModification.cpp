#include "nesting/collision/geometry/ShapeModification.h"

#include "nesting/collision/geometry/PolygonBuffer.h"
#include "nesting/collision/io/ImportSimplePolygon.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quorrin::geometry::shape_modification {

using primitives::Edge;
using primitives::Point;
using primitives::SPolygon;

namespace {

constexpr const char *LogTarget = "quorrin::geometry::shape_modification";

enum class CornerKind { Concave, Collinear, Convex };

CornerKind cornerKind(const std::vector<Point> &v, const Corner &c)
{
    const Point p0 = v[c.previous], p1 = v[c.current], p2 = v[c.next];
    const float cross = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    if (std::isnan(cross))
        util::fatal("cross product is NaN");
    if (cross < 0.0f)
        return CornerKind::Concave;
    if (cross == 0.0f)
        return CornerKind::Collinear;
    return CornerKind::Convex;
}

float triangleArea(Point a, Point b, Point c)
{
    return std::fabs(0.5f
                     * (a.x * b.y + b.x * c.y + c.x * a.y - a.x * c.y - b.x * a.y - c.x * b.y));
}

float ringArea(const std::vector<Point> &v)
{
    const std::size_t n = v.size();
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const Point a = v[k];
        const Point b = v[(k + 1) % n];
        sum += (a.x - b.x) * (a.y + b.y);
    }
    return 0.5f * sum;
}

enum class CandidateKind { Concave, Collinear, ConvexConvex };

struct SimplifyCandidate {
    CandidateKind kind;
    Corner first;
    Corner second; // ConvexConvex only
};

std::optional<Point> replacementVertex(const std::vector<Point> &v, const Corner &c1,
                                       const Corner &c2)
{
    if (c1.next != c2.current || c1.current != c2.previous)
        util::fatal("non-consecutive corners " + c1.text() + "," + c2.text());
    const Point a = v[c1.previous], b = v[c1.current], c = v[c2.current], d = v[c2.next];
    const float den = (b.x - a.x) * (c.y - d.y) - (b.y - a.y) * (c.x - d.x);
    if (den == 0.0f)
        return std::nullopt;
    const float t = ((b.x - c.x) * (c.y - d.y) - (b.y - c.y) * (c.x - d.x)) / den;
    const float u = ((b.x - c.x) * (b.y - a.y) - (b.y - c.y) * (b.x - a.x)) / den;
    if (!(t < 0.0f && u < 0.0f))
        return std::nullopt;
    return b + (a - b) * t;
}

bool touchesAny(const Edge &edge, std::initializer_list<Point> points)
{
    for (Point p : points) {
        if (edge.start == p || edge.end == p)
            return true;
    }
    return false;
}

// Whether a new edge crosses any polygon edge not touching the excluded vertices.
bool newEdgeCrosses(const std::vector<Point> &v, const Edge &newEdge,
                    std::initializer_list<Point> excluded)
{
    const std::size_t n = v.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Edge edge { v[k], v[(k + 1) % n] };
        if (touchesAny(edge, excluded))
            continue;
        if (edge.collides_with(newEdge))
            return true;
    }
    return false;
}

bool candidateValid(const std::vector<Point> &v, const SimplifyCandidate &candidate,
                    const std::optional<Point> &x)
{
    switch (candidate.kind) {
    case CandidateKind::Collinear:
        return true;
    case CandidateKind::Concave: {
        const Corner &c = candidate.first;
        return !newEdgeCrosses(v, Edge { v[c.previous], v[c.next] },
                               { v[c.previous], v[c.current], v[c.next] });
    }
    case CandidateKind::ConvexConvex: {
        if (!x)
            return false;
        const Corner &c1 = candidate.first;
        const Corner &c2 = candidate.second;
        const std::initializer_list<Point> excluded { v[c1.current], v[c1.previous], v[c2.current],
                                                      v[c2.next] };
        return !newEdgeCrosses(v, Edge { v[c1.previous], *x }, excluded)
            && !newEdgeCrosses(v, Edge { *x, v[c2.next] }, excluded);
    }
    }
    return false;
}

// The polygon constructor's refusals, checked without building a polygon:
// duplicates, non-finite values, no area or an empty box.
bool constructorWouldAccept(const std::vector<Point> &v)
{
    if (v.size() < 3 || primitives::has_duplicate_points(v))
        return false;
    float xMin = v[0].x, xMax = v[0].x, yMin = v[0].y, yMax = v[0].y;
    for (Point p : v) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    const float area = ringArea(v);
    return area != 0.0f && std::isfinite(area) && xMax > xMin && yMax > yMin;
}

} // namespace

std::string ShapeModifyConfig::debug() const
{
    auto opt = [](const std::optional<float> &v) {
        return v ? "Some(" + util::float_text_point(*v) + ")" : std::string("None");
    };
    std::string cutoff = "None";
    if (narrow_concavity_cutoff)
        cutoff = "Some((" + util::float_text_point(narrow_concavity_cutoff->first) + ", "
            + util::float_text_point(narrow_concavity_cutoff->second) + "))";
    return "ShapeModifyConfig { simplify_tolerance: " + opt(simplify_tolerance)
        + ", offset: " + opt(offset) + ", narrow_concavity_cutoff: " + cutoff + " }";
}

std::string Corner::text() const
{
    return "Corner(" + std::to_string(previous) + ", " + std::to_string(current) + ", "
        + std::to_string(next) + ")";
}

util::Result<SPolygon> offset_shape(const SPolygon &shape, ShapeModifyMode mode, float offset)
{
    std::vector<std::pair<double, double>> ring;
    for (Point p : shape.points())
        ring.emplace_back(p.x, p.y);
    if (!ring.empty() && ring.back() != ring.front())
        ring.push_back(ring.front());
    const double distance = mode == ShapeModifyMode::Inflate ? double(offset) : -double(offset);

    std::vector<BufferedPolygon> pieces = buffer_polygon(ring, distance);
    if (pieces.empty())
        return util::Error("Offset resulted in an empty polygon");
    std::size_t chosen = 0;
    if (pieces.size() > 1) {
        // The facility's order is no contract: the largest piece is the shape that matters.
        util::log::warning(LogTarget,
                           "Offset resulted in multiple polygons, taking the largest one.");
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            if (pieces[i].area > pieces[chosen].area)
                chosen = i;
        }
    }
    std::vector<Point> outer;
    outer.reserve(pieces[chosen].outer.size());
    for (const auto &[x, y] : pieces[chosen].outer)
        outer.push_back({ static_cast<float>(x), static_cast<float>(y) });
    return io::import::import_simple_polygon(std::move(outer));
}

SPolygon simplify_shape(const SPolygon &shape, ShapeModifyMode mode, float max_area_delta)
{
    const float area0 = shape.area();
    const std::size_t n0 = shape.n_vertices();
    std::vector<Point> v = shape.points();

    for (std::size_t pass = 0; pass < n0; ++pass) {
        const std::size_t n = v.size();
        if (n < 4)
            break;
        std::vector<Corner> corners;
        corners.reserve(n);
        for (std::size_t k = 0; k < n; ++k)
            corners.push_back({ (k + n - 1) % n, k, (k + 1) % n });
        if (mode == ShapeModifyMode::Deflate) {
            std::reverse(corners.begin(), corners.end());
            for (Corner &c : corners)
                std::swap(c.previous, c.next);
        }
        if (corners.empty())
            util::fatal("corners is empty");

        std::vector<CornerKind> kinds;
        kinds.reserve(n);
        for (const Corner &c : corners)
            kinds.push_back(cornerKind(v, c));

        std::vector<SimplifyCandidate> candidates;
        Corner previous = corners.back();
        CornerKind previousKind = kinds.back();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Corner &c = corners[i];
            switch (kinds[i]) {
            case CornerKind::Concave:
                candidates.push_back({ CandidateKind::Concave, c, c });
                break;
            case CornerKind::Collinear:
                candidates.push_back({ CandidateKind::Collinear, c, c });
                break;
            case CornerKind::Convex:
                if (previousKind == CornerKind::Convex)
                    candidates.push_back({ CandidateKind::ConvexConvex, previous, c });
                break;
            }
            previous = c;
            previousKind = kinds[i];
        }

        struct Keyed {
            float key;
            std::size_t position;
            std::optional<Point> replacement;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(candidates.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const SimplifyCandidate &c = candidates[i];
            switch (c.kind) {
            case CandidateKind::Concave:
                keyed.push_back(
                    { triangleArea(v[c.first.previous], v[c.first.current], v[c.first.next]),
                      i,
                      {} });
                break;
            case CandidateKind::Collinear:
                keyed.push_back({ 0.0f, i, {} });
                break;
            case CandidateKind::ConvexConvex: {
                const auto x = replacementVertex(v, c.first, c.second);
                const float key = x ? triangleArea(v[c.first.current], *x, v[c.second.current])
                                    : std::numeric_limits<float>::infinity();
                keyed.push_back({ key, i, x });
                break;
            }
            }
        }
        // Total order on the keys (NaN last), ties by generation order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            if (std::isnan(a.key))
                return false;
            if (std::isnan(b.key))
                return true;
            return a.key < b.key;
        });

        const Keyed *best = nullptr;
        for (const Keyed &k : keyed) {
            if (candidateValid(v, candidates[k.position], k.replacement)) {
                best = &k;
                break;
            }
        }
        if (!best)
            break;

        const SimplifyCandidate &chosen = candidates[best->position];
        std::vector<Point> next = v;
        if (chosen.kind == CandidateKind::ConvexConvex) {
            if (!best->replacement)
                util::fatal("invalid candidate cannot be executed");
            const std::size_t c1 = chosen.first.current;
            const std::size_t c2 = chosen.second.current;
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(c1));
            const std::size_t index = c1 < c2 ? c2 - 1 : c2;
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
            next.insert(next.begin() + static_cast<std::ptrdiff_t>(index), *best->replacement);
        } else {
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(chosen.first.current));
        }
        const float area = ringArea(next);
        if (!(std::fabs(area - area0) / area0 <= max_area_delta))
            break;
        // A step the polygon constructor would refuse ends the simplification.
        if (!constructorWouldAccept(next))
            break;
        v = std::move(next);
    }

    auto built = SPolygon::make(v);
    SPolygon result = built ? built.take() : SPolygon::make(shape.points()).take();
    if (result.n_vertices() < n0) {
        const float change = (result.area() - shape.area()) / shape.area() * 100.0f;
        util::log::info(LogTarget,
                        "[PS] simplified from " + std::to_string(n0) + " to "
                            + std::to_string(result.n_vertices()) + " edges with "
                            + util::float_text_3(change) + "% area difference");
    } else {
        util::log::info(LogTarget,
                        "[PS] no simplification possible within area change constraints");
    }
    return result;
}

SPolygon close_narrow_concavities(const SPolygon &shape, ShapeModifyMode mode,
                                  float max_distance_fraction, float max_area_fraction)
{
    SPolygon p = shape;
    const std::size_t n0 = shape.n_vertices();
    std::size_t closed = 0;
    const float shrink = (0.9999f - 1.0f) * 0.5f;

    for (std::size_t pass = 0; pass < n0; ++pass) {
        const std::vector<Point> &v = p.points();
        const std::size_t n = v.size();
        const float maxLength = p.diameter() * max_distance_fraction;
        const float maxArea = p.area() * max_area_fraction;
        std::optional<std::pair<std::size_t, std::size_t>> choice;
        std::size_t choiceSpan = 0;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                if (j == i || j == (i + 1) % n || i == (j + 1) % n)
                    continue;
                if (v[i] == v[j])
                    util::fatal("invalid edge in string candidate");
                const Point delta = (v[j] - v[i]) * shrink;
                const Point s = v[i] - delta;
                const Point e = v[j] + delta;
                if (s.distance(e) > maxLength)
                    continue;
                if (mode == ShapeModifyMode::Inflate) {
                    if (p.collides_with(s) || p.collides_with(e))
                        continue;
                } else if (!(p.collides_with(s) && p.collides_with(e))) {
                    continue;
                }
                const Edge string { s, e };
                bool crosses = false;
                for (std::size_t k = 1; k <= n && !crosses; ++k)
                    crosses = Edge { v[k - 1], v[k % n] }.collides_with(string);
                if (crosses)
                    continue;
                std::vector<Point> chain;
                for (std::size_t k = i; k != j; k = (k + 1) % n)
                    chain.push_back(v[k]);
                const float a = ringArea(chain);
                if (!(a < 0.0f && std::fabs(a) <= maxArea))
                    continue;
                const std::size_t span = j > i ? j - i : n + j - i;
                if (!choice || span > choiceSpan) {
                    choice = std::make_pair(i, j);
                    choiceSpan = span;
                }
            }
        }
        if (!choice)
            break;
        const auto [i, j] = *choice;
        std::vector<Point> kept;
        kept.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            const bool between = i < j ? (k > i && k < j) : (k > i || k < j);
            if (!between)
                kept.push_back(v[k]);
        }
        auto rebuilt = SPolygon::make(std::move(kept));
        // A closing the polygon constructor refuses is not taken, and closing stops.
        if (!rebuilt)
            break;
        p = rebuilt.take();
        ++closed;
    }

    if (closed > 0) {
        util::log::info(
            LogTarget,
            "[PS] [EXPERIMENTAL] closed " + std::to_string(closed) + " concavities closer than "
                + util::float_text_3(max_distance_fraction * 100.0f)
                + "% of diameter and less than " + util::float_text_3(max_area_fraction * 100.0f)
                + "% of area, reducing vertices from " + std::to_string(n0) + " to "
                + std::to_string(p.n_vertices()));
    }
    return p;
}

bool shape_modification_valid(const SPolygon &original, const SPolygon &modified,
                              ShapeModifyMode mode)
{
    if (original.n_vertices() == 0)
        return true;
    const float epsilon = modified.diameter() * 1e-6f;
    const auto &q = modified.points();
    const std::size_t m = q.size();
    for (Point p : original.points()) {
        if (std::find(q.begin(), q.end(), p) != q.end())
            continue;
        bool onBoundary = false;
        for (std::size_t k = 0; k < m && !onBoundary; ++k)
            onBoundary = Edge { q[k], q[(k + 1) % m] }.distance_to(p) < epsilon;
        const bool inside = modified.collides_with(p);
        const bool passes
            = mode == ShapeModifyMode::Inflate ? (onBoundary || inside) : (onBoundary || !inside);
        if (!passes) {
            util::log::error(LogTarget,
                             "[PS] point " + p.text()
                                 + " from original shape is incorrect in simplified shape "
                                   "(original vertices: "
                                 + primitives::points_text(original.points())
                                 + ", simplified vertices: " + primitives::points_text(q) + ")");
            return false;
        }
    }
    return true;
}

} // namespace quorrin::geometry::shape_modification
