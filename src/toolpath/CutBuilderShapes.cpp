// Which shapes an operation cuts, and the flat paths the generators read.
#include "toolpath/CutBuilder.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/GeometryTolerances.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "document/ShapeIterator.h"
#include "operations/Cut_Cnc.h"
#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapeops/GeometryCheck.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

// Links every copy an array bakes to the operations of its source shape.
class CopyShapeOperations : public ShapeCopyCallback {
public:
    explicit CopyShapeOperations(OperationsManager *operations)
        : m_operations(operations)
    {
    }
    void Callback(Shape *copy, const Shape *source) override
    {
        if (!m_operations || !copy || !source)
            return;
        const QList<CutSetting *> ops = m_operations->GetOperationsForShape(source, false);
        if (!ops.isEmpty())
            m_operations->Link(copy, ops);
    }

private:
    OperationsManager *m_operations;
};

std::function<Shape *(Shape *, Layer *, CutSetting *)> &ModelDepthMaker()
{
    static std::function<Shape *(Shape *, Layer *, CutSetting *)> maker;
    return maker;
}

} // namespace

void CutBuilder::SetModelDepthBitmapMaker(
    std::function<Shape *(Shape *model, Layer *layer, CutSetting *cut)> maker)
{
    ModelDepthMaker() = std::move(maker);
}

bool CutBuilder::IsShapeAllowedForCurrentPage(Shape *shape) const
{
    if (!shape)
        return false;
    if (pageShapes.contains(shape) || bakedShapes.contains(shape))
        return true;
    if (pageShapes.isEmpty())
        return false;
    for (Shape *walk = shape; walk; walk = walk->parent) {
        if (walk->array && pageShapes.contains(walk->array))
            return true;
    }
    return false;
}

void CutBuilder::AddAutoLayerShapesFor(QList<Shape *> &shapes, const Cut_Cnc *op) const
{
    if (!op->doAutoUseLayer || op->autoUseLayer >= ENG.layers.size())
        return;
    Project *project = Globs::Proj();
    if (!project)
        return;
    QSet<Shape *> known(shapes.cbegin(), shapes.cend());
    const Preferences *prefs = Globs::Prefs();
    const bool discard = prefs && prefs->DiscardOutOfBoundsShapes;
    const Point2 size = Globs::CurrentSize();
    const Rect2 workspace(Point2(0.0f, 0.0f), size);
    for (Shape *shape : project->GetUngroupedLayerShapes(ENG.layers.at(op->autoUseLayer))) {
        if (known.contains(shape))
            continue;
        if (discard && !workspace.Contains(*shape->GetBounds()))
            continue;
        shapes.append(shape);
        known.insert(shape);
    }
}

void CutBuilder::RecursivelyFindUsedArrays(Shape *shape, QSet<ArrayShape *> &arrays,
                                           bool includeParents)
{
    if (!shape)
        return;
    if (includeParents) {
        for (Shape *walk = shape; walk; walk = walk->parent) {
            if (walk->array && walk->array->GetType() == ShapeType::VirtualArray)
                arrays.insert(static_cast<ArrayShape *>(walk->array));
        }
    }
    if (shape->GetType() == ShapeType::Group) {
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
             child = GroupShape::NextSibling(child))
            RecursivelyFindUsedArrays(child, arrays, false);
    } else if (shape->GetType() == ShapeType::VirtualArray && shape->array
               && shape->array->GetType() == ShapeType::VirtualArray) {
        arrays.insert(static_cast<ArrayShape *>(shape->array));
    }
}

void CutBuilder::BakeArrayShapes(ArrayShape *array, OperationsManager *operations)
{
    CopyShapeOperations callback(operations);
    ShapeCopyCallback *savedHook = array->layout.copyHook;
    array->layout.copyHook = &callback;
    const QList<Shape *> copies = array->BakeArray();
    array->layout.copyHook = savedHook;
    for (Shape *copy : copies) {
        // Fresh copies are dirty, so no cached record can stand for them.
        copy->MarkTransformChanged();
        copy->MarkContentChanged();
        deleteLater.append(copy);
        for (Shape *shape : ShapeIterator::GetUngroupedShapes(copy))
            bakedShapes.insert(shape);
    }
}

void CutBuilder::RecursivelyFlattenShapes(Shape *shape, QList<Shape *> &out)
{
    switch (shape->GetType()) {
    case ShapeType::Bitmap: {
        Shape *copy = shape->Copy(nullptr);
        copy->flatParent = shape->parent;
        copy->parent = nullptr;
        copy->SetXForm(GetShapeWorldTransform(shape));
        AddFlattenedPath(copy, shape, out);
        return;
    }
    case ShapeType::Model: {
        const auto &maker = ModelDepthMaker();
        Shape *bitmap = maker ? maker(shape, shape->GetLayer(), shape->GetCut()) : nullptr;
        if (!bitmap)
            return;
        bitmap->flatParent = shape->parent;
        bitmap->SetXForm(GetShapeWorldTransform(shape));
        AddFlattenedPath(bitmap, shape, out);
        return;
    }
    case ShapeType::Group:
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
             child = GroupShape::NextSibling(child)) {
            child->flatParent = static_cast<GroupShape *>(shape);
            RecursivelyFlattenShapes(child, out);
        }
        return;
    case ShapeType::VirtualArray:
        return;
    default:
        break;
    }
    PathShape *path = shape->FlattenToPath(OutputToleranceMm());
    if (!path->IsCompound()) {
        path->Close(SubpathCloseToleranceMm, false);
        AddFlattenedPath(path, shape, out);
        return;
    }
    shape->Tabs(true, false);
    shape->SetAutoTabs(false);
    QList<PathShape *> pieces;
    path->CompoundToPaths(pieces);
    for (PathShape *piece : std::as_const(pieces)) {
        piece->Close(SubpathCloseToleranceMm, false);
        piece->flatParent = path->flatParent;
        piece->SetFlags(ShapeFlag::flattened);
        AddFlattenedPath(piece, shape, out);
    }
    if (pieces.isEmpty()) {
        AddFlattenedPath(path, shape, out);
        return;
    }
    delete path;
}

void CutBuilder::AddFlattenedPath(Shape *flat, Shape *source, QList<Shape *> &out)
{
    const int type = flat->GetType();
    if (type == ShapeType::Path || type == ShapeType::Bitmap) {
        flatSources.insert(flat, source);
        out.append(flat);
        return;
    }
    qDebug().noquote() << "Can't add this shape type to flattened paths:"
                       << flat->GetTypeAsString();
    delete flat;
}

int CutBuilder::CountIntersections(const QList<Shape *> &shapes)
{
    QElapsedTimer timer;
    timer.start();
    QList<PathShape *> paths;
    for (Shape *shape : shapes) {
        if (shape && shape->GetType() == ShapeType::Path && shape->HasFlag(ShapeFlag::flattened))
            paths.append(static_cast<PathShape *>(shape));
    }
    GeometryCheck check;
    check.SetFlatSources(paths);
    check.FindIntersections();
    const int count = int(check.selfCrossings.size() + check.mutualCrossings.size());
    qDebug().noquote() << "Intersection check took" << timer.elapsed() << "ms";
    return count;
}

void CutBuilder::OrderFromStartPoints(QList<Shape *> &shapes)
{
    for (Shape *shape : std::as_const(shapes)) {
        if (shape->GetType() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        if (path->StartV < 0 || path->IsClosed() || path->verts.isEmpty())
            continue;
        // Direction is the path's reverse-start mark: cut from the end.
        if (path->StartV >= path->verts.size() - 1)
            path->Direction = 1;
    }
}
