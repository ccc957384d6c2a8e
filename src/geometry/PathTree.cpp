#include "PathTree.h"

#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>

namespace {

// The progress dialog is updated at most this often (ms).
constexpr qint64 PathTreeProgressIntervalMs = 250;
// Only paths of at least this many vertices enclose anything.
constexpr int PathTreeMinContainerVertices = 3;

bool pathTreeHasOutline(const Shape *shape)
{
    return shape
        && (shape->GetType() == ShapeType::Path || shape->GetType() == ShapeType::Bitmap);
}

} // namespace

PathTree::~PathTree()
{
    Release();
}

void PathTree::Release()
{
    qDeleteAll(entries);
    entries.clear();
    lookup.clear();
}

void PathTree::BuildFrom(const QList<Shape *> &shapes, bool, bool skipFlaggedContainers, bool,
                         QProgressDialog *dialog, int progressMin, int progressMax)
{
    Release();
    QElapsedTimer timer;
    timer.start();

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
        path->treeIndex = int(i);
        lookup.insert(shape, entry);
        withPath.append(entry);
    }
    if (flatOnly)
        return;

    // A contained path needs a container of larger area: walking from the
    // smallest up, the first container found among the larger is the
    // smallest one.
    std::sort(withPath.begin(), withPath.end(), [](const INFO *a, const INFO *b) {
        return std::fabs(a->area) < std::fabs(b->area);
    });
    const auto canContain = [this, skipFlaggedContainers](const INFO *entry) {
        if (entry->path->verts.size() < PathTreeMinContainerVertices)
            return false;
        if (!entry->closed && !openContainers)
            return false;
        return !(skipFlaggedContainers && (entry->path->treeFlags & PathTreeFlag::NoContainer));
    };

    qint64 lastProgress = timer.elapsed();
    const qsizetype count = withPath.size();
    for (qsizetype position = 0; shapes.size() >= 2 && position < count; ++position) {
        if (dialog && timer.elapsed() - lastProgress > PathTreeProgressIntervalMs) {
            lastProgress = timer.elapsed();
            dialog->setValue(progressMin
                             + int(double(position) / double(count) * (progressMax - progressMin)));
            if (dialog->wasCanceled())
                return;
        }
        INFO *entry = withPath.at(position);
        const float area = std::fabs(entry->area);
        const Rect2 box = *entry->path->GetBounds();
        for (qsizetype other = position + 1; other < count; ++other) {
            INFO *candidate = withPath.at(other);
            if (!(std::fabs(candidate->area) > area) || !canContain(candidate))
                continue;
            if (!candidate->path->GetBounds()->Contains(box))
                continue;
            if (candidate->path->Contains(entry->path)) {
                entry->parent = candidate;
                candidate->children.append(entry);
                break;
            }
        }
    }

    for (INFO *entry : std::as_const(entries)) {
        if (entry->parent)
            continue;
        if (markHoles && entry->path)
            entry->path->treeFlags &= uint8_t(~(PathTreeFlag::Hole | PathTreeFlag::HoleAmongClosed));
        SetDepths(entry);
    }
    if (logTiming && timer.elapsed() > 0)
        qDebug() << "PathTree build:" << timer.elapsed();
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
