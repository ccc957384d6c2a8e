#include "UndoDeleteListOfShapes.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/OperationsManager.h"
#include "document/Selection.h"
#include "document/Project.h"
#include "shapes/GroupShape.h"
#include "shapes/ArrayShape.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

UndoDeleteListOfShapes::UndoDeleteListOfShapes(const QList<Shape *> &shapes, bool currentPageOnly)
{
    Project *project = Globs::Proj();
    m_page = currentPageOnly && project ? project->CurrentPage() : -1;
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        m_entries.append(UndoDeletionEntry::Make(shape));
        if (shape->parent && !m_parents.contains(shape->parent))
            m_parents.append(shape->parent);
    }
    m_priorities = UndoSaveOperationPriorities();
    Redo();
}

UndoDeleteListOfShapes::~UndoDeleteListOfShapes()
{
    if (!m_held)
        return;
    QList<Shape *> groups;
    for (const RemovedGroup &removed : std::as_const(m_removedGroups))
        groups.append(removed.group);
    // A removed group may hold an emptied inner group; deleting the outer one
    // frees the inner one with it.
    QList<Shape *> outermost;
    for (Shape *group : std::as_const(groups)) {
        bool inner = false;
        for (Shape *other : std::as_const(groups))
            inner = inner
                || (other != group && static_cast<GroupShape *>(other)->HasChildShape(group));
        if (!inner)
            outermost.append(group);
    }
    UndoDeleteOwned(m_entries, outermost);
}

int UndoDeleteListOfShapes::PageOf(Shape *shape) const
{
    Project *project = Globs::Proj();
    if (!project)
        return -1;
    if (m_page >= 0)
        return project->PageShapes(m_page) && project->PageShapes(m_page)->IsInList(shape) ? m_page
                                                                                           : -1;
    return project->FindPageOf(shape);
}

void UndoDeleteListOfShapes::RemoveEmptyGroup(GroupShape *group)
{
    while (group->parent && group->parent->GetChildCount() == 1)
        group = group->parent;
    Project *project = Globs::Proj();
    // A group deleted in this step itself is out already; its record has it.
    if (!group->parent && PageOf(group) < 0)
        return;
    RemovedGroup removed { group, UndoShapeLinks::Predecessor(group), group->parent, -1,
                           group->HasFlag(ShapeFlag::selected) };
    if (group->parent) {
        group->parent->RemoveShape(group, false);
        group->UpdateRefCounts(-1);
    } else {
        removed.page = PageOf(group);
        if (project && removed.page >= 0)
            project->RemoveShapeFromPage(group, true, removed.page);
    }
    if (removed.selected)
        UndoShapeLinks::DropFromSelection({ group });
    m_removedGroups.append(removed);
}

void UndoDeleteListOfShapes::Redo()
{
    Project *project = Globs::Proj();
    QList<GroupShape *> emptied;
    m_removedGroups.clear();
    for (UndoDeletionEntry &entry : m_entries) {
        entry.BreakLinks(project, m_page);
        entry.predecessor = UndoShapeLinks::Predecessor(entry.shape);
        if (entry.parent) {
            // A group deleted before in this step took its children's counts along.
            Shape *root = entry.parent->RootParent();
            entry.counted = project && project->FindPageOf(root) >= 0;
            entry.parent->RemoveShape(entry.shape, false);
            if (entry.counted)
                entry.shape->UpdateRefCounts(-1);
            if (entry.parent->GetChildCount() == 0)
                emptied.append(entry.parent);
        } else {
            entry.page = PageOf(entry.shape);
            if (project && entry.page >= 0)
                project->RemoveShapeFromPage(entry.shape, true, entry.page);
        }
        UndoShapeLinks::DropFromSelection({ entry.shape });
        // Deleted shapes keep no operation links, so no operation cuts them.
        Globs::Operations()->Unlink(entry.shape, nullptr);
    }
    for (GroupShape *group : std::as_const(emptied)) {
        // An outer group removed before took this one with it.
        bool gone = false;
        for (const RemovedGroup &removed : std::as_const(m_removedGroups))
            gone = gone || removed.group == group || removed.group->HasChildShape(group);
        if (!gone)
            RemoveEmptyGroup(group);
    }
    for (GroupShape *parent : std::as_const(m_parents))
        parent->MarkShapeDirty();
    m_held = true;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

void UndoDeleteListOfShapes::Undo()
{
    Project *project = Globs::Proj();
    Selection *selection = Core_MainSelection::Get();
    for (qsizetype i = m_removedGroups.size() - 1; i >= 0; --i) {
        const RemovedGroup &removed = m_removedGroups.at(i);
        if (removed.parent) {
            removed.parent->AddShape(removed.group, removed.predecessor, false);
            removed.group->UpdateRefCounts(+1);
        } else if (project) {
            const int page = removed.page >= 0 ? removed.page : project->CurrentPage();
            project->AddShapeToPage(removed.group, true, page, removed.predecessor == nullptr,
                                    removed.predecessor);
        }
        if (removed.selected && selection)
            selection->Add(removed.group);
    }
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        UndoDeletionEntry &entry = m_entries[i];
        entry.Relink();
        if (entry.parent) {
            entry.parent->AddShape(entry.shape, entry.predecessor, false);
            if (entry.counted)
                entry.shape->UpdateRefCounts(+1);
        } else if (project) {
            const int page = entry.page >= 0 ? entry.page : project->CurrentPage();
            project->AddShapeToPage(entry.shape, true, page, entry.predecessor == nullptr,
                                    entry.predecessor);
            if (entry.selected && selection)
                selection->Add(entry.shape);
        }
        entry.RestoreLinks(project);
        if (entry.arrayRemoved && entry.arraySelected && selection)
            selection->Add(entry.array);
    }
    for (GroupShape *parent : std::as_const(m_parents))
        parent->MarkShapeDirty();
    UndoRestoreOperationPriorities(m_priorities);
    m_held = false;
    m_removedGroups.clear();
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}
