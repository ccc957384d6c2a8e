#pragma once

#include "undo/UndoNode.h"

#include "core/Matrix3.h"
#include "core/Point3.h"
#include "model3d/ModelDepthSettings.h"

#include <QImage>

class ModelShape;

// Rotates a 3D model's own transform (degrees about x, y, z).
class UndoRotateModel : public UndoNode {
public:
    UndoRotateModel(ModelShape *model, const Point3 &degrees);
    QString GetName() const override { return QStringLiteral("Rotate Model"); }
    void Undo() override;
    void Redo() override;

private:
    Point3 m_degrees;
    ModelShape *m_model;
    Matrix3 m_saved;
};

// Scales a 3D model's own transform.
class UndoScaleModel : public UndoNode {
public:
    UndoScaleModel(ModelShape *model, const Point3 &factors);
    QString GetName() const override { return QStringLiteral("Scale Model"); }
    void Undo() override;
    void Redo() override;

private:
    Point3 m_factors;
    ModelShape *m_model;
    Matrix3 m_saved;
};

// A model's rendered raw depth with the values that come with it.
struct ModelRawDepth {
    QImage image;
    float zMin = 0.0f;
    float zMax = 0.0f;
    float visibleZMin = 0.0f;
    float visibleZMax = 0.0f;
    float samplesPerMm = 0.0f;
};

// An edit of a 3D model's transform and depth settings (and, for a grouped
// model, its shown mesh and gap closing). The cached depth images travel
// with it, so undo and redo need no new rendering; an empty image leaves the
// depth map to be rendered when next needed.
class UndoChange3DTransform : public UndoNode {
public:
    UndoChange3DTransform(ModelShape *model, const Matrix3 &xform,
                          const ModelDepthSettings &settings, const QImage &depthImage,
                          const ModelRawDepth &rawDepth);
    // For grouped models.
    UndoChange3DTransform(ModelShape *model, const Matrix3 &xform, int activeMesh, bool closeGaps,
                          const ModelDepthSettings &settings, const QImage &depthImage,
                          const ModelRawDepth &rawDepth);
    QString GetName() const override { return QStringLiteral("Edit 3D Model"); }
    void Undo() override;
    void Redo() override;

    void applyState(const Matrix3 &xform, int activeMesh, bool closeGaps,
                    const ModelDepthSettings &settings, const QImage &depthImage,
                    const ModelRawDepth &rawDepth);

    // The model's raw depth as it holds it now.
    static ModelRawDepth RawDepthOf(const ModelShape *model);

private:
    void ReadOld();

    ModelShape *m_model;
    bool m_grouped = false;
    Matrix3 m_oldXForm;
    Matrix3 m_newXForm;
    QImage m_oldDepth;
    QImage m_newDepth;
    ModelRawDepth m_oldRaw;
    ModelRawDepth m_newRaw;
    ModelDepthSettings m_oldSettings;
    ModelDepthSettings m_newSettings;
    int m_oldMesh = 0;
    int m_newMesh = 0;
    bool m_oldCloseGaps = true;
    bool m_newCloseGaps = true;
};
