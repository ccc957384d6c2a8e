#include "UndoDuplicateShapes.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

UndoCopyShapesBase::UndoCopyShapesBase(ShapeCopier::OperationLinks links)
    : m_copier(Globs::Proj(), links)
{
}

UndoCopyShapesBase::~UndoCopyShapesBase()
{
    if (m_held)
        m_copier.DeleteCopies(false);
}

void UndoCopyShapesBase::MakeCopies(const QList<Shape *> &shapes, const Point2 *offset)
{
    m_copier.CopyShapes(shapes, 0);
    for (Shape *copy : m_copier.Output()) {
        if (copy->GetType() == ShapeType::VirtualArray)
            continue;
        copy->ClearFlags(ShapeFlag::locked);
        if (offset)
            copy->Translate(*offset);
        m_toSelect.append(copy);
    }
    m_copier.FixAssociations();
    m_copier.FixArrays();
}

void UndoCopyShapesBase::Redo()
{
    UndoShapeLinks::RestoreLinks(m_outLinks);
    m_outLinks.clear();
    if (Project *project = Globs::Proj()) {
        for (Shape *copy : m_copier.Output())
            project->AddShape(copy, true);
    }
    m_copier.SetAssociations();
    m_held = false;
    Core_MainSelection::Replace(m_toSelect);
    AfterRedo();
}

void UndoCopyShapesBase::Undo()
{
    m_copier.ClearAssociations();
    if (Project *project = Globs::Proj()) {
        for (Shape *copy : m_copier.Output())
            project->RemoveShape(copy, true);
    }
    UndoShapeLinks::DropFromSelection(m_copier.Output());
    m_outLinks = UndoShapeLinks::TakeLinks(m_copier.Output());
    m_held = true;
    AfterUndo();
}

UndoDuplicateShapes::UndoDuplicateShapes(const QList<Shape *> &shapes,
                                         ShapeCopier::OperationLinks links)
    : UndoCopyShapesBase(links)
    , m_selectionBefore(Core_MainSelection::Shapes())
{
    MakeCopies(shapes, nullptr);
    for (Shape *shape : shapes) {
        if (shape && shape->GetType() != ShapeType::VirtualArray)
            m_duplicated.append(shape);
    }
    Redo();
}

void UndoDuplicateShapes::AfterRedo() { SendLaserEvent(LE_SHAPES_EDITED); }

void UndoDuplicateShapes::AfterUndo()
{
    // The selection as it was, arrays included: when the duplicated shapes
    // were the selection (as always from the menu) they are exactly these.
    Core_MainSelection::Replace(m_selectionBefore.isEmpty() ? m_duplicated : m_selectionBefore);
    SendLaserEvent(LE_SHAPES_EDITED);
}

UndoPasteShapes::UndoPasteShapes(const QList<Shape *> &shapes, const Point2 &offset)
    : UndoCopyShapesBase(ShapeCopier::NoOperations)
    , m_selectionBefore(Core_MainSelection::Shapes())
{
    MakeCopies(shapes, &offset);
    Redo();
}

void UndoPasteShapes::AfterRedo()
{
    SendLaserEvent(LE_LAYERS_CHANGED);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoPasteShapes::AfterUndo()
{
    Core_MainSelection::Replace(m_selectionBefore);
    SendLaserEvent(LE_LAYERS_CHANGED);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}
