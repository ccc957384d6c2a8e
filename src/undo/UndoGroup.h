#pragma once

#include "undo/UndoNode.h"

#include "core/MinList.h"

// Several records undone and redone as one step. Its children list owns them;
// the head is the newest child.
class UndoGroup : public UndoNode {
public:
    UndoGroup() = default;
    ~UndoGroup() override = default;

    QString GetName() const override { return name; }
    // Newest child first.
    void Undo() override;
    // Oldest child first.
    void Redo() override;
    UndoNodeType GetType() const override { return UndoType_Group; }
    // False for no children, else true only when every child only moves vertices.
    bool OnlyMovesVerts() const override;

    UndoNode *Newest() const { return static_cast<UndoNode *>(children.head); }

    QString name;
    MinList children;
};
