#pragma once

#include "undo/UndoNode.h"

#include "core/MinList.h"

#include <QString>

class UndoGroup;

// The application's edit history: an undo list and a redo list of steps
// (head = newest) and a stack of open groups through which an action bundles
// several records into one step. Adding a record can fold it into the one
// before it or cancel both. Every list owns its records. GUI thread only.
//
// Notifications: 1001 and 1007 after an AddUndo that adds or cancels; 1001
// and 1008 after every Undo and Redo. Purging and RemoveHeadOfType are silent.
class UndoSystem {
public:
    UndoSystem();
    ~UndoSystem();

    UndoSystem(const UndoSystem &) = delete;
    UndoSystem &operator=(const UndoSystem &) = delete;

    // Adds a step that is already applied; clears the redo list. Null is ignored.
    void AddUndo(UndoNode *record);
    void BeginGroup();
    void SetGroupName(const QString &name);
    void EndGroup();
    // Joins the record to the newest step (it must be applied already); with a
    // group open or no step yet it acts as AddUndo.
    void AppendUndo(UndoNode *record);
    void CombineWithPrevious();
    void Undo();
    void Redo();

    bool CanUndo() const { return m_undoList.head != nullptr; }
    bool CanRedo() const { return m_redoList.head != nullptr; }
    QString GetUndoName() const;
    QString GetRedoName() const;
    // Deletes the newest undo step when it has the type, else the next redo
    // step when it has it; true when one was deleted.
    bool RemoveHeadOfType(UndoNodeType type);
    // Deletes every step; open groups stay open.
    void Purge();
    void PurgeRedo();
    // A depth above 0 keeps at most that many undo steps; 0 or less is unlimited.
    void SetMaxUndo(int depth);

    // The step lists, for the history dialog and the size-history search.
    const MinList &UndoList() const { return m_undoList; }
    const MinList &RedoList() const { return m_redoList; }
    int OpenGroupCount() const { return m_openGroups.count; }
    int MaxUndo() const { return m_maxDepth; }

    // What the step undone or redone last answered to OnlyMovesVerts; the
    // node tool keeps its node selection when it is true.
    bool lastOnlyMovesVerts = false;

private:
    static void DeleteAll(MinList &list);

    MinList m_undoList;
    MinList m_redoList;
    MinList m_openGroups;
    int m_maxDepth = 0;
};
