#pragma once

#include "undo/UndoNode.h"
#include "undo/UndoShapeLinks.h"

#include <QList>

class ArrayShape;
class Shape;

// Adds shapes an action has just built (not yet in the document), appended to
// the current page; with a target array they also become its sources.
// Owns the shapes while undone.
class UndoAddNewShapes : public UndoNode {
public:
    UndoAddNewShapes(const QList<Shape *> &shapes, ArrayShape *array, bool layerNotice);
    UndoAddNewShapes(Shape *shape, ArrayShape *array, bool layerNotice);
    ~UndoAddNewShapes() override;

    QString GetName() const override;
    void Undo() override;
    void Redo() override;

    const QList<Shape *> &Shapes() const { return m_shapes; }

private:
    void Notify() const;

    bool m_held = false;
    bool m_layerNotice;
    QList<Shape *> m_shapes;
    ArrayShape *m_array;
    UndoShapeLinks::SavedLinks m_outLinks; // while the shapes are out
};
