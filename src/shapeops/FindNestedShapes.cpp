#include "shapeops/FindNestedShapes.h"

#include "geometry/PathTree.h"
#include "shapes/Shape.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace {

int CountNestedOuters(const PathTree::INFO *entry)
{
    int count = 0;
    for (const PathTree::INFO *child : entry->children) {
        if (child->depth % 2 == 0)
            ++count;
        count += CountNestedOuters(child);
    }
    return count;
}

} // namespace

FindNestedShapes::~FindNestedShapes() { Release(); }

void FindNestedShapes::Release()
{
    qDeleteAll(results);
    results.clear();
    source.clear();
}

void FindNestedShapes::Execute(const QList<Shape *> &shapes, PathTree *tree)
{
    Release();
    source = shapes;
    std::unique_ptr<PathTree> own;
    if (!tree) {
        own = std::make_unique<PathTree>();
        own->markHoles = true;
        own->BuildFrom(source, false, false, false, nullptr, 0, 0);
        tree = own.get();
    }
    QHash<const PathTree::INFO *, RESULT *> byEntry;
    for (const PathTree::INFO *entry : std::as_const(tree->entries)) {
        if (!entry || !entry->shape || !entry->path || entry->depth % 2 != 0)
            continue;
        auto *result = new RESULT;
        result->shapes.append(entry->shape);
        result->bounds = *entry->shape->GetBounds();
        for (const PathTree::INFO *hole : entry->children) {
            if (!hole->shape)
                continue;
            result->shapes.append(hole->shape);
            result->bounds.Include(*hole->shape->GetBounds());
        }
        result->nestedCount = CountNestedOuters(entry);
        byEntry.insert(entry, result);
        results.append(result);
    }
    for (auto it = byEntry.cbegin(); it != byEntry.cend(); ++it) {
        const PathTree::INFO *hole = it.key()->parent;
        if (hole && hole->parent)
            it.value()->parent = byEntry.value(hole->parent, nullptr);
    }
    std::stable_sort(results.begin(), results.end(), [](const RESULT *a, const RESULT *b) {
        return a->nestedCount < b->nestedCount;
    });
}

void FindNestedShapes::OrderResults(Point2 start)
{
    NearestCentreWalk(
        results, start,
        [](const RESULT *a, const RESULT *b) { return a->nestedCount == b->nestedCount; },
        [](const RESULT *r) { return std::optional<Point2>(r->bounds.GetCenter()); });
}
