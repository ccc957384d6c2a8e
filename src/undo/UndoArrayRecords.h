#pragma once

#include "undo/UndoNode.h"

#include "shapeops/GridLayout.h"

#include <QList>

class ArrayShape;
class Shape;
class UndoDuplicateShapes;

// Creates a virtual array, changes its layout, or adds or removes sources.
// Owns the array while it is out of the document.
class UndoEditArray : public UndoNode {
public:
    // Create: the array is built but not in the document yet.
    explicit UndoEditArray(ArrayShape *array);
    UndoEditArray(ArrayShape *array, const GridLayout &layout);
    UndoEditArray(ArrayShape *array, const QList<Shape *> &shapes, bool remove);
    ~UndoEditArray() override;

    QString GetName() const override { return m_name; }
    void Undo() override;
    void Redo() override;

private:
    void Notify() const;

    bool m_create = false;
    bool m_ownsArray = false;
    bool m_layout = false;
    QList<Shape *> m_toAdd;
    QList<Shape *> m_toRemove;
    QList<Shape *> m_changed; // the listed shapes the last step really changed
    ArrayShape *m_array;
    GridLayout m_newLayout;
    GridLayout m_oldLayout;
    QString m_name;
};

// Copies an array with its sources; the copies and the new array are made
// once and reused by every redo.
class UndoDuplicateArray : public UndoNode {
public:
    explicit UndoDuplicateArray(ArrayShape *source);
    ~UndoDuplicateArray() override;

    QString GetName() const override { return QStringLiteral("Duplicate Array"); }
    void Undo() override;
    void Redo() override;

    ArrayShape *NewArray() const { return m_newArray; }

private:
    UndoDuplicateShapes *m_duplicate = nullptr;
    bool m_ownsArray = false;
    ArrayShape *m_source;
    ArrayShape *m_newArray = nullptr;
};

// Puts an array into the document.
class UndoAddArray : public UndoNode {
public:
    explicit UndoAddArray(ArrayShape *array);
    ~UndoAddArray() override;

    QString GetName() const override { return QStringLiteral("Add Virtual Array"); }
    void Undo() override;
    void Redo() override;

private:
    ArrayShape *m_array;
    bool m_ownsArray = false;
};
