#pragma once

#include "undo/UndoNode.h"

#include <functional>

// The tangent-circle tool's marker while it is active: undoing it goes back
// to the selection tool, redoing returns to the tangent-circle tool.
class UndoGenerateTangentCircle : public UndoNode {
public:
    UndoGenerateTangentCircle() = default;
    QString GetName() const override { return QStringLiteral("Generate Tangent Circles"); }
    UndoNodeType GetType() const override { return UndoType_GenerateTangentCircle; }
    void Undo() override;
    void Redo() override;

    static constexpr int SelectionTool = 1;
    static constexpr int TangentCircleTool = 28;
    // Switches the design view's editing tool; the main window sets it.
    static std::function<void(int tool)> s_setEditMode;
};

// Repeats the notifications of a panel's property changes whichever way its
// group is stepped: 1014, then 1010, also once at construction.
class UndoShapeLEEvents : public UndoNode {
public:
    UndoShapeLEEvents();
    QString GetName() const override { return QString(); }
    void Undo() override;
    void Redo() override;
};
