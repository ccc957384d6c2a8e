#include "UndoToolRecords.h"

#include "ui/tools/ShapeMakerTool.h"

#include "core/LaserEvent.h"

#include <QCoreApplication>

// --- UndoShapeMakerStep -------------------------------------------------------------

UndoShapeMakerStep::UndoShapeMakerStep(UndoNode *inner, int run, int step)
    : m_inner(inner)
    , m_run(run)
    , m_step(step)
{
}

QString UndoShapeMakerStep::GetName() const
{
    return QCoreApplication::translate("UndoShapeMakerStep", "Shape Maker");
}

void UndoShapeMakerStep::Undo()
{
    if (m_inner)
        m_inner->Undo();
    ShapeMakerTool::RestoreStep(m_run, m_step - 1);
    SendLaserEvent(LE_REDRAW);
}

void UndoShapeMakerStep::Redo()
{
    if (m_inner)
        m_inner->Redo();
    ShapeMakerTool::RestoreStep(m_run, m_step);
    SendLaserEvent(LE_REDRAW);
}
