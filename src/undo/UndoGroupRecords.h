#pragma once

#include "undo/UndoNode.h"

#include "core/Matrix2.h"

#include <QList>
#include <QMap>

#include <vector>

class ArrayShape;
class GroupShape;
class Shape;

// Puts shapes into a new group appended to the current page. A text and its
// path, an image and its crop shape go in together; locked shapes stay out.
// When all the shapes feed one virtual array, the group feeds it instead.
// Owns the (empty) group while undone.
class UndoGroupShapes : public UndoNode {
public:
    explicit UndoGroupShapes(const QList<Shape *> &shapes);
    ~UndoGroupShapes() override;

    QString GetName() const override { return QStringLiteral("Group shapes"); }
    void Undo() override;
    void Redo() override;

    GroupShape *Group() const { return m_group; }

private:
    struct Member {
        Shape *shape;
        Shape *predecessor;
        int page;
        Matrix2 transform;
        ArrayShape *array;
    };

    GroupShape *m_group;
    ArrayShape *m_array = nullptr;
    QList<Member> m_members;
    // Each array's sources before the grouping, so undo gives back their order.
    QMap<ArrayShape *, QList<Shape *>> m_arraySources;
    bool m_held = false;
};

// Dissolves groups: their children take the group's transform (scale baked
// into parametric children where possible) and join the current page. A
// group cropping an image gives the crop up. Undo puts each group back at
// its place. Owns the emptied groups while applied.
class UndoUngroupShapes : public UndoNode {
public:
    UndoUngroupShapes(const QList<GroupShape *> &groups, bool select);
    ~UndoUngroupShapes() override;

    QString GetName() const override { return QStringLiteral("Ungroup shapes"); }
    void Undo() override;
    void Redo() override;

private:
    struct Child {
        Shape *shape;
        Matrix2 transform;
        GroupShape *group;
        std::vector<float> parameters; // of a parametric child
        ArrayShape *array; // the group's
    };
    struct Place {
        GroupShape *group;
        Shape *predecessor;
        int page;
    };

    QList<GroupShape *> m_groups;
    QMap<GroupShape *, Shape *> m_croppedImages; // group -> the image it crops
    QList<Child> m_children;
    QList<Place> m_places;
    bool m_select;
    bool m_held = false;
};

// Takes shapes out of their groups onto the current page, keeping where they
// are drawn, so they can be selected one by one; groups left empty leave
// too. The selection is not changed. Owns the removed groups while applied.
class UndoUngroupSingleShapes : public UndoNode {
public:
    explicit UndoUngroupSingleShapes(const QList<Shape *> &shapes);
    ~UndoUngroupSingleShapes() override;

    QString GetName() const override { return QStringLiteral("Ungroup shapes"); }
    void Undo() override;
    void Redo() override;

private:
    struct Child {
        Shape *shape;
        Matrix2 transform;
        GroupShape *group;
        Shape *predecessor;
        ArrayShape *array;
    };
    struct Group {
        GroupShape *group;
        GroupShape *parent;
        Shape *predecessor;
        int page;
        bool removed;
    };

    QList<Child> m_children;
    QList<Group> m_groups;
    bool m_held = false;
};
