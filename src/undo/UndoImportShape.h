#pragma once

#include "undo/UndoNode.h"
#include "undo/UndoShapeLinks.h"

#include <QList>
#include <QPair>

class ArrayShape;
class Shape;

// Brings shapes into the document under the caller's name (imports, the
// drawing tools, booleans, tracing...), with the text/path and image/crop
// pairs among them registered in the project. Owns the shapes while undone.
class UndoImportShape : public UndoNode {
public:
    UndoImportShape(Shape *shape, const QString &name, bool select, ArrayShape *array);
    UndoImportShape(const QList<Shape *> &shapes, const QString &name, bool select,
                    ArrayShape *array);
    ~UndoImportShape() override;

    QString GetName() const override { return m_name; }
    void Undo() override;
    void Redo() override;

private:
    void CollectPairs(Shape *shape);

    bool m_held = false;
    bool m_select;
    QList<Shape *> m_shapes;
    QList<Shape *> m_selectionBefore;
    QString m_name;
    QList<QPair<Shape *, Shape *>> m_pairs; // owner, attachment
    ArrayShape *m_array;
    UndoShapeLinks::SavedLinks m_outLinks; // while the shapes are out
};
