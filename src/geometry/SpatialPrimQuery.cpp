#include "SpatialPrimQuery.h"

#include "core/Logging.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/PathShape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

} // namespace

SpatialPrimQuery::SpatialPrimQuery(int divisions)
    : m_bucketCount(std::max(1, divisions))
{
}

SpatialPrimQuery::~SpatialPrimQuery() { Release(); }

void SpatialPrimQuery::SetBucketCount(int count)
{
    Release();
    m_sizeMode = false;
    m_bucketCount = std::max(1, count);
}

void SpatialPrimQuery::SetBucketSize(const Point2 &size)
{
    Release();
    m_sizeMode = true;
    m_bucketCount = -1;
    // A non-positive or NaN size would give no cells or endless ones.
    m_bucketSize = Point2(size.x > 0.0f ? size.x : 1.0f, size.y > 0.0f ? size.y : 1.0f);
}

void SpatialPrimQuery::Release()
{
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    m_columns = 0;
    m_rows = 0;
}

void SpatialPrimQuery::AllocateFor(const Rect2 &bounds)
{
    m_bounds = bounds;
    // One unit wider than the bounds, so a point on the maximum edge still
    // falls inside the last cell.
    const double width = double(bounds.w) + 1.0;
    const double height = double(bounds.h) + 1.0;
    m_origin = bounds.GetMin();
    if (m_sizeMode) {
        // Cell counts are capped so a huge drawing over small cells cannot
        // ask for more memory than the machine has.
        constexpr double maxCellsPerSide = 16384.0;
        const double columns = std::ceil(width / m_bucketSize.x);
        const double rows = std::ceil(height / m_bucketSize.y);
        if (!(columns <= maxCellsPerSide))
            m_bucketSize.x = float(width / maxCellsPerSide);
        if (!(rows <= maxCellsPerSide))
            m_bucketSize.y = float(height / maxCellsPerSide);
        m_columns = std::max(1, int(std::min(maxCellsPerSide, columns)));
        m_rows = std::max(1, int(std::min(maxCellsPerSide, rows)));
        m_bucketCount = m_columns;
    } else {
        m_bucketSize = Point2(float(width / m_bucketCount), float(height / m_bucketCount));
        m_columns = m_bucketCount;
        m_rows = m_bucketCount;
    }
    m_buckets.assign(size_t(m_columns) * size_t(m_rows), QSet<SpatialPrimEntry>());
}

void SpatialPrimQuery::SetShapes(const QList<PathShape *> &paths, Type type, bool flaggedByEnds)
{
    QList<Shape *> shapes;
    shapes.reserve(paths.size());
    for (PathShape *path : paths)
        shapes.append(path);
    SetShapes(shapes, type, flaggedByEnds);
}

void SpatialPrimQuery::SetShapes(const QList<Shape *> &shapes, Type type, bool flaggedByEnds)
{
    Release();
    m_type = type;
    m_flaggedByEnds = flaggedByEnds;

    QElapsedTimer timer;
    timer.start();
    bool first = true;
    Rect2 bounds;
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        const Rect2 *shapeBounds = shape->GetBounds();
        if (first)
            bounds = *shapeBounds;
        else
            bounds.Include(*shapeBounds);
        first = false;
    }
    if (first)
        return;
    AllocateFor(bounds);
    for (Shape *shape : shapes)
        Add(shape);
    if (logBuild && DoLogging)
        qDebug().noquote() << "SpatialQuery Build" << timer.elapsed();
}

int SpatialPrimQuery::ColumnOf(float x) const
{
    const int column = SpatialCellIndex((double(x) - m_origin.x) / m_bucketSize.x);
    return std::clamp(column, 0, m_columns - 1);
}

int SpatialPrimQuery::RowOf(float y) const
{
    const int row = SpatialCellIndex((double(y) - m_origin.y) / m_bucketSize.y);
    return std::clamp(row, 0, m_rows - 1);
}

void SpatialPrimQuery::File(int column, int row, const SpatialPrimEntry &entry)
{
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return;
    QSet<SpatialPrimEntry> &cell = m_buckets[size_t(column) + size_t(row) * size_t(m_columns)];
    if (m_removing)
        cell.remove(entry);
    else
        cell.insert(entry);
}

// Every cell the chord passes through, walked cell boundary by cell boundary
// in grid units (a grid traversal), so no crossing pair of chords can miss a
// shared cell. Only cells inside the grid are visited.
template<typename Visit>
void SpatialPrimQuery::WalkChord(const Point2 &a, const Point2 &b, Visit &&visit) const
{
    double u0 = (double(a.x) - m_origin.x) / m_bucketSize.x;
    double v0 = (double(a.y) - m_origin.y) / m_bucketSize.y;
    double u1 = (double(b.x) - m_origin.x) / m_bucketSize.x;
    double v1 = (double(b.y) - m_origin.y) / m_bucketSize.y;
    // Only the part inside the grid is walked (clipped parametrically), so
    // a segment from far outside still starts in the right cell.
    double t0 = 0.0;
    double t1 = 1.0;
    const auto clip = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double r = q / p;
        if (p < 0.0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    const double du0 = u1 - u0;
    const double dv0 = v1 - v0;
    if (!(clip(-du0, u0) && clip(du0, double(m_columns) - u0) && clip(-dv0, v0)
          && clip(dv0, double(m_rows) - v0)))
        return;
    u1 = u0 + du0 * t1;
    v1 = v0 + dv0 * t1;
    u0 = u0 + du0 * t0;
    v0 = v0 + dv0 * t0;
    const auto cellOf = [](double value, int count) {
        return std::clamp(SpatialCellIndex(std::floor(value)), 0, count - 1);
    };
    int column = cellOf(u0, m_columns);
    int row = cellOf(v0, m_rows);
    const int lastColumn = cellOf(u1, m_columns);
    const int lastRow = cellOf(v1, m_rows);

    const double du = u1 - u0;
    const double dv = v1 - v0;
    const int stepColumn = du > 0 ? 1 : (du < 0 ? -1 : 0);
    const int stepRow = dv > 0 ? 1 : (dv < 0 ? -1 : 0);
    const double inf = std::numeric_limits<double>::infinity();
    const double deltaU = stepColumn ? std::fabs(1.0 / du) : inf;
    const double deltaV = stepRow ? std::fabs(1.0 / dv) : inf;
    // Measured from the (clamped) start cell: a start on the grid's far
    // edge lies in the last cell, not beyond it.
    double nextU = stepColumn > 0 ? (double(column) + 1.0 - u0) * deltaU
        : stepColumn < 0          ? (u0 - double(column)) * deltaU
                                  : inf;
    double nextV = stepRow > 0 ? (double(row) + 1.0 - v0) * deltaV
        : stepRow < 0          ? (v0 - double(row)) * deltaV
                               : inf;

    visit(column, row);
    // The walk cannot take more steps than the cells between the ends.
    int guard = std::abs(lastColumn - column) + std::abs(lastRow - row) + 2;
    while ((column != lastColumn || row != lastRow) && guard-- > 0) {
        if (nextU < nextV) {
            column += stepColumn;
            nextU += deltaU;
        } else if (nextV < nextU) {
            row += stepRow;
            nextV += deltaV;
        } else {
            // Through a cell corner: both neighbours, so the diagonal step
            // cannot slip between two chords.
            visit(column + stepColumn, row);
            visit(column, row + stepRow);
            column += stepColumn;
            row += stepRow;
            nextU += deltaU;
            nextV += deltaV;
        }
        column = std::clamp(column, 0, m_columns - 1);
        row = std::clamp(row, 0, m_rows - 1);
        visit(column, row);
    }
}

void SpatialPrimQuery::Add(Shape *shape) { FileShape(shape, false); }

void SpatialPrimQuery::Remove(Shape *shape) { FileShape(shape, true); }

void SpatialPrimQuery::FileShape(Shape *shape, bool remove)
{
    if (!shape || m_columns == 0)
        return;
    m_removing = remove;
    PathShape *path = shape->GetPath();
    if (!path || path->prims.isEmpty())
        return;
    const Matrix2 world = GetShapeWorldTransform(shape);
    Type type = m_type;
    if (m_flaggedByEnds && (path->treeFlags & 1u))
        type = BothEnds;

    auto fileVertex = [&](int vertex) {
        if (vertex < 0 || vertex >= path->verts.size())
            return;
        const Point2 p = world.Map(path->verts[vertex].Pos());
        File(ColumnOf(p.x), RowOf(p.y), SpatialPrimEntry { path, vertex });
    };

    switch (type) {
    case OpenEnds: {
        int startPrim = -1;
        int endPrim = -1;
        if (path->GetEndIndices(startPrim, endPrim)) {
            fileVertex(path->prims[startPrim].p0);
            fileVertex(path->prims[endPrim].p1);
        }
        break;
    }
    case FirstVertex:
        fileVertex(path->prims.first().p0);
        break;
    case LastVertex:
        fileVertex(path->prims.last().p1);
        break;
    case BothEnds:
        fileVertex(path->prims.first().p0);
        fileVertex(path->prims.last().p1);
        break;
    case VertexAll:
        for (int v = 0; v < path->verts.size(); ++v)
            fileVertex(v);
        break;
    case PrimAll:
        for (int i = 0; i < path->prims.size(); ++i) {
            const PRIM &prim = path->prims[i];
            if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= path->verts.size()
                || prim.p1 >= path->verts.size())
                continue;
            const SpatialPrimEntry entry { path, i };
            WalkChord(world.Map(path->verts[prim.p0].Pos()), world.Map(path->verts[prim.p1].Pos()),
                      [&](int column, int row) { File(column, row, entry); });
        }
        break;
    }
    m_removing = false;
}

bool SpatialPrimQuery::ShapesNear(const Point2 &point, float radius,
                                  QSet<SpatialPrimEntry> &out) const
{
    out.clear();
    if (m_columns == 0 || m_rows == 0)
        return false;
    const double left = (double(point.x) - radius - m_origin.x) / m_bucketSize.x;
    const double bottom = (double(point.y) - radius - m_origin.y) / m_bucketSize.y;
    const double right = (double(point.x) + radius - m_origin.x) / m_bucketSize.x;
    const double top = (double(point.y) + radius - m_origin.y) / m_bucketSize.y;
    const int rawFirstColumn = SpatialCellIndex(left);
    const int rawFirstRow = SpatialCellIndex(bottom);
    const int firstColumn = std::max(0, rawFirstColumn);
    const int firstRow = std::max(0, rawFirstRow);
    const int lastColumn = std::min(m_columns - 1, SpatialCellIndex(std::ceil(right)));
    const int lastRow = std::min(m_rows - 1, SpatialCellIndex(std::ceil(top)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column)
            out.unite(m_buckets[size_t(column) + size_t(row) * size_t(m_columns)]);
    }
    const bool wholeGrid = rawFirstColumn <= 0 && rawFirstRow <= 0 && lastColumn == m_columns - 1
        && lastRow == m_rows - 1;
    return !(out.isEmpty() && wholeGrid);
}

void SpatialPrimQuery::BucketContents(int column, int row, int width, int height,
                                      QSet<SpatialPrimEntry> &out) const
{
    if (column < 0 || row < 0 || width <= 0 || height <= 0 || column + width > m_columns
        || row + height > m_rows)
        return;
    out = m_buckets[size_t(column) + size_t(row) * size_t(m_columns)];
    for (int r = row; r < row + height; ++r) {
        for (int c = column; c < column + width; ++c) {
            if (r == row && c == column)
                continue;
            out.unite(m_buckets[size_t(c) + size_t(r) * size_t(m_columns)]);
        }
    }
}

bool SpatialPrimQuery::ShapesCrossing(const Rect2 &rect, QSet<SpatialPrimEntry> &out) const
{
    out.clear();
    if (m_columns == 0 || m_rows == 0)
        return false;
    const int firstColumn = SpatialCellIndex((double(rect.x) - m_origin.x) / m_bucketSize.x);
    const int lastColumn
        = SpatialCellIndex((double(rect.x) + rect.w - m_origin.x) / m_bucketSize.x);
    const int firstRow = SpatialCellIndex((double(rect.y) - m_origin.y) / m_bucketSize.y);
    const int lastRow = SpatialCellIndex((double(rect.y) + rect.h - m_origin.y) / m_bucketSize.y);
    for (int row = std::max(0, firstRow); row <= std::min(lastRow, m_rows - 1); ++row) {
        for (int column = std::max(0, firstColumn); column <= std::min(lastColumn, m_columns - 1);
             ++column)
            out.unite(m_buckets[size_t(column) + size_t(row) * size_t(m_columns)]);
    }
    const bool wholeGrid
        = firstColumn == 0 && firstRow == 0 && lastColumn == m_columns - 1 && lastRow == m_rows - 1;
    return !(out.isEmpty() && wholeGrid);
}

bool SpatialPrimQuery::ShapesCrossing(const Point2 &a, const Point2 &b,
                                      QSet<SpatialPrimEntry> &out) const
{
    out.clear();
    if (m_columns == 0 || m_rows == 0)
        return false;
    WalkChord(a, b, [&](int column, int row) {
        if (column >= 0 && row >= 0 && column < m_columns && row < m_rows)
            out.unite(m_buckets[size_t(column) + size_t(row) * size_t(m_columns)]);
    });
    return !out.isEmpty();
}

Rect2 SpatialPrimQuery::GetBucketBounds(int column, int row) const
{
    Rect2 box;
    box.x = m_origin.x + float(column) * m_bucketSize.x;
    box.y = m_origin.y + float(row) * m_bucketSize.y;
    box.w = m_bucketSize.x;
    box.h = m_bucketSize.y;
    return box;
}
