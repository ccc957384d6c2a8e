#pragma once

#include "core/DPoint2.h"

#include <QList>

class PathShape;

// Corner style of an open-path offset: round, a straight chord between the
// two offset segment ends, or a miter up to the miter limit.
enum OFFSET_CORNER : int {
    OFFSET_CORNER_ROUND = 0,
    OFFSET_CORNER_FLAT = 1,
    OFFSET_CORNER_MITER = 2,
};

// The curve parallel to an open polyline at a signed distance (positive to
// the left of the direction of travel), one-sided: loops that the offset
// makes at tight inner corners are cut out, loops the source itself forms
// are kept. arcTolerance is the largest sag of a round corner's chords;
// miterLimit a multiple of |offset|. A new path owned by the caller, or
// null for an empty, curved, out-of-sequence or closed path, or when fewer
// than two points remain. Safe from several threads on different paths.
PathShape *OffsetOpenPath(const PathShape &path, double offset, OFFSET_CORNER corner,
                          double arcTolerance, double miterLimit);

namespace openpathoffset_detail {

// One self-crossing of a polyline: segments i < j, parameters in [0, 1).
struct Crossing {
    int i = 0;
    int j = 0;
    double ti = 0.0;
    double tj = 0.0;
    DPoint2 point;
};

// Appends the self-crossings of the polyline (neighbouring segments skipped).
void FindCrossings(const QList<DPoint2> &points, QList<Crossing> &out);

// The intersection of the line through p along d with the line through q
// along e; parallel lines are not treated specially.
DPoint2 LineIntersection(const DPoint2 &p, const DPoint2 &d, const DPoint2 &q, const DPoint2 &e);

} // namespace openpathoffset_detail
