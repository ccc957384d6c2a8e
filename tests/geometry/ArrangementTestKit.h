#pragma once

// Builders for the arrangement tests: circles of four cubics, closed
// polygons and single segments as input curves, and a few measures.

#include "geometry/PlanarArrangement.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace ArrangementTestKit {

using Curve = PlanarArrangement::Curve;
using Cubic = PlanarArrangement::Cubic;

inline Curve Segment(DPoint2 a, DPoint2 b, int owner, int contour, bool closed = false)
{
    Curve c;
    c.points = { a, a, b, b }; // Build puts the controls at the thirds
    c.isLine = true;
    c.owner = owner;
    c.contour = contour;
    c.closed = closed;
    return c;
}

inline Curve Bezier(const Cubic &points, int owner, int contour, bool closed = false)
{
    Curve c;
    c.points = points;
    c.owner = owner;
    c.contour = contour;
    c.closed = closed;
    return c;
}

// Counter-clockwise from angle 0, four quarter arcs.
inline QList<Curve> Circle(double cx, double cy, double r, int owner, int contour)
{
    constexpr double k = 0.5522847498307936;
    QList<Curve> curves;
    for (int q = 0; q < 4; ++q) {
        const double a0 = q * M_PI / 2.0;
        const double a1 = (q + 1) * M_PI / 2.0;
        const DPoint2 p0(cx + r * std::cos(a0), cy + r * std::sin(a0));
        const DPoint2 p3(cx + r * std::cos(a1), cy + r * std::sin(a1));
        const DPoint2 t0(-std::sin(a0), std::cos(a0));
        const DPoint2 t1(-std::sin(a1), std::cos(a1));
        curves.append(
            Bezier({ p0, p0 + t0 * (k * r), p3 - t1 * (k * r), p3 }, owner, contour, true));
    }
    return curves;
}

// A closed polygon of segments through the corners in order.
inline QList<Curve> Polygon(const QList<DPoint2> &corners, int owner, int contour)
{
    QList<Curve> curves;
    for (qsizetype i = 0; i < corners.size(); ++i)
        curves.append(Segment(corners[i], corners[(i + 1) % corners.size()], owner, contour, true));
    return curves;
}

inline QList<Curve> Rectangle(double x0, double y0, double x1, double y1, int owner, int contour)
{
    return Polygon({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, owner, contour);
}

inline PlanarArrangement Built(const QList<Curve> &curves)
{
    PlanarArrangement arrangement;
    arrangement.Build(curves);
    return arrangement;
}

// The edge joining the two points (either way), -1 when none does.
inline int EdgeBetween(const PlanarArrangement &arrangement, DPoint2 a, DPoint2 b)
{
    for (qsizetype e = 0; e < arrangement.edges.size(); ++e) {
        const auto &edge = arrangement.edges[e];
        const DPoint2 &p = edge.points[0];
        const DPoint2 &q = edge.points[3];
        if ((PlanarArrangement::SamePoint(p, a) && PlanarArrangement::SamePoint(q, b))
            || (PlanarArrangement::SamePoint(p, b) && PlanarArrangement::SamePoint(q, a)))
            return int(e);
    }
    return -1;
}

// The face's area with its holes taken out.
inline double NetArea(const PlanarArrangement &arrangement, int face)
{
    double area = 0.0;
    for (const int l : arrangement.faces[face].loops)
        area += arrangement.loops[l].area;
    return area;
}

inline double NetArea(const PlanarArrangement &arrangement, const QSet<int> &faces)
{
    double area = 0.0;
    for (const int f : faces)
        area += NetArea(arrangement, f);
    return area;
}

inline int LiveOwnerCount(const PlanarArrangement &arrangement)
{
    return int(std::count_if(arrangement.owners.cbegin(), arrangement.owners.cend(),
                             [](const PlanarArrangement::Owner &o) { return o.alive; }));
}

// The face of smallest area whose path holds the point, whatever its region.
inline int FaceContaining(const PlanarArrangement &arrangement, double x, double y)
{
    int best = -1;
    for (qsizetype f = 0; f < arrangement.faces.size(); ++f) {
        if (!arrangement.faces[f].path.contains(QPointF(x, y)))
            continue;
        if (best == -1 || arrangement.faces[f].area < arrangement.faces[best].area)
            best = int(f);
    }
    return best;
}

} // namespace ArrangementTestKit
