#include "shapeops/GeometryCheck.h"

#include "core/GeometryTolerances.h"
#include "core/LineGeometry.h"
#include "geometry/SpatialPrimQuery.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"

#include <QHash>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr int GeometryCheckBuckets = 128;

// One primitive's chord in design coordinates, with the vertex indices that
// tell adjacent primitives of one path apart.
struct CheckChord {
    int path = 0;
    int p0 = 0;
    int p1 = 0;
    Point2 a;
    Point2 b;
};

struct CheckWorkerResult {
    QSet<Point2> self;
    QSet<Point2> mutual;
};

} // namespace

GeometryCheck::~GeometryCheck() { Release(); }

void GeometryCheck::SetSources(const QList<Shape *> &shapes)
{
    Release();
    ownsPaths = true;
    for (Shape *shape : shapes) {
        if (shape)
            shape->Flatten(paths, GeometryCheckFlattenToleranceMm);
    }
}

void GeometryCheck::SetFlatSources(const QList<PathShape *> &flatPaths)
{
    Release();
    ownsPaths = false;
    paths = flatPaths;
}

void GeometryCheck::Release()
{
    if (ownsPaths)
        qDeleteAll(paths);
    paths.clear();
    selfCrossings.clear();
    mutualCrossings.clear();
    ownsPaths = false;
}

void GeometryCheck::FindIntersections()
{
    selfCrossings.clear();
    mutualCrossings.clear();
    QList<PathShape *> indexed;
    for (PathShape *path : std::as_const(paths)) {
        if (path)
            indexed.append(path);
    }
    SpatialPrimQuery grid(GeometryCheckBuckets);
    grid.logBuild = false;
    grid.SetShapes(indexed, SpatialPrimQuery::PrimAll, false);
    if (grid.Columns() == 0 || grid.Rows() == 0)
        return;

    // Chords in design coordinates, mapped once; the grid filed them the
    // same way.
    QHash<PathShape *, int> pathIndex;
    std::vector<std::vector<CheckChord>> chords(static_cast<size_t>(indexed.size()));
    for (int k = 0; k < indexed.size(); ++k) {
        PathShape *path = indexed.at(k);
        pathIndex.insert(path, k);
        const Matrix2 world = GetShapeWorldTransform(path);
        std::vector<CheckChord> &list = chords[size_t(k)];
        list.resize(size_t(path->prims.size()));
        for (int i = 0; i < path->prims.size(); ++i) {
            const PRIM &prim = path->prims.at(i);
            if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= path->verts.size()
                || prim.p1 >= path->verts.size())
                continue;
            list[size_t(i)]
                = CheckChord { k, prim.p0, prim.p1, world.Map(path->verts.at(prim.p0).Pos()),
                               world.Map(path->verts.at(prim.p1).Pos()) };
        }
    }

    int workers = workerCount;
    if (workers <= 0) {
        workers = int(std::thread::hardware_concurrency()) / 2;
        if (workers < 2)
            workers = 1;
    }
    const int lastStart = std::max(1, std::min(grid.Columns(), grid.Rows()) - 1);
    workers = std::clamp(workers, 1, lastStart);
    std::vector<CheckWorkerResult> results(static_cast<size_t>(workers));

    auto work = [&](int k) {
        CheckWorkerResult &result = results[size_t(k)];
        QSet<SpatialPrimEntry> block;
        std::vector<const CheckChord *> entries;
        for (int row = k; row < lastStart; row += workers) {
            for (int column = 0; column < lastStart; ++column) {
                block.clear();
                grid.BucketContents(column, row, 2, 2, block);
                if (block.size() < 2)
                    continue;
                entries.clear();
                for (const SpatialPrimEntry &entry : std::as_const(block)) {
                    const int p = pathIndex.value(entry.path, -1);
                    if (p >= 0 && entry.index >= 0
                        && size_t(entry.index) < chords[size_t(p)].size())
                        entries.push_back(&chords[size_t(p)][size_t(entry.index)]);
                }
                // A fixed order, so a pair met in several blocks is always
                // computed the same way and counts once.
                std::sort(entries.begin(), entries.end());
                for (size_t i = 0; i < entries.size(); ++i) {
                    const CheckChord &s = *entries[i];
                    const float minX = std::min(s.a.x, s.b.x);
                    const float maxX = std::max(s.a.x, s.b.x);
                    const float minY = std::min(s.a.y, s.b.y);
                    const float maxY = std::max(s.a.y, s.b.y);
                    for (size_t j = i + 1; j < entries.size(); ++j) {
                        const CheckChord &t = *entries[j];
                        const bool samePath = s.path == t.path;
                        if (samePath
                            && (s.p0 == t.p0 || s.p0 == t.p1 || s.p1 == t.p0 || s.p1 == t.p1))
                            continue;
                        if ((t.a.x < minX && t.b.x < minX) || (t.a.x > maxX && t.b.x > maxX)
                            || (t.a.y < minY && t.b.y < minY) || (t.a.y > maxY && t.b.y > maxY))
                            continue;
                        Point2 crossing;
                        if (!SegmentsIntersect(s.a, s.b, t.a, t.b, crossing))
                            continue;
                        if (samePath)
                            result.self.insert(crossing);
                        else
                            result.mutual.insert(crossing);
                    }
                }
            }
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int k = 1; k < workers; ++k)
        threads.emplace_back(work, k);
    work(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const CheckWorkerResult &result : results) {
        selfCrossings.unite(result.self);
        mutualCrossings.unite(result.mutual);
    }
}
