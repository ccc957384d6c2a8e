#pragma once

// Outlines for the medial-axis tests, and a brute-force distance to their
// boundary that the radii are checked against.

#include "geometry/MedialAxis.h"

#include "shapes/PathShape.h"

#include "core/LineGeometry.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace medialtest {

inline std::unique_ptr<PathShape> Polygon(const QList<DPoint2> &corners)
{
    auto path = std::make_unique<PathShape>();
    for (const DPoint2 &p : corners)
        path->verts.append(VERT(float(p.x), float(p.y)));
    const int n = int(corners.size());
    for (int i = 0; i < n; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % n));
    return path;
}

inline std::unique_ptr<PathShape> Rectangle(double x, double y, double w, double h)
{
    return Polygon({ DPoint2(x, y), DPoint2(x + w, y), DPoint2(x + w, y + h), DPoint2(x, y + h) });
}

// A circle of four cubic Béziers, counter-clockwise.
inline std::unique_ptr<PathShape> Circle(double cx, double cy, double r)
{
    constexpr double k = 0.5522847498;
    auto path = std::make_unique<PathShape>();
    const DPoint2 dirs[4] = { DPoint2(1, 0), DPoint2(0, 1), DPoint2(-1, 0), DPoint2(0, -1) };
    for (int i = 0; i < 4; ++i) {
        const DPoint2 p = DPoint2(cx, cy) + dirs[i] * r;
        const DPoint2 tangent = dirs[(i + 1) % 4] * (k * r);
        VERT v(float(p.x), float(p.y));
        v.SetOut(Point2(float(p.x + tangent.x), float(p.y + tangent.y)));
        v.SetIn(Point2(float(p.x - tangent.x), float(p.y - tangent.y)));
        path->verts.append(v);
    }
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % 4));
    return path;
}

// An L: a 10 x 10 square less its upper-right 6 x 6 quarter (one reflex corner at (4, 4)).
inline std::unique_ptr<PathShape> LShape()
{
    return Polygon({ DPoint2(0, 0), DPoint2(10, 0), DPoint2(10, 4), DPoint2(4, 4), DPoint2(4, 10),
                     DPoint2(0, 10) });
}

// Two 10 x 10 rooms joined by a corridor 2 wide and 4 long.
inline std::unique_ptr<PathShape> Dumbbell()
{
    return Polygon({ DPoint2(0, 0), DPoint2(10, 0), DPoint2(10, 4), DPoint2(14, 4), DPoint2(14, 0),
                     DPoint2(24, 0), DPoint2(24, 10), DPoint2(14, 10), DPoint2(14, 6),
                     DPoint2(10, 6), DPoint2(10, 10), DPoint2(0, 10) });
}

// The distance from p to the nearest site of the axis (the flattened boundary).
inline double BoundaryDistance(const MedialAxis &axis, const DPoint2 &p)
{
    double best = std::numeric_limits<double>::max();
    for (const SiteSegment &s : axis.sites)
        best = std::min(best, DistanceFromSegment(p, s.a, s.b));
    return best;
}

} // namespace medialtest
