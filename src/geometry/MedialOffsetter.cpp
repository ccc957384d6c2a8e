#include "geometry/MedialOffsetter.h"

#include "shapes/PathShape.h"

#include "core/GeometryTolerances.h"
#include "core/Logging.h"
#include "core/PrefsReader.h"
#include "core/ProgressReporter.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Pass paths must stay inside the outer bounds grown by this (mm).
constexpr float OffsetterBoundsMarginMm = 0.25f;

} // namespace

bool MedialOffsetter::ProgressCB::Update(float fraction)
{
    if (!dialog)
        return false;
    dialog->SetValue(base + int(fraction * float(range)));
    cancelled = dialog->IsCancelled();
    return cancelled;
}

MedialOffsetter::MedialOffsetter() = default;

MedialOffsetter::~MedialOffsetter() { delete tree; }

int MedialOffsetter::Init(QList<PathShape *> &paths)
{
    if (paths.isEmpty() || !paths.first())
        return 0;
    bounds = *paths.first()->GetBounds();
    bounds.Expand(OffsetterBoundsMarginMm);
    int total = 0;
    QList<const PathShape *> holes;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths[i])
            total += int(paths[i]->prims.size());
        if (i > 0)
            holes.append(paths[i]);
    }
    if (DoLogging)
        qDebug() << "Building MAT";
    axis = computeMedialAxis(paths.first(), holes, MedialFittedGrid(), 0.03, &progress);
    if (progress.cancelled) {
        // The walker must not walk a partial axis.
        walker.axis = nullptr;
        return 0;
    }
    walker.Init(axis);
    return total;
}

PathShape *MedialOffsetter::ToShape(const QList<DPoint2> &points) const
{
    auto *path = new PathShape();
    for (const DPoint2 &p : points)
        path->verts.append(VERT(float(p.x), float(p.y)));
    const int n = int(path->verts.size());
    for (int i = 0; i + 1 < n; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, i + 1));
    if (n >= 2) {
        const Point2 first = path->verts.first().Pos();
        const Point2 last = path->verts.last().Pos();
        const float dx = first.x - last.x;
        const float dy = first.y - last.y;
        if (dx * dx + dy * dy < MedialOffsetCloseSquaredMm2) {
            path->prims.last().p1 = 0;
            path->verts.removeLast();
        }
    }
    return path;
}

bool MedialOffsetter::TakeIslands(const QList<MedialWalker::ISLAND> &islands)
{
    if (islands.isEmpty())
        return false;
    bool allInside = true;
    for (const MedialWalker::ISLAND &island : islands) {
        PathShape *path = ToShape(island.points);
        if (bounds.Contains(*path->GetBounds())) {
            results.append(path);
        } else {
            // A pass outside the region's bounds comes from a broken axis.
            delete path;
            allInside = false;
        }
    }
    return allInside;
}

bool MedialOffsetter::DoStep(double R, double s, double rt)
{
    QList<MedialWalker::ISLAND> islands;
    if (s > 0.0 && s >= rt)
        walker.BuildOffset_LargeStepover(R, tolerance, s, rt, islands);
    else
        walker.BuildOffset(R, tolerance, islands);
    return TakeIslands(islands);
}

bool MedialOffsetter::DoFinalLargeOffsetStep(double R, double s, double rt)
{
    QList<MedialWalker::ISLAND> islands;
    walker.BuildOffset_LargeStepover_FinalPass(R, tolerance, s, rt, islands);
    return TakeIslands(islands);
}

void MedialOffsetter::FinalizePass()
{
    delete tree;
    tree = new PathTree();
    tree->BuildFrom(results, false, false, true, nullptr, 0, 0);
}

void MedialOffsetter::CopyResultsTo(QList<Shape *> &out, bool innerFirst)
{
    if (!tree)
        return;
    for (PathTree::INFO *entry : std::as_const(tree->entries))
        if (entry && !entry->parent)
            CopyResultsTo_Recursive(entry, out, innerFirst);
}

void MedialOffsetter::CopyResultsTo_Recursive(PathTree::INFO *entry, QList<Shape *> &out,
                                              bool innerFirst)
{
    if (!entry)
        return;
    if (!innerFirst)
        out.append(entry->shape);
    for (PathTree::INFO *child : std::as_const(entry->children))
        CopyResultsTo_Recursive(child, out, innerFirst);
    if (innerFirst)
        out.append(entry->shape);
}

MedialFillStatus MedialOffsetter::BuildFill(const QList<Shape *> &shapes, double s, double rt)
{
    tolerance = double(PrefsReader::OutputToleranceMm(DefaultOutputToleranceMm));
    const int savedBase = progress.base;
    const int savedRange = progress.range;
    progress.cancelled = false;

    QList<PathShape *> copies;
    for (Shape *shape : shapes) {
        PathShape *path = shape ? shape->GetPath() : nullptr;
        if (!path)
            continue;
        PathShape *copy = path->CopyPath();
        copy->RemoveDegeneratePrims(MedialDegeneratePrimMm);
        copies.append(copy);
    }
    progress.range = savedRange / 2;
    const int total = Init(copies);
    progress.base = savedBase + progress.range;
    progress.range = savedRange - progress.range;
    qDeleteAll(copies);
    copies.clear();

    MedialFillStatus status = MedialFillStatus::Filled;
    if (progress.cancelled) {
        status = MedialFillStatus::Cancelled;
    } else if (!(s > 0.0)) {
        status = MedialFillStatus::SourcePaths;
    } else if (total <= 0 || axis.steps.isEmpty()) {
        status = MedialFillStatus::BrokenAxis;
    } else {
        const double maxR = walker.GetMaxRadius(nullptr);
        if (maxR > double(bounds.w) || maxR > double(bounds.h)) {
            if (DoLogging)
                qDebug() << "Medial fill: offset radius" << maxR << "exceeds source bounds"
                         << bounds.w << bounds.h;
            status = MedialFillStatus::BrokenAxis;
        } else {
            const bool largeStepover = rt <= s && rt > 0.0;
            const double passS = largeStepover ? s : 0.0;
            const double passRt = largeStepover ? rt : 0.0;
            for (int h = 0;; ++h) {
                const double R = h * s;
                if (!DoStep(R, passS, passRt) || R > maxR)
                    break;
                if (progress.dialog) {
                    const float fraction
                        = maxR <= 0.0 ? 1.0f : std::min(float(R) / float(maxR), 1.0f);
                    progress.dialog->SetValue(progress.base
                                              + int(fraction * float(progress.range)));
                    progress.cancelled = progress.dialog->IsCancelled();
                    if (progress.cancelled) {
                        status = MedialFillStatus::Cancelled;
                        break;
                    }
                }
            }
            if (largeStepover && s > rt)
                DoFinalLargeOffsetStep(0.0, s, rt);
            if (results.isEmpty() && status == MedialFillStatus::Filled)
                status = MedialFillStatus::BrokenAxis;
        }
    }

    // Only a fill nobody asked for falls back to the outlines; a cancel or a
    // broken axis must not look like a finished fill.
    if (status == MedialFillStatus::SourcePaths && results.isEmpty()) {
        for (Shape *shape : shapes)
            if (shape && shape->GetType() == ShapeType::Path)
                results.append(shape->Copy(nullptr));
    }
    if (!shapes.isEmpty() && shapes.first())
        for (Shape *shape : std::as_const(results))
            shape->SetLayer(shapes.first()->GetLayer());
    progress.base = savedBase;
    progress.range = savedRange;
    return status;
}

void MedialOffsetter::Reset()
{
    delete tree;
    tree = nullptr;
    results.clear();
}
