#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QList>
#include <QSet>

#include <vector>

class PathShape;
class Shape;

// A fixed 64 × 64 bucket grid over whole shapes: which shapes may cross a
// rectangle, may contain one, or have a point near a point. Shapes too
// large for the cells (bounds type only) are kept in a short `floaters`
// list tested by bounds. Results are candidates: the caller makes the exact
// test. Shapes are not owned. One thread at a time.
class SpatialQuery {
public:
    enum Type : int {
        OpenEnds = 0, // the two end vertices of open paths
        AllVertices = 1, // every vertex
        Bounds = 2, // the cells the bounds cover, or floaters
    };
    static constexpr int GridSize = 64;

    SpatialQuery() = default;
    ~SpatialQuery() = default;
    SpatialQuery(const SpatialQuery &) = delete;
    SpatialQuery &operator=(const SpatialQuery &) = delete;

    // Frees the cells, resets the cell size to (1, 1) and the origin to
    // (0, 0), empties the floaters.
    void Release();
    void SetShapes(const QList<Shape *> &shapes, Type type);
    void SetShapes(const QList<PathShape *> &paths, Type type);
    void Add(Shape *shape, Type type);
    // Takes the shape out of every cell its current bounds touch and out
    // of the floaters.
    void Remove(Shape *shape);
    // How many cells hold the shape, plus 1 when it is a floater.
    int Contains(Shape *shape) const;

    void ShapesNear(Point2 &p, float radius, QSet<Shape *> &out) const;
    void ShapesContaining(const Rect2 &rect, QSet<Shape *> &out) const;
    void ShapesCrossing(const Rect2 &rect, QSet<Shape *> &out) const;

    bool logBuild = true; // log the floater count after SetShapes over shapes (with DoLogging)
    Point2 bucketSize { 1.0f, 1.0f };
    Point2 origin;
    Type type = Bounds;
    int columns = 0;
    int rows = 0;
    QSet<Shape *> floaters;

private:
    enum class Test { Near, Containing, Crossing };
    void Collect(const Rect2 &range, Test test, const Point2 &p, float radius,
                 QSet<Shape *> &out) const;
    int ColumnOf(double x) const;
    int RowOf(double y) const;
    QSet<Shape *> &Cell(int column, int row) { return m_buckets[size_t(column + GridSize * row)]; }

    std::vector<QSet<Shape *>> m_buckets; // row-major, GridSize wide
};
