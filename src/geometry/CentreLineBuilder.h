#pragma once

#include "core/DPoint2.h"
#include "core/Matrix2.h"

#include <QList>

class PathShape;
struct MedialAxis;

// Centre lines of filled outlines (traced strokes, merged regions): the
// medial axis of each region walked into a graph of straight segments,
// optionally straightened where strokes meet and pruned of short side
// branches. Output paths are new, hold line primitives only and belong to
// the caller. Distances are millimetres in the working frame.
//
//   QList<PathShape *> lines;
//   CenterLineBuilder::ConvertStraightJunctions(outlines, lines, imageToDesign, 0.1, 2.0);
class CenterLineBuilder {
public:
    // Flattens the shapes under xf, pairs outer outlines with their holes and
    // appends one path per connected piece of each region's centre line;
    // junctions are straightened, branches up to pruneLength (> 0) removed.
    static void ConvertStraightJunctions(const QList<PathShape *> &in, QList<PathShape *> &out,
                                         const Matrix2 &xf, double tol, double pruneLength);
    // The same without junction straightening.
    static void Convert(const QList<PathShape *> &in, QList<PathShape *> &out, const Matrix2 &xf,
                        double tol, double pruneLength);
    // Removes leaf chains no longer than maxLength that end at a junction.
    static void PruneShortBranches(PathShape *graph, double maxLength);
    // Moves each junction to the point its branches' straight runs point
    // at, and joins the branches to it along their own directions.
    static void StraightenJunctions(PathShape *graph, const QList<float> &vertRadius,
                                    const QList<int> &primEdge, const MedialAxis &axis, double tol);

    // The centre lines of one region given as an outer outline and its holes,
    // ordered from the branches that end in marked corners. Per path: the
    // radius and the boundary positions (global primitive index + parameter,
    // -1 for none) on the left and right of travel at each vertex, and the
    // vertex positions that are junctions. Returns the number of main paths,
    // which come first in out.
    static int ConvertOrderedMergedOutlines(const QList<PathShape *> &outlines,
                                            const QList<QList<int>> &cornerLists,
                                            QList<PathShape *> &out, QList<QList<float>> &outRadius,
                                            QList<QList<float>> &outLeft,
                                            QList<QList<float>> &outRight,
                                            QList<QList<int>> &outJunctions,
                                            const QList<int> &outlineFlags, double tol);

    // The boundary positions beside centre-line point p travelling in
    // direction dir, from the axis edge the point came from; offsets are the
    // outlines' first global primitive indices.
    static void BoundaryPositions(const MedialAxis &axis, const QList<PathShape *> &outlines,
                                  const QList<int> &offsets, const DPoint2 &p, const DPoint2 &dir,
                                  int edge, float &left, float &right);
};
