#pragma once

#include "undo/UndoNode.h"

#include "ui/tools/DeformTool.h"
#include "ui/tools/WarpTool.h"

#include "core/LaserEvent.h"
#include "core/Matrix3.h"
#include "model3d/ModelDepthSettings.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

class ModelShape;

// One committed step of the shape-maker tool: the step's shape records
// (taken over) and the tool's run and step number, so that undo and redo
// also put back the state the tool saved, when that tool is still the one
// in use.
class UndoShapeMakerStep : public UndoNode {
public:
    UndoShapeMakerStep(UndoNode *inner, int run, int step);
    QString GetName() const override;
    UndoNodeType GetType() const override { return UndoType_ShapeMakerStep; }
    void Undo() override;
    void Redo() override;

    int Run() const { return m_run; }
    int Step() const { return m_step; }

private:
    std::unique_ptr<UndoNode> m_inner;
    int m_run;
    int m_step;
};

// A move of a live tool's control points. Holds the tool through a guarded
// pointer: once the tool is gone the record does nothing.
template<typename Tool> class UndoChangeToolPoints : public UndoNode {
public:
    using Points = typename Tool::Points;

    UndoChangeToolPoints(Tool *tool, const Points &oldPoints, const Points &newPoints)
        : m_tool(tool)
        , m_old(oldPoints)
        , m_new(newPoints)
    {
        Apply(m_new);
    }
    void Undo() override { Apply(m_old); }
    void Redo() override { Apply(m_new); }

private:
    void Apply(const Points &points)
    {
        if (!m_tool)
            return;
        m_tool->MovePoints(points);
        SendLaserEvent(LE_REDRAW);
    }

    QPointer<Tool> m_tool;
    Points m_old;
    Points m_new;
};

// A move of the warp tool's corner points.
class UndoChangeWarpPoints : public UndoChangeToolPoints<WarpTool> {
public:
    using UndoChangeToolPoints::UndoChangeToolPoints;
    QString GetName() const override { return QStringLiteral("Move Warp Points"); }
    UndoNodeType GetType() const override { return UndoType_ChangeWarpPoints; }
};

// A move of the deform tool's grid points.
class UndoChangeDeformPoints : public UndoChangeToolPoints<DeformTool> {
public:
    using UndoChangeToolPoints::UndoChangeToolPoints;
    QString GetName() const override { return QStringLiteral("Move Deform Points"); }
    UndoNodeType GetType() const override { return UndoType_ChangeDeformPoints; }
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
