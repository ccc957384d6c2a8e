#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>

#include <cstdint>
#include <vector>

class PathShape;
class Shape;

// One indexed part of a path: a vertex or a primitive index, depending on the
// grid's type. Not owning.
struct SpatialPrimEntry {
    PathShape *path = nullptr;
    int32_t index = 0;

    bool operator==(const SpatialPrimEntry &other) const
    {
        return path == other.path && index == other.index;
    }
    bool operator!=(const SpatialPrimEntry &other) const { return !(*this == other); }
};

// Pointer bits mixed with the index; 32-bit arithmetic so the hash does not
// depend on the platform's size_t.
inline size_t qHash(const SpatialPrimEntry &entry, size_t seed = 0)
{
    const auto pointer = uint64_t(reinterpret_cast<uintptr_t>(entry.path));
    const uint32_t high = uint32_t(pointer >> 28);
    const uint32_t low = uint32_t(pointer << 4);
    return size_t(uint32_t(seed) ^ high ^ low ^ (uint32_t(entry.index) * 1002553u));
}

// Truncation toward zero of a cell coordinate, kept in int range (a NaN
// counts as far below the grid), for the bucket grids.
inline int SpatialCellIndex(double value)
{
    constexpr double limit = 1e9;
    if (!(value > -limit))
        return -int(limit);
    if (value > limit)
        return int(limit);
    return int(value);
}

// A uniform bucket grid over the vertices or primitives of paths: answers
// "what may lie near this point" without comparing every pair. Results are
// candidates; the caller makes the exact test. Points are in world
// coordinates (each path's vertices mapped by its world transform), so a grid
// built over paths with the identity transform works in their own coordinates.
class SpatialPrimQuery {
public:
    // What a grid indexes. Types up to VertexAll store vertex indices,
    // PrimAll primitive indices.
    enum Type : int {
        OpenEnds = 0, // both free ends of open paths; closed paths add nothing
        FirstVertex = 1, // start vertex of the first primitive
        LastVertex = 2, // end vertex of the last primitive
        BothEnds = 3, // FirstVertex and LastVertex
        VertexAll = 4, // every vertex
        PrimAll = 5, // every primitive, filed along its chord
    };

    // Count mode: the grid has `divisions` cells per side over the indexed
    // bounds (widened by one unit so every filed point lies inside).
    explicit SpatialPrimQuery(int divisions);
    // Count mode with count cells per side (at least 1); releases the grid.
    void SetBucketCount(int count);
    // Size mode: cells of this size (each side positive); releases the grid.
    void SetBucketSize(const Point2 &size);
    ~SpatialPrimQuery();

    SpatialPrimQuery(const SpatialPrimQuery &) = delete;
    SpatialPrimQuery &operator=(const SpatialPrimQuery &) = delete;

    // Frees the cells; columns and rows become 0.
    void Release();

    // Rebuilds the grid over the paths (null entries and paths without
    // primitives are skipped). flaggedByEnds: paths whose treeFlags bit 0 is
    // set are indexed by their two ends only (as BothEnds).
    void SetShapes(const QList<PathShape *> &paths, Type type, bool flaggedByEnds);
    void SetShapes(const QList<Shape *> &shapes, Type type, bool flaggedByEnds);

    // Files one more path into the built grid.
    void Add(Shape *shape);
    // Takes out what Add filed for the shape, recomputed from its current
    // geometry (remove a shape before it moves).
    void Remove(Shape *shape);

    // Replaces out by the entries of every cell within radius of point (the
    // cell range is clamped to the grid; no distance test is made). False
    // only when out is empty and the range covered the whole grid.
    bool ShapesNear(const Point2 &point, float radius, QSet<SpatialPrimEntry> &out) const;

    // The union of the cells of a block lying entirely inside the grid; out
    // is left alone for a block that does not. Read-only: safe from several
    // threads once the grid is built.
    void BucketContents(int column, int row, int width, int height,
                        QSet<SpatialPrimEntry> &out) const;

    // Replaces out by the entries of the cells the rectangle overlaps (cells
    // outside the grid are skipped). False only when out is empty and the
    // range spans the whole grid.
    bool ShapesCrossing(const Rect2 &rect, QSet<SpatialPrimEntry> &out) const;
    // Replaces out by the entries of the cells the segment a-b passes through.
    bool ShapesCrossing(const Point2 &a, const Point2 &b, QSet<SpatialPrimEntry> &out) const;
    // The rectangle of one cell.
    Rect2 GetBucketBounds(int column, int row) const;

    // Log the build time after SetShapes over shapes (with DoLogging).
    bool logBuild = true;

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    Rect2 Bounds() const { return m_bounds; }

private:
    void AllocateFor(const Rect2 &bounds);
    // Adds (or, with remove, takes out) the shape's entries.
    void FileShape(Shape *shape, bool remove);
    void File(int column, int row, const SpatialPrimEntry &entry);
    // Calls visit(column, row) for every cell the chord passes through, in
    // or outside the grid.
    template<typename Visit> void WalkChord(const Point2 &a, const Point2 &b, Visit &&visit) const;
    int ColumnOf(float x) const;
    int RowOf(float y) const;

    Rect2 m_bounds;
    Point2 m_bucketSize { 1.0f, 1.0f };
    Point2 m_origin;
    Type m_type = PrimAll;
    bool m_flaggedByEnds = false;
    int m_columns = 0;
    int m_rows = 0;
    int m_bucketCount = 0; // cells per side requested (count mode)
    bool m_sizeMode = false; // the cell size was fixed by SetBucketSize
    bool m_removing = false; // File takes entries out (Remove)
    std::vector<QSet<SpatialPrimEntry>> m_buckets; // row-major, m_columns wide
};
