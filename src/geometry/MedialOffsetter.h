#pragma once

#include "geometry/MedialAxis.h"
#include "geometry/MedialProgressCB.h"
#include "geometry/MedialWalker.h"
#include "geometry/PathTree.h"

#include "core/Rect2.h"

#include <QList>

class PathShape;
class ProgressReporter;
class Shape;

// How a whole clearing (BuildFill) ended. Callers check it: only Filled
// and SourcePaths leave paths meant to be cut.
enum class MedialFillStatus {
    Filled, // passes were made
    SourcePaths, // no pass was asked for (stepover 0): the source outlines are the result
    Cancelled, // the user stopped the work; results hold the passes made before
    BrokenAxis, // the axis was empty or inconsistent with the region: no result
};

// Concentric clearing passes of one region (an outer path and its holes)
// from its medial axis: the axis is computed once, and each pass is one
// walk of it instead of a polygon offset. Pass paths are closed, straight
// PathShapes owned by whoever takes them from `results` or `tree`.
// Distances are millimetres.
//
//   MedialOffsetter offsetter;
//   if (offsetter.Init(paths) > 0) {
//       for (int h = 0; offsetter.DoStep(h * stepover, 0, 0); ++h) {}
//       offsetter.FinalizePass();
//       offsetter.CopyResultsTo(out, true); // innermost first
//       offsetter.Reset();
//   }
class MedialOffsetter {
public:
    // Forwards the axis construction's progress to a reporter (the UI adapts
    // its progress dialog to one) and carries its cancel back.
    class ProgressCB : public MedialProgressCB {
    public:
        bool Update(float fraction) override;

        ProgressReporter *dialog = nullptr;
        int base = 0;
        int range = 0;
        bool cancelled = false;
    };

    MedialOffsetter();
    ~MedialOffsetter();
    MedialOffsetter(const MedialOffsetter &) = delete;
    MedialOffsetter &operator=(const MedialOffsetter &) = delete;

    // Computes the axis of the region bounded by the first path with the
    // others as holes; the total primitive count, or 0 for no paths or a cancel.
    int Init(QList<PathShape *> &paths);
    // One pass at offset R; s the stepover and rt the tool radius (both 0 for
    // a plain pass). False when nothing was found or a path left the bounds.
    bool DoStep(double R, double s, double rt);
    bool DoFinalLargeOffsetStep(double R, double s, double rt);
    // A new closed path (caller owns) through the points.
    PathShape *ToShape(const QList<DPoint2> &points) const;
    void FinalizePass();
    void CopyResultsTo(QList<Shape *> &out, bool innerFirst);
    void CopyResultsTo_Recursive(PathTree::INFO *entry, QList<Shape *> &out, bool innerFirst);
    // A complete clearing of the region the shapes bound.
    MedialFillStatus BuildFill(const QList<Shape *> &shapes, double s, double rt);
    // Forgets the tree and the results (not deleting the shapes).
    void Reset();

    PathTree *tree = nullptr;
    QList<Shape *> results;
    double tolerance = 0.02; // chord tolerance of the walks (mm)
    MedialAxis axis;
    MedialWalker walker;
    ProgressCB progress;
    Rect2 bounds; // the outer path's bounds grown by 0.25 mm

private:
    bool TakeIslands(const QList<MedialWalker::ISLAND> &islands);
};
