#include "Project.h"

#include "ShapeIterator.h"

#include "core/Globs.h"
#include "core/MinList.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "core/Layer.h"

namespace {

int queryLayerIndex(const Shape *shape) { return shape->layer ? shape->layer->index : 0; }

// Filled, closed, above the layer threshold and containing the point.
bool queryQualifiesAsFilled(Shape *shape, const Point2 &pt, int topLayer, bool includeHidden)
{
    if (!includeHidden && shape->IsHidden())
        return false;
    const Rect2 *bounds = shape->GetBounds();
    if (!bounds || !bounds->Contains(pt))
        return false;
    const CutSetting *cut = shape->GetCut();
    if (!cut || !cut->IsFilled())
        return false;
    if (queryLayerIndex(shape) <= topLayer || !shape->IsClosed())
        return false;
    PathShape *path = shape->GetPath();
    return path && path->Contains(pt, nullptr);
}

// The top-level shapes of a page to test; hidden ones only on request.
template<typename Visit> void queryTopLevel(const MinList *list, bool includeHidden, Visit visit)
{
    if (!list)
        return;
    for (MinNode *n = list->head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (!includeHidden && shape->IsHidden())
            continue;
        if (!visit(shape))
            return;
    }
}

} // namespace

bool Project::GetShapesCrossingNear(const Point2 &pt, float tolerance, QList<Shape *> &out,
                                    bool includeHidden, bool stopAtFirst)
{
    bool stopped = false;
    queryTopLevel(PageShapes(currentPage), includeHidden, [&](Shape *shape) {
        if (!shape->PathCrosses(pt, tolerance, nullptr, false))
            return true;
        out.append(shape);
        stopped = stopAtFirst;
        return !stopAtFirst;
    });
    return stopped || !out.isEmpty();
}

bool Project::GetShapesCrossing(const Rect2 &r, QList<Shape *> &out, bool includeHidden)
{
    queryTopLevel(PageShapes(currentPage), includeHidden, [&](Shape *shape) {
        const Rect2 *b = shape->GetBounds();
        if (b && b->Intersects(r) && shape->PathCrosses(r, false))
            out.append(shape);
        return true;
    });
    return !out.isEmpty();
}

bool Project::GetShapesContainedBy(const Rect2 &r, QList<Shape *> &out, bool includeHidden)
{
    queryTopLevel(PageShapes(currentPage), includeHidden, [&](Shape *shape) {
        const Rect2 *b = shape->GetBounds();
        if (b && r.Contains(*b))
            out.append(shape);
        return true;
    });
    return !out.isEmpty();
}

bool Project::GetShapesCrossingOrContainedBy(const Rect2 &r, QList<Shape *> &out,
                                             bool includeHidden)
{
    queryTopLevel(PageShapes(currentPage), includeHidden, [&](Shape *shape) {
        const Rect2 *b = shape->GetBounds();
        if (!b)
            return true;
        if (r.Contains(*b) || (b->Intersects(r) && shape->PathCrosses(r, false)))
            out.append(shape);
        return true;
    });
    return !out.isEmpty();
}

Shape *Project::GetTopFilledShapeContaining(const Point2 &pt, int &topLayer, bool includeHidden)
{
    Shape *result = nullptr;
    const MinList *list = PageShapes(currentPage);
    if (!list)
        return nullptr;
    for (MinNode *n = list->head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shape->GetType() == ShapeType::VirtualArray)
            continue;
        if (!includeHidden && shape->IsHidden())
            continue;
        const Rect2 *bounds = shape->GetBounds();
        if (!bounds || !bounds->Contains(pt))
            continue;
        if (shape->GetType() == ShapeType::Group) {
            bool memberQualified = false;
            ShapeIterator it(static_cast<GroupShape *>(shape)->FirstChild());
            for (bool more = *it != nullptr; more; more = it.Next(true)) {
                Shape *member = *it;
                if (member->GetType() == ShapeType::Group)
                    continue;
                if (queryQualifiesAsFilled(member, pt, topLayer, includeHidden)) {
                    topLayer = queryLayerIndex(member);
                    memberQualified = true;
                }
            }
            if (memberQualified)
                result = shape;
        } else if (queryQualifiesAsFilled(shape, pt, topLayer, includeHidden)) {
            topLayer = queryLayerIndex(shape);
            result = shape;
        }
    }
    return result;
}

Shape *Project::GetTopFilledShapeContaining(const Point2 &pt, bool includeHidden)
{
    int topLayer = -1;
    return GetTopFilledShapeContaining(pt, topLayer, includeHidden);
}

template<typename Test>
QList<Shape *> Project::collectMatchingShapes(const Test &matches, QList<Shape *> *inGroups)
{
    QList<Shape *> result;
    QList<Shape *> grouped;
    // The open project's page decides emptiness, as the selection commands
    // expect; a project that is not open answers for its own page.
    const Project *open = Globs::Proj();
    if ((open ? open : this)->FirstShape() == nullptr || !FirstShape()) {
        if (inGroups)
            inGroups->clear();
        return result;
    }
    ShapeIterator it(FirstShape());
    bool more = *it != nullptr;
    while (more) {
        Shape *shape = *it;
        bool descend = true;
        if (shape->GetPath() && matches(shape)) {
            result.append(shape);
            if (shape->parent)
                grouped.append(shape);
        } else if (shape->GetType() == ShapeType::Group) {
            int withPath = 0;
            bool uniform = true;
            ShapeIterator members(static_cast<GroupShape *>(shape)->FirstChild());
            for (bool m = *members != nullptr; m; m = members.Next(true)) {
                if ((*members)->GetType() == ShapeType::Group || !(*members)->GetPath())
                    continue;
                ++withPath;
                uniform = uniform && matches(*members);
            }
            if (uniform && withPath > 0) {
                result.append(shape);
                if (shape->parent)
                    grouped.append(shape);
                descend = false;
            }
        }
        more = it.Next(descend);
    }
    if (inGroups)
        *inGroups = grouped;
    return result;
}

QList<Shape *> Project::GetAllLayerShapes(Layer *layer, QList<Shape *> *inGroups)
{
    if (!layer)
        return {};
    return collectMatchingShapes([layer](Shape *s) { return s->layer == layer; }, inGroups);
}

QList<Shape *> Project::GetAllOpShapes(CutSetting *op, QList<Shape *> *inGroups)
{
    if (!op)
        return {};
    return collectMatchingShapes([op](Shape *s) { return s->GetCut() == op; }, inGroups);
}

QList<Shape *> Project::GetUngroupedLayerShapes(const Layer *layer)
{
    QList<Shape *> result;
    if (!layer || !FirstShape())
        return result;
    ShapeIterator it(FirstShape());
    bool more = *it != nullptr;
    while (more) {
        Shape *shape = *it;
        bool descend = true;
        if (shape->GetType() == ShapeType::Group) {
            for (Shape *member : static_cast<GroupShape *>(shape)->GetAllChildren()) {
                if (member->GetPath() && member->layer == layer)
                    result.append(member);
            }
            descend = false;
        } else if (shape->GetPath() && shape->layer == layer) {
            result.append(shape);
        }
        more = it.Next(descend);
    }
    return result;
}

QList<Shape *> Project::GetUngroupedShapes(bool includeGroups)
{
    QList<Shape *> result;
    ShapeIterator it(FirstShape());
    for (bool more = *it != nullptr; more; more = it.Next(true)) {
        if ((*it)->GetType() != ShapeType::Group || includeGroups)
            result.append(*it);
    }
    return result;
}

void Project::GetShapesOnCurrentPage(QSet<Shape *> &out) const
{
    out.clear();
    ShapeIterator it(FirstShape());
    for (bool more = *it != nullptr; more; more = it.Next(true)) {
        if ((*it)->GetType() != ShapeType::Group)
            out.insert(*it);
    }
}

QList<Shape *> Project::GetAllUngroupedShapesAcrossPages(bool includeGroups)
{
    QList<Shape *> result;
    for (const czPage &page : std::as_const(pages)) {
        if (!page.shapes || !page.shapes->head)
            continue;
        ShapeIterator it(static_cast<Shape *>(page.shapes->head));
        for (bool more = *it != nullptr; more; more = it.Next(true)) {
            if ((*it)->GetType() != ShapeType::Group || includeGroups)
                result.append(*it);
        }
    }
    return result;
}
