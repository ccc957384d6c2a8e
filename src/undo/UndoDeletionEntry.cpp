#include "UndoDeletionEntry.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "operations/CutSetting.h"
#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

#include <QSet>

void UndoDeletionEntry::Relink() const { UndoShapeLinks::RestoreLinks(links); }

UndoDeletionEntry UndoDeletionEntry::Make(Shape *shape)
{
    UndoDeletionEntry entry;
    entry.shape = shape;
    entry.parent = shape->parent;
    entry.owner = UndoShapeLinks::OwnerOf(shape);
    entry.attachment = UndoShapeLinks::AttachmentOf(shape);
    entry.links = UndoShapeLinks::LinksOf({ shape });
    entry.selected = shape->HasFlag(ShapeFlag::selected);
    if (shape->GetType() == ShapeType::VirtualArray) {
        entry.sources = static_cast<ArrayShape *>(shape)->sources;
        for (Shape *source : std::as_const(entry.sources))
            entry.sourceOperations.append(
                Globs::Operations()->GetOperationsForShape(source, false));
    } else {
        entry.array = static_cast<ArrayShape *>(shape->array);
    }
    return entry;
}

void UndoDeletionEntry::BreakLinks(Project *project, int pageForArray)
{
    if (owner)
        UndoShapeLinks::Detach(project, owner, shape);
    if (attachment)
        UndoShapeLinks::Detach(project, shape, attachment);
    arrayRemoved = false;
    if (array) {
        arrayIndex = int(array->sources.indexOf(shape));
        shape->array = nullptr;
        const bool membersLeft = array->RemoveShape(shape, true);
        const int holding = project ? project->FindPageOf(array) : -1;
        if (!membersLeft && holding >= 0 && (pageForArray < 0 || pageForArray == holding)) {
            arrayRemoved = true;
            arrayPredecessor = UndoShapeLinks::Predecessor(array);
            arrayPage = holding;
            arraySelected = array->HasFlag(ShapeFlag::selected);
            project->RemoveShapeFromPage(array, true, holding);
            UndoShapeLinks::DropFromSelection({ array });
        }
    }
    if (!sources.isEmpty()) {
        auto *deletedArray = static_cast<ArrayShape *>(shape);
        deletedArray->DisassociateShapes();
        const QList<Shape *> current = deletedArray->sources;
        for (Shape *source : current)
            deletedArray->RemoveShape(source, true);
    }
}

void UndoDeletionEntry::RestoreLinks(Project *project)
{
    if (arrayRemoved && project)
        project->AddShapeToPage(array, true, arrayPage, arrayPredecessor == nullptr,
                                arrayPredecessor);
    if (owner)
        UndoShapeLinks::Attach(project, owner, shape);
    if (attachment)
        UndoShapeLinks::Attach(project, shape, attachment);
    if (array) {
        array->AddShape(shape, true, false);
        UndoShapeLinks::MoveArraySource(array, shape, arrayIndex);
        shape->array = array;
    }
    if (!sources.isEmpty()) {
        auto *deletedArray = static_cast<ArrayShape *>(shape);
        // A source deleted in the same step may have come back already: the
        // recorded order wins.
        const QList<Shape *> current = deletedArray->sources;
        for (Shape *source : current)
            deletedArray->RemoveShape(source, false);
        deletedArray->AddShapes(sources);
        for (qsizetype i = 0; i < sources.size(); ++i)
            Globs::Operations()->Link(sources.at(i), sourceOperations.value(i));
        deletedArray->RebuildArray(true);
    }
}

void UndoDeleteOwned(const QList<UndoDeletionEntry> &entries, const QList<Shape *> &extra)
{
    QSet<Shape *> freed;
    auto release = [&freed](Shape *shape) {
        if (shape && !freed.contains(shape)) {
            freed.insert(shape);
            delete shape;
        }
    };
    for (const UndoDeletionEntry &entry : entries) {
        release(entry.shape);
        if (entry.arrayRemoved)
            release(entry.array);
    }
    for (Shape *shape : extra)
        release(shape);
}

UndoOperationPriorities UndoSaveOperationPriorities()
{
    UndoOperationPriorities saved;
    QSet<CutSetting *> seen;
    auto keep = [&](CutSetting *op) {
        if (op && op->refCount > 0 && !seen.contains(op)) {
            seen.insert(op);
            saved.append(qMakePair(op, op->priority));
        }
    };
    for (const QList<CutSetting *> &list : ENG.cutSettingLists) {
        for (CutSetting *op : list)
            keep(op);
    }
    for (CutSetting *op : Globs::Operations()->GetOperations())
        keep(op);
    return saved;
}

void UndoRestoreOperationPriorities(const UndoOperationPriorities &saved)
{
    for (const auto &[op, priority] : saved)
        op->priority = priority;
}
