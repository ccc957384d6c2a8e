#pragma once

#include "undo/UndoNode.h"

#include <QList>

class Shape;

// Replaces the main selection; the selection change notifies.
class UndoChangeSelection : public UndoNode {
public:
    explicit UndoChangeSelection(const QList<Shape *> &shapes);
    explicit UndoChangeSelection(Shape *shape);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    QList<Shape *> m_new;
    QList<Shape *> m_old;
};

// Sets the locked flag; shapes that already have it are left out, so undo
// unlocks nothing that was locked before.
class UndoChangeShapeLocks : public UndoNode {
public:
    UndoChangeShapeLocks(const QList<Shape *> &shapes, bool lock);
    UndoChangeShapeLocks(Shape *shape, bool lock);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    QList<Shape *> m_shapes;
    QList<bool> m_old;
    bool m_lock;
};

// Moves shapes in the drawing order of their page: one step or to the end,
// forward (towards the top) or back. Shapes keep their order among
// themselves, whatever the order they are given in.
class UndoChangeDrawOrder : public UndoNode {
public:
    UndoChangeDrawOrder(const QList<Shape *> &shapes, bool forward, bool toEnd);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

    int MovedCount() const { return int(m_shapes.size()); }

private:
    struct Place {
        Shape *shape;
        Shape *predecessor; // before the move; null when first
        int page;
    };

    QList<Shape *> m_shapes; // in drawing order
    QList<Place> m_places; // filled by Redo
    bool m_forward;
    bool m_toEnd;
};
