#pragma once

// Readers of pocket toolpaths for the clearing tests: cutting segments, and
// distances and containment against the drawn paths.

#include "ToolpathTestKit.h"

#include <algorithm>
#include <cmath>

namespace PocketTestKit {

// A cutting move of a toolpath: from a to b at feed.
struct CutSegment {
    Point2 a;
    Point2 b;
    float z;
};

inline QList<CutSegment> CuttingSegments(const OP_INFO &record)
{
    QList<CutSegment> segments;
    for (Shape *shape : record.paths) {
        auto *path = static_cast<PathShape *>(shape);
        for (const PRIM &prim : path->prims) {
            const VERT &v0 = path->verts.at(prim.p0);
            const VERT &v1 = path->verts.at(prim.p1);
            if (Toolpath::Feed(v1) > 0.0f && Toolpath::Z(v0) == Toolpath::Z(v1)
                && Toolpath::HasXY(v0))
                segments.append({ v0.Pos(), v1.Pos(), Toolpath::Z(v1) });
        }
    }
    return segments;
}

inline double SegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const double ex = double(b.x) - a.x;
    const double ey = double(b.y) - a.y;
    const double lengthSq = ex * ex + ey * ey;
    double t
        = lengthSq > 0.0 ? ((double(p.x) - a.x) * ex + (double(p.y) - a.y) * ey) / lengthSq : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = a.x + t * ex - p.x;
    const double dy = a.y + t * ey - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Distance from p to the nearest primitive (as a chord) of the paths.
inline double BoundaryDistance(const Point2 &p, const QList<PathShape *> &paths)
{
    double best = 1e30;
    for (PathShape *path : paths) {
        for (const PRIM &prim : path->prims)
            best = std::min(
                best,
                SegmentDistance(p, path->verts.at(prim.p0).Pos(), path->verts.at(prim.p1).Pos()));
    }
    return best;
}

// Inside by the even-odd rule over all the paths.
inline bool InsideAll(const Point2 &p, const QList<PathShape *> &paths)
{
    int inside = 0;
    for (PathShape *path : paths)
        inside += path->Contains_simple(p) ? 1 : 0;
    return inside % 2 == 1;
}

} // namespace PocketTestKit
