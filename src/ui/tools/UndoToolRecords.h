#pragma once

#include "ui/tools/DeformTool.h"
#include "ui/tools/WarpTool.h"

#include "undo/UndoNode.h"

#include "core/LaserEvent.h"

#include <QPointer>
#include <QString>

#include <memory>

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
