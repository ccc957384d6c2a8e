#pragma once

// Boost.Geometry as an independent oracle for the polygon tests: our flat
// paths turned into Boost polygons, even-odd regions, areas and buffers.

#include "shapes/PathShape.h"

// Boost 1.74's rescaling policy trips GCC 12's flow analysis at -O3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include <QList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace GeometryOracle {

namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>; // clockwise outers, closed
using MultiPolygon = bg::model::multi_polygon<Polygon>;

// Outer ring first, then holes; each ring a list of corners.
using Rings = QList<QList<Point2>>;

// One compound path of closed line rings.
inline std::unique_ptr<PathShape> PathOfRings(const Rings &rings)
{
    auto path = std::make_unique<PathShape>();
    for (const QList<Point2> &ring : rings) {
        const int base = int(path->verts.size());
        const int n = int(ring.size());
        for (const Point2 &p : ring)
            path->verts.append(VERT(p));
        for (int i = 0; i < n; ++i)
            path->prims.append(PRIM(PRIM_LINE, base + i, base + (i + 1) % n));
    }
    return path;
}

// The same rings as a Boost polygon with holes.
inline Polygon PolygonOfRings(const Rings &rings)
{
    Polygon polygon;
    for (qsizetype r = 0; r < rings.size(); ++r) {
        if (r > 0)
            polygon.inners().emplace_back();
        auto &ring = r == 0 ? polygon.outer() : polygon.inners().back();
        for (const Point2 &p : rings[r])
            bg::append(ring, Point(p.x, p.y));
        bg::append(ring, Point(rings[r].first().x, rings[r].first().y));
    }
    bg::correct(polygon);
    return polygon;
}

inline QList<Point2> RectRing(float x0, float y0, float x1, float y1)
{
    return { Point2(x0, y0), Point2(x1, y0), Point2(x1, y1), Point2(x0, y1) };
}

// One closed ring of a flat path (vertex positions in primitive order, under
// the path's own transform), as a valid Boost polygon.
inline Polygon RingOf(const PathShape *path)
{
    Polygon polygon;
    for (const PRIM &prim : path->prims) {
        const Point2 p = path->XForm.Map(path->verts[prim.p0].Pos());
        bg::append(polygon.outer(), Point(p.x, p.y));
    }
    if (!polygon.outer().empty())
        bg::append(polygon.outer(), polygon.outer().front());
    bg::correct(polygon);
    return polygon;
}

// The region covered an odd number of times by the rings of the paths.
inline MultiPolygon EvenOddRegion(const QList<PathShape *> &paths)
{
    MultiPolygon region;
    for (const PathShape *path : paths) {
        if (path->prims.size() < 3)
            continue;
        MultiPolygon next;
        bg::sym_difference(region, RingOf(path), next);
        region = next;
    }
    return region;
}

// The region of the paths as outlines nested outer/hole by containment.
inline double EvenOddArea(const QList<PathShape *> &paths)
{
    return bg::area(EvenOddRegion(paths));
}

inline double Area(const MultiPolygon &region) { return bg::area(region); }

// The region grown (distance > 0) or shrunk with round joins.
inline MultiPolygon Buffer(const MultiPolygon &region, double distance, int pointsPerCircle = 720)
{
    MultiPolygon out;
    bg::strategy::buffer::distance_symmetric<double> by(distance);
    bg::strategy::buffer::join_round join(pointsPerCircle);
    bg::strategy::buffer::end_round end(pointsPerCircle);
    bg::strategy::buffer::point_circle circle(pointsPerCircle);
    bg::strategy::buffer::side_straight side;
    bg::buffer(region, out, by, side, join, end, circle);
    return out;
}

// Whether p lies inside the paths' rings by the even-odd crossing rule.
inline bool EvenOddContains(const QList<PathShape *> &paths, double x, double y)
{
    bool inside = false;
    for (const PathShape *path : paths) {
        for (const PRIM &prim : path->prims) {
            const Point2 a = path->XForm.Map(path->verts[prim.p0].Pos());
            const Point2 b = path->XForm.Map(path->verts[prim.p1].Pos());
            if ((a.y > y) != (b.y > y)) {
                const double t = (y - a.y) / (double(b.y) - a.y);
                if (x < a.x + t * (double(b.x) - a.x))
                    inside = !inside;
            }
        }
    }
    return inside;
}

// Points of a grid over the expected region's box (grown by margin) where
// our paths and the expected region disagree; points nearer than
// boundaryMargin to the expected boundary are skipped. Our output may touch
// itself at vertices, which Boost rejects as a ring, so the check samples.
inline int MismatchedSamples(const QList<PathShape *> &paths, const MultiPolygon &expected,
                             double boundaryMargin, int steps = 60, double margin = 3.0)
{
    bg::model::box<Point> box;
    bg::envelope(expected, box);
    const double x0 = box.min_corner().x() - margin;
    const double y0 = box.min_corner().y() - margin;
    const double dx = (box.max_corner().x() + margin - x0) / steps;
    const double dy = (box.max_corner().y() + margin - y0) / steps;
    int mismatches = 0;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const Point p(x0 + i * dx + 0.01 * dx, y0 + j * dy + 0.013 * dy);
            const bool expectedInside = bg::within(p, expected);
            if (bg::distance(p, expected) == 0.0) {
                // Inside or on: measure the distance to the boundary instead.
                double nearest = 1e300;
                for (const Polygon &polygon : expected) {
                    nearest = std::min(nearest, bg::distance(p, polygon.outer()));
                    for (const auto &inner : polygon.inners())
                        nearest = std::min(nearest, bg::distance(p, inner));
                }
                if (nearest < boundaryMargin)
                    continue;
            } else if (bg::distance(p, expected) < boundaryMargin) {
                continue;
            }
            if (EvenOddContains(paths, p.x(), p.y()) != expectedInside)
                ++mismatches;
        }
    }
    return mismatches;
}

inline MultiPolygon Union(const MultiPolygon &a, const MultiPolygon &b)
{
    MultiPolygon out;
    bg::union_(a, b, out);
    return out;
}
inline MultiPolygon Intersection(const MultiPolygon &a, const MultiPolygon &b)
{
    MultiPolygon out;
    bg::intersection(a, b, out);
    return out;
}
inline MultiPolygon Difference(const MultiPolygon &a, const MultiPolygon &b)
{
    MultiPolygon out;
    bg::difference(a, b, out);
    return out;
}
inline MultiPolygon SymDifference(const MultiPolygon &a, const MultiPolygon &b)
{
    MultiPolygon out;
    bg::sym_difference(a, b, out);
    return out;
}

} // namespace GeometryOracle

// Closed test polygons of line primitives, owned by the caller.
namespace PolygonKit {

inline PathShape *Polygon(const QList<Point2> &points)
{
    auto *path = new PathShape;
    const int n = int(points.size());
    for (int i = 0; i < n; ++i) {
        path->verts.append(VERT(points[i]));
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % n));
    }
    return path;
}

// Counter-clockwise unless clockwise is set.
inline PathShape *Rect(float x, float y, float w, float h, bool clockwise = false)
{
    QList<Point2> points { Point2(x, y), Point2(x + w, y), Point2(x + w, y + h), Point2(x, y + h) };
    if (clockwise)
        std::reverse(points.begin(), points.end());
    return Polygon(points);
}

inline PathShape *Regular(float cx, float cy, float radius, int sides, float phase = 0.0f)
{
    QList<Point2> points;
    for (int i = 0; i < sides; ++i) {
        const double a = phase + 2.0 * M_PI * i / sides;
        points.append(Point2(float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a))));
    }
    return Polygon(points);
}

// A concave star with the given tips.
inline PathShape *Star(float cx, float cy, float outer, float inner, int tips)
{
    QList<Point2> points;
    for (int i = 0; i < 2 * tips; ++i) {
        const double a = M_PI * i / tips;
        const double r = i % 2 == 0 ? outer : inner;
        points.append(Point2(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
    }
    return Polygon(points);
}

} // namespace PolygonKit
