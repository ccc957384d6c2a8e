#include "UndoEraseShapes.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/OperationsManager.h"
#include "document/Selection.h"
#include "document/Project.h"
#include "shapes/GroupShape.h"
#include "undo/UndoShapeLinks.h"

#include <QSet>

UndoEraseShapes::UndoEraseShapes(const QList<Record> &records)
    : m_records(records)
    , m_page(Globs::Proj() ? Globs::Proj()->CurrentPage() : 0)
{
    for (Record &record : m_records) {
        record.parent = record.shape->parent;
        record.operations = Globs::Operations()->GetOperationsForShape(record.shape, false);
    }
    Redo();
}

UndoEraseShapes::~UndoEraseShapes()
{
    for (const Record &record : std::as_const(m_records)) {
        if (m_ownsErased)
            delete record.shape;
        else
            qDeleteAll(record.pieces);
    }
}

void UndoEraseShapes::Insert(const Record &record, Shape *shape, Shape *after)
{
    if (record.parent) {
        record.parent->AddShape(shape, after, false);
        shape->UpdateRefCounts(+1);
    } else if (Project *project = Globs::Proj()) {
        project->AddShapeToPage(shape, true, m_page, true, after);
    }
}

void UndoEraseShapes::Remove(const Record &record, Shape *shape)
{
    if (record.parent) {
        record.parent->RemoveShape(shape, false);
        shape->UpdateRefCounts(-1);
    } else if (Project *project = Globs::Proj()) {
        project->RemoveShapeFromPage(shape, true, m_page);
    }
}

void UndoEraseShapes::Redo()
{
    Selection *selection = Core_MainSelection::Get();
    OperationsManager *operations = Globs::Operations();
    for (Record &record : m_records) {
        record.selected = selection && selection->Contains(record.shape);
        // Shapes join the document linked and leave it linked, so the
        // operations' and layers' use counts follow the swap.
        if (!record.operations.isEmpty())
            operations->Link(record.pieces, record.operations);
        Shape *after = UndoShapeLinks::Predecessor(record.shape);
        for (Shape *piece : std::as_const(record.pieces)) {
            Insert(record, piece, after);
            after = piece;
        }
        if (record.selected) {
            selection->Remove(record.shape);
            for (Shape *piece : std::as_const(record.pieces))
                selection->Add(piece);
        }
        Remove(record, record.shape);
        operations->Unlink(record.shape, nullptr);
    }
    RefreshParents();
    m_ownsErased = true;
    SendEvents();
}

void UndoEraseShapes::Undo()
{
    Selection *selection = Core_MainSelection::Get();
    OperationsManager *operations = Globs::Operations();
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        const Record &record = *it;
        Shape *after = record.pieces.isEmpty() ? nullptr
                                               : UndoShapeLinks::Predecessor(record.pieces.first());
        if (!record.operations.isEmpty())
            operations->Link(record.shape, record.operations);
        Insert(record, record.shape, after);
        for (Shape *piece : record.pieces) {
            if (record.selected && selection)
                selection->Remove(piece);
            Remove(record, piece);
            operations->Unlink(piece, nullptr);
        }
        if (record.selected && selection)
            selection->Add(record.shape);
    }
    RefreshParents();
    m_ownsErased = false;
    SendEvents();
}

void UndoEraseShapes::RefreshParents()
{
    QSet<GroupShape *> done;
    for (const Record &record : std::as_const(m_records)) {
        if (record.parent && !done.contains(record.parent)) {
            done.insert(record.parent);
            UndoShapeLinks::ShapeRefresh(record.parent);
        }
    }
}

void UndoEraseShapes::SendEvents()
{
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
    SendLaserEvent(LE_SELECTION_CHANGED);
}
