#pragma once

#include "undo/UndoNode.h"
#include "undo/UndoShapeLinks.h"

#include "core/Point2.h"
#include "shapeops/ShapeCopier.h"

#include <QList>

class Shape;

// Adds copies of shapes (duplicate, paste) with the associations and array
// links among the copies, and selects them. The copier lists the copies; the
// record deletes them through it while they are out of the document.
class UndoCopyShapesBase : public UndoNode {
public:
    ~UndoCopyShapesBase() override;

    void Redo() override;
    void Undo() override;

    const QList<Shape *> &Copies() const { return m_copier.Output(); }

protected:
    UndoCopyShapesBase(ShapeCopier::OperationLinks links);
    // Copies, unlocks and (by offset) moves the copies, then fixes their links.
    void MakeCopies(const QList<Shape *> &shapes, const Point2 *offset);
    virtual void AfterRedo() = 0;
    virtual void AfterUndo() = 0;

    ShapeCopier m_copier;
    QList<Shape *> m_toSelect;

private:
    bool m_held = false;
    UndoShapeLinks::SavedLinks m_outLinks; // while the shapes are out
};

class UndoDuplicateShapes : public UndoCopyShapesBase {
public:
    explicit UndoDuplicateShapes(const QList<Shape *> &shapes,
                                 ShapeCopier::OperationLinks links = ShapeCopier::CopyOperations);
    QString GetName() const override { return QStringLiteral("Duplicate selection"); }

private:
    void AfterRedo() override;
    void AfterUndo() override;

    QList<Shape *> m_duplicated;
    QList<Shape *> m_selectionBefore;
};

class UndoPasteShapes : public UndoCopyShapesBase {
public:
    UndoPasteShapes(const QList<Shape *> &shapes, const Point2 &offset);
    QString GetName() const override { return QStringLiteral("Paste selection"); }

private:
    void AfterRedo() override;
    void AfterUndo() override;

    QList<Shape *> m_selectionBefore;
};
