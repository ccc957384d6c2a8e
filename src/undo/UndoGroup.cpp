#include "UndoGroup.h"

void UndoGroup::Undo()
{
    for (MinNode *node = children.head; node; node = node->next)
        static_cast<UndoNode *>(node)->Undo();
}

void UndoGroup::Redo()
{
    for (MinNode *node = children.tail; node; node = node->prev)
        static_cast<UndoNode *>(node)->Redo();
}

bool UndoGroup::OnlyMovesVerts() const
{
    if (!children.head)
        return false;
    for (MinNode *node = children.head; node; node = node->next) {
        if (!static_cast<UndoNode *>(node)->OnlyMovesVerts())
            return false;
    }
    return true;
}
