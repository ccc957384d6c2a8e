#include "UndoModelRecords.h"

#include "core/LaserEvent.h"
#include "shapes/GroupModelShape.h"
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

// --- UndoChange3DTransform ----------------------------------------------------------

UndoChange3DTransform::UndoChange3DTransform(ModelShape *model, const Matrix3 &xform,
                                             const ModelDepthSettings &settings,
                                             const QImage &depthImage,
                                             const ModelRawDepth &rawDepth)
    : m_model(model)
    , m_newXForm(xform)
    , m_newDepth(depthImage)
    , m_newRaw(rawDepth)
    , m_newSettings(settings)
{
    ReadOld();
    Redo();
}

UndoChange3DTransform::UndoChange3DTransform(ModelShape *model, const Matrix3 &xform,
                                             int activeMesh, bool closeGaps,
                                             const ModelDepthSettings &settings,
                                             const QImage &depthImage,
                                             const ModelRawDepth &rawDepth)
    : m_model(model)
    , m_newXForm(xform)
    , m_newDepth(depthImage)
    , m_newRaw(rawDepth)
    , m_newSettings(settings)
{
    ReadOld();
    if (model->IsModelGroup()) {
        const auto *group = static_cast<const GroupModelShape *>(model);
        m_grouped = true;
        m_oldMesh = group->MeshMode;
        m_oldCloseGaps = group->CloseGaps;
        m_newMesh = activeMesh;
        m_newCloseGaps = closeGaps;
    }
    Redo();
}

ModelRawDepth UndoChange3DTransform::RawDepthOf(const ModelShape *model)
{
    ModelRawDepth raw;
    raw.image = model->DepthBase;
    raw.zMin = model->DepthBaseZMin;
    raw.zMax = model->DepthBaseZMax;
    raw.visibleZMin = model->DepthBaseVisZMin;
    raw.visibleZMax = model->DepthBaseVisZMax;
    raw.samplesPerMm = model->DepthBaseDpmm;
    return raw;
}

void UndoChange3DTransform::ReadOld()
{
    m_oldXForm = m_model->XForm3d();
    // A stale image is not what the old state showed: it is rendered again.
    m_oldDepth = m_model->depthDirty ? QImage() : m_model->depthImage;
    m_oldRaw = RawDepthOf(m_model);
    m_oldSettings = m_model->DepthSettings();
}

void UndoChange3DTransform::applyState(const Matrix3 &xform, int activeMesh, bool closeGaps,
                                       const ModelDepthSettings &settings, const QImage &depthImage,
                                       const ModelRawDepth &rawDepth)
{
    m_model->SetXForm3d(xform);
    m_model->SetDepthSettings(settings);
    if (m_grouped) {
        auto *group = static_cast<GroupModelShape *>(m_model);
        group->SetCloseGaps(closeGaps);
        group->SetActiveMesh(activeMesh);
    }
    if (!rawDepth.image.isNull()) {
        m_model->DepthBase = rawDepth.image;
        m_model->DepthBaseZMin = rawDepth.zMin;
        m_model->DepthBaseZMax = rawDepth.zMax;
        m_model->DepthBaseVisZMin = rawDepth.visibleZMin;
        m_model->DepthBaseVisZMax = rawDepth.visibleZMax;
        m_model->DepthBaseDpmm = rawDepth.samplesPerMm;
    }
    if (!depthImage.isNull())
        m_model->SetDepthImage(depthImage, settings.DepthDpmm);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_SELECTION_CHANGED);
}

void UndoChange3DTransform::Redo()
{
    applyState(m_newXForm, m_newMesh, m_newCloseGaps, m_newSettings, m_newDepth, m_newRaw);
}

void UndoChange3DTransform::Undo()
{
    applyState(m_oldXForm, m_oldMesh, m_oldCloseGaps, m_oldSettings, m_oldDepth, m_oldRaw);
}
