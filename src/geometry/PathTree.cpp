#include "PathTree.h"

#include "geometry/SpatialQuery.h"
#include "core/Core_Clock.h"
#include "core/ProgressReporter.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Progress is reported at most this often (ms).
constexpr qint64 PathTreeProgressIntervalMs = 250;
// Only paths of at least this many vertices enclose anything.
constexpr int PathTreeMinContainerVertices = 3;
// How many of the next larger paths are tried as the container before the
// grid is asked.
constexpr qsizetype PathTreeNearbyCandidates = 16;

bool pathTreeHasOutline(const Shape *shape)
{
    return shape && (shape->GetType() == ShapeType::Path || shape->GetType() == ShapeType::Bitmap);
}

} // namespace

PathTree::~PathTree() { Release(); }

PathTree::PathTree(const PathTree &other)
    : flatOnly(other.flatOnly)
    , logTiming(other.logTiming)
    , markHoles(other.markHoles)
    , openContainers(other.openContainers)
    , quickContains(other.quickContains)
{
    QHash<const INFO *, INFO *> copies;
    entries.reserve(other.entries.size());
    for (const INFO *entry : other.entries) {
        auto *copy = new INFO(*entry);
        copies.insert(entry, copy);
        entries.append(copy);
    }
    for (INFO *copy : std::as_const(entries)) {
        copy->parent = copies.value(copy->parent, nullptr);
        for (INFO *&child : copy->children)
            child = copies.value(child, nullptr);
        if (copy->shape)
            lookup.insert(copy->shape, copy);
    }
}

bool PathTree::ReplaceEntry(Shape *oldShape, Shape *newShape)
{
    INFO *entry = lookup.value(oldShape, nullptr);
    if (!entry)
        return false;
    lookup.remove(oldShape);
    entry->shape = newShape;
    entry->path = newShape ? newShape->GetPath() : nullptr;
    if (newShape)
        lookup.insert(newShape, entry);
    return true;
}

bool PathTree::RemoveEntry(Shape *shape)
{
    for (INFO *entry : std::as_const(entries)) {
        if (entry->shape == shape)
            return RemoveEntry(entry);
    }
    return false;
}

bool PathTree::RemoveEntry(INFO *entry)
{
    const qsizetype position = entries.indexOf(entry);
    if (!entry || position < 0)
        return false;
    DetachEntry(entry);
    entries.removeAt(position);
    delete entry;
    return true;
}

void PathTree::DetachEntry(INFO *entry)
{
    if (entry->parent)
        entry->parent->children.removeOne(entry);
    for (INFO *child : std::as_const(entry->children)) {
        child->parent = entry->parent;
        if (entry->parent)
            entry->parent->children.append(child);
    }
    entry->children.clear();
    entry->parent = nullptr;
    if (entry->shape && lookup.value(entry->shape) == entry)
        lookup.remove(entry->shape);
}

void PathTree::Release()
{
    qDeleteAll(entries);
    entries.clear();
    lookup.clear();
}

void PathTree::BuildFrom(const QList<Shape *> &shapes, bool, bool skipFlaggedContainers, bool,
                         ProgressReporter *progress, int progressMin, int progressMax)
{
    Release();

    entries.reserve(shapes.size());
    QList<INFO *> withPath;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        auto *entry = new INFO;
        entry->index = int(i);
        entries.append(entry);
        Shape *shape = shapes.at(i);
        if (!pathTreeHasOutline(shape))
            continue;
        PathShape *path = shape->GetPath();
        if (!path)
            continue;
        entry->shape = shape;
        entry->path = path;
        entry->closed = path->IsClosed();
        entry->area = path->ComputeArea(&Matrix2::ident);
        entry->simple = shape->GetType() != ShapeType::Bitmap && path->AllPrimsAreLines()
            && GetShapeWorldTransform(shape).IsIdentity();
        path->treeIndex = int(i);
        lookup.insert(shape, entry);
        withPath.append(entry);
    }
    if (flatOnly)
        return;

    // Candidate containers come from a bounds grid; walking from the
    // smallest area up, a contained path leaves the grid, so the candidate
    // sets stay short. The grid is built when a path first needs it: rings
    // within rings find their containers without it.
    SpatialQuery query;
    query.logBuild = logTiming;
    bool gridBuilt = false;
    std::vector<char> contained(size_t(shapes.size()), 0);
    auto ensureGrid = [&] {
        if (gridBuilt)
            return;
        gridBuilt = true;
        QList<Shape *> containers;
        for (const INFO *entry : std::as_const(withPath)) {
            if (entry->path->verts.size() >= PathTreeMinContainerVertices
                && (entry->closed || openContainers) && !contained[size_t(entry->index)])
                containers.append(entry->shape);
        }
        query.SetShapes(containers, SpatialQuery::Bounds);
    };
    std::sort(withPath.begin(), withPath.end(),
              [](const INFO *a, const INFO *b) { return std::fabs(a->area) < std::fabs(b->area); });

    qint64 lastProgress = Core_Clock::MonotonicMs();
    const qsizetype count = withPath.size();
    QSet<Shape *> answered;
    QList<INFO *> candidates;
    for (qsizetype position = 0; shapes.size() >= 2 && position < count; ++position) {
        if (progress && Core_Clock::MonotonicMs() - lastProgress > PathTreeProgressIntervalMs) {
            lastProgress = Core_Clock::MonotonicMs();
            ProgressReporter::Report(progress, double(position) / double(count), progressMin,
                                     progressMax);
        }
        if (ProgressReporter::IsCancelled(progress))
            return;
        INFO *entry = withPath.at(position);
        const float area = std::fabs(entry->area);
        auto contains = [&](const INFO *candidate) {
            if (skipFlaggedContainers && (candidate->path->treeFlags & PathTreeFlag::NoContainer))
                return false;
            return candidate->simple && entry->simple
                ? candidate->path->Contains_simple(entry->path, quickContains)
                : candidate->path->Contains(entry->path);
        };
        // The next larger paths first: the smallest container is often among
        // them (rings within rings), where the grid would hand every larger
        // ring over for each one and make the build quadratic. The result is
        // the grid's: the smallest area, then the lowest index.
        INFO *best = nullptr;
        bool settled = false;
        qsizetype next = position + 1;
        for (; next < count; ++next) {
            if (!best && next - position > PathTreeNearbyCandidates)
                break;
            INFO *candidate = withPath.at(next);
            const float candidateArea = std::fabs(candidate->area);
            if (best && candidateArea > std::fabs(best->area)) {
                settled = true;
                break;
            }
            if (!(candidateArea > area) || candidate->path == entry->path
                || candidate->path->verts.size() < PathTreeMinContainerVertices
                || !(candidate->closed || openContainers))
                continue;
            if ((!best || candidate->index < best->index) && contains(candidate))
                best = candidate;
        }
        if (next >= count)
            settled = true;
        if (!settled) {
            ensureGrid();
            query.ShapesContaining(*entry->path->GetBounds(), answered);
            candidates.clear();
            for (Shape *shape : std::as_const(answered)) {
                INFO *candidate = lookup.value(shape, nullptr);
                if (candidate && candidate != entry && candidate->path != entry->path
                    && std::fabs(candidate->area) > area)
                    candidates.append(candidate);
            }
            std::sort(candidates.begin(), candidates.end(), [](const INFO *a, const INFO *b) {
                return std::fabs(a->area) < std::fabs(b->area)
                    || (std::fabs(a->area) == std::fabs(b->area) && a->index < b->index);
            });
            for (INFO *candidate : std::as_const(candidates)) {
                const float candidateArea = std::fabs(candidate->area);
                if (best && !(candidateArea < std::fabs(best->area)))
                    break;
                if (contains(candidate))
                    best = candidate;
            }
        }
        if (best) {
            entry->parent = best;
            best->children.append(entry);
            contained[size_t(entry->index)] = 1;
            if (gridBuilt)
                query.Remove(entry->shape);
        }
    }

    for (INFO *entry : std::as_const(entries)) {
        if (entry->parent)
            continue;
        if (markHoles && entry->path)
            entry->path->treeFlags
                &= uint8_t(~(PathTreeFlag::Hole | PathTreeFlag::HoleAmongClosed));
        SetDepths(entry);
    }
    if (logTiming && Core_Clock::MonotonicMs() > 0)
        qDebug() << "PathTree build:" << Core_Clock::MonotonicMs();
}

void PathTree::SetDepths(INFO *entry)
{
    for (INFO *child : std::as_const(entry->children)) {
        child->depth = entry->depth + 1;
        if (markHoles && child->path) {
            bool hole = entry->depth % 2 == 0;
            bool holeAmongClosed = hole;
            for (const INFO *ancestor = entry; ancestor; ancestor = ancestor->parent) {
                if (!ancestor->closed)
                    holeAmongClosed = !holeAmongClosed;
            }
            uint8_t &bits = child->path->treeFlags;
            bits = uint8_t((bits & ~(PathTreeFlag::Hole | PathTreeFlag::HoleAmongClosed))
                           | (hole ? PathTreeFlag::Hole : 0u)
                           | (holeAmongClosed ? PathTreeFlag::HoleAmongClosed : 0u));
        }
        SetDepths(child);
    }
}
