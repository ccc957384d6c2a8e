#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QList>

#include <optional>

class PathRTree;
class PathShape;
class Shape;

// One place on a path: a primitive, the fraction along its chord (0 at its
// start vertex, 1 at its end vertex) and the point itself.
struct PathPosition {
    int prim = 0;
    float t = 0.0f;
    Point2 point;
};

// The chord measurements of one row path: lengths and unit directions of
// its primitives in primitive order. The path is not owned.
struct TrochoidPathRecord {
    PathShape *path = nullptr;
    float length = 0.0f;
    QList<float> primLengths;
    QList<Point2> primDirs;
};

// One record per shape, in order (replaces the list's content).
void BuildTrochoidPathRecords(const QList<Shape *> &shapes, QList<TrochoidPathRecord> &records);

// The point of the path's primitive chords nearest to p, among the
// primitives the tree returns for the query box, and only when nearer than
// bestSquared (strictly); then bestSquared and hit are updated and the
// result is true. With a direction (a unit vector), chords running more than
// about 26 degrees off it, and feet whose connection to p stands more than
// about 24 degrees off perpendicular to it, are skipped; a foot within 0.001
// of the excluded point is skipped. Touches nothing else.
bool FindNearestSegmentPoint(const Point2 &p, const Rect2 &box, const PathRTree &tree,
                             const PathShape &path, float &bestSquared, PathPosition &hit,
                             std::optional<Point2> direction = std::nullopt,
                             std::optional<Point2> excluded = std::nullopt);
