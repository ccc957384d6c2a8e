#include "SpatialQuery.h"

#include "core/Logging.h"
#include "geometry/SpatialPrimQuery.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// A shape whose cell range spans more than this product of index
// differences is kept as a floater.
constexpr int SpatialQueryMaxCellSpan = 256;
// Remove widens the bounds' cell range by this share of a cell, so a shape
// on a cell border is taken out of both neighbours.
constexpr double SpatialQueryRemoveSlackCells = 0.02;

} // namespace

void SpatialQuery::Release()
{
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    columns = 0;
    rows = 0;
    bucketSize = Point2(1.0f, 1.0f);
    origin = Point2();
    floaters.clear();
}

void SpatialQuery::SetShapes(const QList<PathShape *> &paths, Type gridType)
{
    QList<Shape *> shapes;
    shapes.reserve(paths.size());
    for (PathShape *path : paths)
        shapes.append(path);
    const bool log = logBuild;
    logBuild = false;
    SetShapes(shapes, gridType);
    logBuild = log;
}

void SpatialQuery::SetShapes(const QList<Shape *> &shapes, Type gridType)
{
    Release();
    type = gridType;
    Rect2 bounds;
    bool first = true;
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        if (first)
            bounds = *shape->GetBounds();
        else
            bounds.Include(*shape->GetBounds());
        first = false;
    }
    if (first)
        return;
    bucketSize = Point2((bounds.w + 1.0f) / float(GridSize), (bounds.h + 1.0f) / float(GridSize));
    origin = bounds.GetMin();
    columns = GridSize;
    rows = GridSize;
    m_buckets.assign(size_t(GridSize) * GridSize, QSet<Shape *>());
    for (Shape *shape : shapes)
        Add(shape, gridType);
    if (logBuild && DoLogging)
        qDebug().noquote() << floaters.size() << " floaters";
}

int SpatialQuery::ColumnOf(double x) const
{
    return std::clamp(SpatialCellIndex((x - origin.x) / bucketSize.x), 0, GridSize - 1);
}

int SpatialQuery::RowOf(double y) const
{
    return std::clamp(SpatialCellIndex((y - origin.y) / bucketSize.y), 0, GridSize - 1);
}

void SpatialQuery::Add(Shape *shape, Type addType)
{
    if (!shape || m_buckets.empty())
        return;
    PathShape *path = shape->GetPath();
    if (!path || path->prims.isEmpty())
        return;
    const Matrix2 world = GetShapeWorldTransform(shape);
    const auto fileVertex = [&](int vertex) {
        if (vertex < 0 || vertex >= path->verts.size())
            return;
        const Point2 p = world.Map(path->verts[vertex].Pos());
        Cell(ColumnOf(p.x), RowOf(p.y)).insert(shape);
    };
    switch (addType) {
    case Bounds: {
        const Rect2 box = *shape->GetBounds();
        const int c0 = ColumnOf(box.x);
        const int c1 = ColumnOf(double(box.x) + box.w);
        const int r0 = RowOf(box.y);
        const int r1 = RowOf(double(box.y) + box.h);
        if ((c1 - c0) * (r1 - r0) > SpatialQueryMaxCellSpan) {
            floaters.insert(shape);
            return;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                Cell(c, r).insert(shape);
        }
        return;
    }
    case AllVertices:
        for (int v = 0; v < path->verts.size(); ++v)
            fileVertex(v);
        return;
    case OpenEnds: {
        int startPrim = -1;
        int endPrim = -1;
        if (!path->IsClosed() && path->GetEndIndices(startPrim, endPrim)) {
            fileVertex(path->prims[startPrim].p0);
            fileVertex(path->prims[endPrim].p1);
        }
        return;
    }
    }
}

void SpatialQuery::Remove(Shape *shape)
{
    if (!shape)
        return;
    floaters.remove(shape);
    if (m_buckets.empty())
        return;
    const Rect2 box = *shape->GetBounds();
    const auto clampIndex
        = [](double v) { return std::clamp(SpatialCellIndex(v), 0, GridSize - 1); };
    const int r0
        = clampIndex((double(box.y) - origin.y) / bucketSize.y - SpatialQueryRemoveSlackCells);
    const int r1 = clampIndex((double(box.y) + box.h - origin.y) / bucketSize.y
                              + SpatialQueryRemoveSlackCells);
    const int c0
        = clampIndex((double(box.x) - origin.x) / bucketSize.x - SpatialQueryRemoveSlackCells);
    const int c1 = clampIndex((double(box.x) + box.w - origin.x) / bucketSize.x
                              + SpatialQueryRemoveSlackCells);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c)
            Cell(c, r).remove(shape);
    }
}

int SpatialQuery::Contains(Shape *shape) const
{
    int count = floaters.contains(shape) ? 1 : 0;
    for (const QSet<Shape *> &cell : m_buckets)
        count += cell.contains(shape) ? 1 : 0;
    return count;
}

void SpatialQuery::Collect(const Rect2 &range, Test test, const Point2 &p, float radius,
                           QSet<Shape *> &out) const
{
    out.clear();
    if (!m_buckets.empty()) {
        const int r0 = std::max(0, SpatialCellIndex((double(range.y) - origin.y) / bucketSize.y));
        const int r1 = std::min(
            rows - 1, SpatialCellIndex((double(range.y) + range.h - origin.y) / bucketSize.y));
        const int c0 = std::max(0, SpatialCellIndex((double(range.x) - origin.x) / bucketSize.x));
        const int c1 = std::min(
            columns - 1, SpatialCellIndex((double(range.x) + range.w - origin.x) / bucketSize.x));
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                out.unite(m_buckets[size_t(c + GridSize * r)]);
        }
    }
    if (type != Bounds)
        return;
    for (Shape *shape : floaters) {
        const Rect2 box = *shape->GetBounds();
        bool hit = false;
        switch (test) {
        case Test::Near:
            hit = box.Contains(p, radius);
            break;
        case Test::Containing:
            hit = box.Contains(range);
            break;
        case Test::Crossing:
            hit = box.Intersects(range);
            break;
        }
        if (hit)
            out.insert(shape);
    }
}

void SpatialQuery::ShapesNear(Point2 &p, float radius, QSet<Shape *> &out) const
{
    Rect2 range;
    range.x = p.x - radius;
    range.y = p.y - radius;
    range.w = 2.0f * radius;
    range.h = 2.0f * radius;
    Collect(range, Test::Near, p, radius, out);
}

void SpatialQuery::ShapesContaining(const Rect2 &rect, QSet<Shape *> &out) const
{
    Collect(rect, Test::Containing, Point2(), 0.0f, out);
}

void SpatialQuery::ShapesCrossing(const Rect2 &rect, QSet<Shape *> &out) const
{
    Collect(rect, Test::Crossing, Point2(), 0.0f, out);
}
