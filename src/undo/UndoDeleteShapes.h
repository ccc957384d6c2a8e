#pragma once

#include "undo/UndoDeletionEntry.h"
#include "undo/UndoNode.h"

#include <QList>
#include <QPair>

class CutSetting;
class Shape;

// Deletes top-level shapes (locked ones stay) so that undo puts each back at
// its place with its links, associations, array and selection; operations
// that lose their last shape get their priority back on undo. Owns the
// shapes while applied.
class UndoDeleteShapes : public UndoNode {
public:
    UndoDeleteShapes(const QList<Shape *> &shapes, bool cut, bool unused = false);
    UndoDeleteShapes(Shape *shape, bool unused = false);
    ~UndoDeleteShapes() override;

    QString GetName() const override;
    void Undo() override;
    void Redo() override;
    UndoNodeType GetType() const override { return UndoType_DeleteShapes; }
    // Deleting a text created empty leaves no step.
    bool CancelsOut(UndoNode *previous) override;
    // Deleting a text right after blanking it becomes one step that brings
    // the former string back.
    bool MergeWith(UndoNode *previous) override;

    bool Contains(const Shape *shape) const;

private:
    void Init(const QList<Shape *> &shapes);

    bool m_held = false;
    bool m_cut = false;
    QList<UndoDeletionEntry> m_entries;
    UndoOperationPriorities m_priorities;
};
