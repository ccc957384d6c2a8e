#pragma once

#include "geometry/CurveFit.h"

#include <QList>

class PathShape;

// Settings of a path refit.
struct PathRefitOptions {
    float tolerance = 0.0f; // fitting tolerance (mm, > 0)
    float preSmooth = 0.0f; // averaging length before the fit (mm); <= 0: none
    float cornerAngle = 60.0f; // corner threshold (degrees); also picks closed seams
};

// A new path (owned by the caller) that follows path within the tolerance
// as a compact chain of lines, arcs and Béziers; it keeps the input's layer
// and properties. Null for a null path, one without primitives, or a
// tolerance that is not positive. The input is not changed.
PathShape *RefitPath(const PathShape *path, const PathRefitOptions &options);

// Appends the pieces to the path as one new subpath (arcs become quarter-
// turn Béziers); close joins its end to its start, and smoothSeam marks the
// start vertex smooth. Nothing for an empty list.
void AppendFitSegments(PathShape *path, const QList<FitSegment> &pieces, bool close,
                       bool smoothSeam);
