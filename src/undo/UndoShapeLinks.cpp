#include "UndoShapeLinks.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "document/Selection.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"

namespace UndoShapeLinks {

void PathRefresh(Shape *shape)
{
    if (!shape)
        return;
    shape->SetFlags(ShapeFlag::closedDirty | ShapeFlag::sealedDirty | ShapeFlag::pathDirty);
    shape->SetTabsDirty();
    shape->MarkShapeDirty();
}

void ShapeRefresh(Shape *shape)
{
    if (!shape)
        return;
    shape->SetFlags(ShapeFlag::closedDirty | ShapeFlag::sealedDirty | ShapeFlag::boundsDirty
                    | ShapeFlag::controlBoundsDirty | ShapeFlag::invXFormDirty
                    | ShapeFlag::toolpathDirty);
    shape->SetTabsDirty();
    shape->SetChildrenDirty();
    shape->MarkShapeDirty();
}

Shape *OwnerOf(const Shape *shape)
{
    if (shape && shape->HasFlag(ShapeFlag::isUsed))
        return shape->usedBy;
    return nullptr;
}

Shape *AttachmentOf(const Shape *shape)
{
    if (!shape || !shape->HasFlag(ShapeFlag::usesOther))
        return nullptr;
    if (shape->GetType() == ShapeType::Text)
        return static_cast<const TextShape *>(shape)->pathShape;
    if (shape->GetType() == ShapeType::Bitmap)
        return static_cast<const BitmapShape *>(shape)->cropShape;
    return nullptr;
}

void Attach(Project *project, Shape *owner, Shape *attachment)
{
    if (!owner || !attachment)
        return;
    if (owner->GetType() == ShapeType::Text) {
        static_cast<TextShape *>(owner)->pathShape = attachment;
    } else if (owner->GetType() == ShapeType::Bitmap) {
        auto *bitmap = static_cast<BitmapShape *>(owner);
        bitmap->cropShape = attachment;
        bitmap->cropDirty = true;
        bitmap->mapsDirty = true;
    }
    owner->SetFlags(ShapeFlag::usesOther);
    attachment->usedBy = owner;
    attachment->SetFlags(ShapeFlag::isUsed);
    if (project)
        project->SetAssociation(owner, attachment);
    owner->SetFlags(ShapeFlag::ContentChangedMask);
    owner->MarkShapeDirty();
}

void Detach(Project *project, Shape *owner, Shape *attachment)
{
    if (!owner)
        return;
    if (owner->GetType() == ShapeType::Text)
        static_cast<TextShape *>(owner)->pathShape = nullptr;
    else if (owner->GetType() == ShapeType::Bitmap)
        static_cast<BitmapShape *>(owner)->RemoveCropShape();
    owner->ClearFlags(ShapeFlag::usesOther);
    if (attachment) {
        attachment->usedBy = nullptr;
        attachment->ClearFlags(ShapeFlag::isUsed);
    }
    if (project)
        project->ClearAssociation(owner);
    owner->SetFlags(ShapeFlag::ContentChangedMask);
    owner->MarkShapeDirty();
}

void DropFromSelection(const QList<Shape *> &shapes)
{
    Selection *selection = Core_MainSelection::Get();
    if (!selection)
        return;
    for (Shape *shape : shapes) {
        if (selection->Contains(shape))
            selection->Remove(shape);
    }
}

namespace {

void LinksUnder(Shape *shape, SavedLinks &links)
{
    if (shape->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            LinksUnder(child, links);
        return;
    }
    QList<CutSetting *> operations = Globs::Operations()->GetOperationsForShape(shape, false);
    if (!operations.isEmpty())
        links.append(qMakePair(shape, operations));
}

} // namespace

SavedLinks LinksOf(const QList<Shape *> &shapes)
{
    SavedLinks links;
    for (Shape *shape : shapes) {
        if (shape)
            LinksUnder(shape, links);
    }
    return links;
}

SavedLinks TakeLinks(const QList<Shape *> &shapes)
{
    const SavedLinks links = LinksOf(shapes);
    for (const auto &link : links)
        Globs::Operations()->Unlink_Direct(link.first);
    return links;
}

void RestoreLinks(const SavedLinks &links)
{
    for (const auto &link : links)
        Globs::Operations()->Link(link.first, link.second);
}

Shape *Predecessor(const Shape *shape)
{
    return shape ? static_cast<Shape *>(shape->prev) : nullptr;
}

void MoveArraySource(ArrayShape *array, Shape *source, int index)
{
    if (!array || index < 0 || index >= array->sources.size())
        return;
    const qsizetype at = array->sources.indexOf(source);
    if (at >= 0 && at != index)
        array->sources.move(at, index);
}

} // namespace UndoShapeLinks
