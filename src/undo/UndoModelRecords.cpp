#include "UndoModelRecords.h"

#include "core/LaserEvent.h"
#include "shapes/ModelShape.h"

namespace {

void SendModelEvents()
{
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

} // namespace

UndoRotateModel::UndoRotateModel(ModelShape *model, const Point3 &degrees)
    : m_degrees(degrees)
    , m_model(model)
{
    Redo();
}

void UndoRotateModel::Redo()
{
    m_saved = m_model->XForm3d();
    Matrix3 m = m_saved;
    m.RotateDegrees(m_degrees);
    m_model->SetXForm3d(m);
    SendModelEvents();
}

void UndoRotateModel::Undo()
{
    m_model->SetXForm3d(m_saved);
    SendModelEvents();
}

UndoScaleModel::UndoScaleModel(ModelShape *model, const Point3 &factors)
    : m_factors(factors)
    , m_model(model)
{
    Redo();
}

void UndoScaleModel::Redo()
{
    m_saved = m_model->XForm3d();
    Matrix3 m = m_saved;
    m.Scale(m_factors);
    m_model->SetXForm3d(m);
    SendModelEvents();
}

void UndoScaleModel::Undo()
{
    m_model->SetXForm3d(m_saved);
    SendModelEvents();
}
