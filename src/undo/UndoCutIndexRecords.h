#pragma once

#include "undo/UndoNode.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class CutSetting;
class Shape;

// Puts shapes on another palette slot: each leaf shape (groups pass it on
// to their children) takes the slot's layer and the slot's operation, if
// the palette links one; undo gives every leaf its own former layer back.
// Locked shapes and virtual arrays are left alone; with skipImages, images
// and models keep their layer but keep their place in the saved list.
class UndoChangeCutIndex : public UndoNode {
public:
    UndoChangeCutIndex(int previousSlot, int newSlot, const QList<Shape *> &shapes,
                       bool skipImages);
    QString GetName() const override { return QStringLiteral("Select new cut index"); }
    void Undo() override { MakeChanges(false); }
    void Redo() override { MakeChanges(true); }

    void MakeChanges(bool redo);
    void ApplySettingToShape(Shape *shape, bool redo, int &counter);

private:
    int m_previousSlot;
    int m_newSlot;
    QSharedPointer<const QList<Shape *>> m_shapes;
    bool m_skipImages;
    bool m_toolChanged = false;
    QList<int> m_savedLayers; // one per visited leaf
};

// Moves an operation to another place in the output order; the operations
// between close the gap it leaves and open one where it lands. An operation
// no shape uses (priority -1) enters the order, or leaves it, without
// moving the unused ones.
class UndoChangeCutPriority : public UndoNode {
public:
    UndoChangeCutPriority(CutSetting *op, int newPriority);
    QString GetName() const override { return QStringLiteral("Change cut priority"); }
    void Undo() override;
    void Redo() override;

    // Adds 1 (up) or subtracts 1 to the priority of every layer operation
    // whose priority lies in low to high, both included; unused operations
    // (negative priority) never move.
    static void ReindexCuts(int low, int high, bool up);

private:
    CutSetting *m_op;
    int m_old;
    int m_new;
};
