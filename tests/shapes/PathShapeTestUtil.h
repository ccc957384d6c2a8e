#pragma once

// Builders and checks shared by the path shape tests.

#include "shapes/PathShape.h"

#include "core/GeometryTolerances.h"

#include <QList>

#include <algorithm>

#include <cmath>
#include <memory>

namespace PathTestUtil {

// Lines through the points; closed back onto the first vertex by index.
inline std::unique_ptr<PathShape> Polyline(const QList<Point2> &points, bool closed)
{
    auto path = std::make_unique<PathShape>();
    for (const Point2 &p : points)
        path->verts.append(VERT(p));
    const int n = int(points.size());
    for (int i = 0; i + 1 < n; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, i + 1));
    if (closed)
        path->prims.append(PRIM(PRIM_LINE, n - 1, 0));
    return path;
}

inline std::unique_ptr<PathShape> Square(float x, float y, float side, bool counterClockwise = true)
{
    QList<Point2> points { Point2(x, y), Point2(x + side, y), Point2(x + side, y + side),
                           Point2(x, y + side) };
    if (!counterClockwise)
        std::reverse(points.begin(), points.end());
    return Polyline(points, true);
}

// Appends a Bézier arc of the circle from angle a0 to a1 (at most a quarter
// turn) as vertices start and end with the control points filled in.
inline void AppendArc(PathShape &path, const Point2 &centre, float radius, double a0, double a1,
                      int startVertex, int endVertex)
{
    const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4.0);
    const Point2 p0 = centre + Point2(float(radius * std::cos(a0)), float(radius * std::sin(a0)));
    const Point2 p3 = centre + Point2(float(radius * std::cos(a1)), float(radius * std::sin(a1)));
    const Point2 c0
        = p0 + Point2(float(-k * radius * std::sin(a0)), float(k * radius * std::cos(a0)));
    const Point2 c1
        = p3 - Point2(float(-k * radius * std::sin(a1)), float(k * radius * std::cos(a1)));
    path.verts[startVertex].SetOut(c0);
    path.verts[endVertex].SetIn(c1);
    path.prims.append(PRIM(PRIM_BEZIER, startVertex, endVertex));
}

// A closed circle of `arcCount` Bézier arcs, counter-clockwise from angle 0.
inline std::unique_ptr<PathShape> Circle(const Point2 &centre, float radius, int arcCount = 4)
{
    auto path = std::make_unique<PathShape>();
    for (int i = 0; i < arcCount; ++i) {
        const double a = 2.0 * PI * i / arcCount;
        path->verts.append(
            VERT(centre + Point2(float(radius * std::cos(a)), float(radius * std::sin(a)))));
    }
    for (int i = 0; i < arcCount; ++i)
        AppendArc(*path, centre, radius, 2.0 * PI * i / arcCount, 2.0 * PI * (i + 1) / arcCount, i,
                  (i + 1) % arcCount);
    return path;
}

// A regular polygon of lines centred on centre, first corner at angle 0.
inline std::unique_ptr<PathShape> RegularPolygon(const Point2 &centre, float radius, int sides)
{
    QList<Point2> points;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * PI * i / sides;
        points.append(centre + Point2(float(radius * std::cos(a)), float(radius * std::sin(a))));
    }
    return Polyline(points, true);
}

// A single Bézier primitive from p0 to p3.
inline std::unique_ptr<PathShape> Curve(const Point2 &p0, const Point2 &p1, const Point2 &p2,
                                        const Point2 &p3)
{
    auto path = std::make_unique<PathShape>();
    path->verts.append(VERT(p0, p1, Point2(1.0f, 0.0f)));
    path->verts.append(VERT(p3, Point2(1.0f, 0.0f), p2));
    path->prims.append(PRIM(PRIM_BEZIER, 0, 1));
    return path;
}

} // namespace PathTestUtil
