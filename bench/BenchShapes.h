#pragma once

// Outlines the benchmarks cut, nest and measure.

#include "core/Point2.h"
#include "shapes/PathShape.h"

#include <QList>

// A closed polygon of lines through the points; the caller owns it.
inline PathShape *BenchPolygon(const QList<Point2> &points)
{
    auto *path = new PathShape;
    for (const Point2 &p : points)
        path->verts.append(VERT(p.x, p.y));
    const int n = int(points.size());
    for (int i = 0; i < n; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % n));
    return path;
}

// An axis-aligned rectangle from its lower left corner; the caller owns it.
inline PathShape *BenchRect(float x, float y, float w, float h)
{
    return BenchPolygon({ Point2(x, y), Point2(x + w, y), Point2(x + w, y + h), Point2(x, y + h) });
}
