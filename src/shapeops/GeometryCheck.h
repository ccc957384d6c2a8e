#pragma once

#include "core/Point2.h"
#include "core/Point2Hash.h"

#include <QList>
#include <QSet>

class PathShape;
class Shape;

// Finds where flat paths cross: a path crossing itself and two paths
// crossing each other. Every primitive counts as its chord (straight from its
// start to its end vertex), in design coordinates. Touching counts as
// crossing, except where two primitives of one path meet at a shared vertex.
//
//   GeometryCheck check;
//   check.SetFlatSources(paths);
//   check.FindIntersections();
//   const int count = check.selfCrossings.size() + check.mutualCrossings.size();
class GeometryCheck {
public:
    GeometryCheck() = default;
    ~GeometryCheck();
    GeometryCheck(const GeometryCheck &) = delete;
    GeometryCheck &operator=(const GeometryCheck &) = delete;

    // Flattens the shapes (0.02 mm) into paths this checker owns.
    void SetSources(const QList<Shape *> &shapes);
    // Checks the given flat paths; the caller keeps them.
    void SetFlatSources(const QList<PathShape *> &flatPaths);
    // Fills the two sets; blocks until every worker has finished.
    void FindIntersections();
    // Deletes owned paths and empties everything.
    void Release();

    // Workers to spread the grid rows over; 0: half the hardware threads
    // (at least one). The calling thread is always worker 0.
    int workerCount = 0;

    QSet<Point2> selfCrossings;
    QSet<Point2> mutualCrossings;
    bool ownsPaths = false;
    QList<PathShape *> paths;
};
