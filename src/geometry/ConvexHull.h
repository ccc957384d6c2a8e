#pragma once

#include "core/Matrix2.h"
#include "core/Point2.h"
#include "shapes/PathElements.h"
#include "shapes/QSVector.h"

#include <QList>

class Shape;

// The convex hull of collected points as a closed polygon (first point
// repeated last), counter-clockwise with y up, starting at the point of
// largest x (largest y among equal x); points on hull edges are dropped.
// Every hull point is mapped through `transform` at the end of Compute.
// One thread at a time.
class ConvexHull {
public:
    ConvexHull() = default;

    // Empties the points and the hull; the transform stays.
    void Reset();
    void AddVerts(const QSVector<VERT> &verts);
    // Flattens the shape within tolerance (mm) and adds its points.
    void AddVerts(Shape *shape, float tolerance);
    // Paths add their vertices (own coordinates), groups recurse, virtual
    // arrays are baked into copies; other kinds add nothing.
    void AddVerts_Recursive(Shape *shape);
    // Replaces hull; sorts points.
    void Compute();

    Matrix2 transform;
    QList<Point2> hull;
    QList<Point2> points;
};
