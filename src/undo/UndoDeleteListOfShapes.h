#pragma once

#include "undo/UndoDeletionEntry.h"
#include "undo/UndoNode.h"

#include <QList>

class GroupShape;
class Shape;

// Deletes shapes wherever they are, inside groups too (locked ones as well),
// removes the groups the deletion leaves empty, and can be bound to one page.
// The shapes lose their operation links while deleted, so they are never
// cut. Owns the shapes and removed groups while applied.
class UndoDeleteListOfShapes : public UndoNode {
public:
    UndoDeleteListOfShapes(const QList<Shape *> &shapes, bool currentPageOnly);
    ~UndoDeleteListOfShapes() override;

    QString GetName() const override { return QStringLiteral("Delete shapes"); }
    void Undo() override;
    void Redo() override;

private:
    struct RemovedGroup {
        GroupShape *group;
        Shape *predecessor;
        GroupShape *parent;
        int page;
        bool selected;
    };

    void RemoveEmptyGroup(GroupShape *group);
    int PageOf(Shape *shape) const;

    bool m_held = false;
    int m_page;
    QList<UndoDeletionEntry> m_entries;
    QList<RemovedGroup> m_removedGroups;
    QList<GroupShape *> m_parents;
    UndoOperationPriorities m_priorities;
};
