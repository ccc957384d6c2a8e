#include "UndoSystem.h"

#include "undo/UndoGroup.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"

#include <QtGlobal>

namespace Globs {

UndoSystem *Undo()
{
    // One history for the whole run, built at first use.
    static UndoSystem system;
    return &system;
}

} // namespace Globs

UndoSystem::UndoSystem() = default;

UndoSystem::~UndoSystem()
{
    Purge();
    DeleteAll(m_openGroups);
}

void UndoSystem::DeleteAll(MinList &list)
{
    while (MinNode *node = list.head) {
        list.RemNode(node);
        delete node;
    }
}

void UndoSystem::AddUndo(UndoNode *record)
{
    if (!record)
        return;
    DeleteAll(m_redoList);

    auto *group = static_cast<UndoGroup *>(m_openGroups.head);
    MinList &target = group ? group->children : m_undoList;
    auto *newest = static_cast<UndoNode *>(target.head);
    if (record->GetType() != UndoType_None && newest && newest->GetType() != UndoType_None) {
        if (record->CancelsOut(newest)) {
            record->Undo();
            newest->Undo();
            target.RemNode(newest);
            delete newest;
            delete record;
            SendLaserEvent(LE_REDRAW);
            SendLaserEvent(LE_UNDO_STATE);
            return;
        }
        if (record->MergeWith(newest)) {
            target.RemNode(newest);
            delete newest;
        }
    }
    target.AddNode(nullptr, record);
    SendLaserEvent(LE_REDRAW);
    SendLaserEvent(LE_UNDO_STATE);

    if (m_maxDepth > 0 && m_undoList.count > m_maxDepth) {
        MinNode *oldest = m_undoList.RemNode(m_undoList.tail);
        delete oldest;
    }
}

void UndoSystem::BeginGroup() { m_openGroups.AddNode(nullptr, new UndoGroup); }

void UndoSystem::SetGroupName(const QString &name)
{
    if (auto *group = static_cast<UndoGroup *>(m_openGroups.head))
        group->name = name;
}

void UndoSystem::EndGroup()
{
    auto *group = static_cast<UndoGroup *>(m_openGroups.head);
    if (!group) {
        // An unmatched EndGroup would otherwise close an enclosing action's group.
        qWarning("UndoSystem::EndGroup: no group is open (%s:%d)", __FILE__, __LINE__);
        return;
    }
    m_openGroups.RemNode(group);
    if (group->children.count > 1) {
        if (group->name.isEmpty())
            group->name = group->Newest()->GetName();
        AddUndo(group);
    } else if (group->children.count == 1) {
        // A lone child goes on alone, so it can still merge with the step before.
        auto *child = static_cast<UndoNode *>(group->children.RemNode(group->children.head));
        delete group;
        AddUndo(child);
    } else {
        delete group;
    }
}

void UndoSystem::AppendUndo(UndoNode *record)
{
    if (!record)
        return;
    if (m_openGroups.head || !m_undoList.head) {
        AddUndo(record);
        return;
    }
    auto *newest = static_cast<UndoNode *>(m_undoList.head);
    if (newest->GetType() == UndoType_Group) {
        static_cast<UndoGroup *>(newest)->children.AddNode(nullptr, record);
        return;
    }
    auto *group = new UndoGroup;
    group->name = newest->GetName();
    m_undoList.RemNode(newest);
    group->children.AddNode(nullptr, newest);
    group->children.AddNode(nullptr, record);
    m_undoList.AddNode(nullptr, group);
}

void UndoSystem::CombineWithPrevious()
{
    if (m_undoList.count < 2)
        return;
    auto *newest = static_cast<UndoNode *>(m_undoList.RemNode(m_undoList.head));
    auto *previous = static_cast<UndoNode *>(m_undoList.RemNode(m_undoList.head));
    if (previous->GetType() == UndoType_Group) {
        static_cast<UndoGroup *>(previous)->children.AddNode(nullptr, newest);
        AddUndo(previous);
    } else if (newest->GetType() == UndoType_Group) {
        MinList &children = static_cast<UndoGroup *>(newest)->children;
        children.AddNode(children.tail, previous);
        AddUndo(newest);
    } else {
        auto *group = new UndoGroup;
        group->name = previous->GetName();
        group->children.AddNode(nullptr, previous);
        group->children.AddNode(nullptr, newest);
        AddUndo(group);
    }
}

void UndoSystem::Undo()
{
    auto *step = static_cast<UndoNode *>(m_undoList.head);
    if (!step)
        return;
    m_undoList.RemNode(step);
    step->Undo();
    m_redoList.AddNode(nullptr, step);
    lastOnlyMovesVerts = step->OnlyMovesVerts();
    SendLaserEvent(LE_REDRAW);
    SendLaserEvent(LE_UNDO_REDO_DONE);
}

void UndoSystem::Redo()
{
    auto *step = static_cast<UndoNode *>(m_redoList.head);
    if (!step)
        return;
    step->Redo();
    m_redoList.RemNode(step);
    m_undoList.AddNode(nullptr, step);
    lastOnlyMovesVerts = step->OnlyMovesVerts();
    SendLaserEvent(LE_REDRAW);
    SendLaserEvent(LE_UNDO_REDO_DONE);
}

QString UndoSystem::GetUndoName() const
{
    auto *step = static_cast<UndoNode *>(m_undoList.head);
    return step ? step->GetName() : QString();
}

QString UndoSystem::GetRedoName() const
{
    auto *step = static_cast<UndoNode *>(m_redoList.head);
    return step ? step->GetName() : QString();
}

bool UndoSystem::RemoveHeadOfType(UndoNodeType type)
{
    for (MinList *list : { &m_undoList, &m_redoList }) {
        auto *step = static_cast<UndoNode *>(list->head);
        if (step && step->GetType() == type) {
            list->RemNode(step);
            delete step;
            return true;
        }
    }
    return false;
}

void UndoSystem::Purge()
{
    DeleteAll(m_undoList);
    DeleteAll(m_redoList);
}

void UndoSystem::PurgeRedo() { DeleteAll(m_redoList); }

void UndoSystem::SetMaxUndo(int depth)
{
    m_maxDepth = depth;
    if (depth <= 0)
        return;
    while (m_undoList.count > depth) {
        MinNode *oldest = m_undoList.RemNode(m_undoList.tail);
        delete oldest;
    }
}
