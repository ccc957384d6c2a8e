#include "UndoMarkers.h"

#include "core/LaserEvent.h"

std::function<void(int tool)> UndoGenerateTangentCircle::s_setEditMode;

void UndoGenerateTangentCircle::Undo()
{
    if (s_setEditMode)
        s_setEditMode(SelectionTool);
}

void UndoGenerateTangentCircle::Redo()
{
    if (s_setEditMode)
        s_setEditMode(TangentCircleTool);
}

UndoShapeLEEvents::UndoShapeLEEvents() { Redo(); }

void UndoShapeLEEvents::Undo() { Redo(); }

void UndoShapeLEEvents::Redo()
{
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}
