#pragma once

#include "undo/UndoNode.h"
#include "undo/UndoShapeLinks.h"

#include "core/Matrix2.h"
#include "core/Point2.h"

#include <QList>
#include <QString>

class Shape;

// Moves shapes by an offset. Moves of the same shapes that follow each other
// within 300 ms (monotonic clock) fold into one step.
class UndoMoveShapes : public UndoNode {
public:
    UndoMoveShapes(const QList<Shape *> &shapes, const Point2 &offset);
    UndoMoveShapes(Shape *shape, const Point2 &offset);
    QString GetName() const override { return QStringLiteral("Move selection"); }
    UndoNodeType GetType() const override { return UndoType_MoveShapes; }
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

    static constexpr qint64 MergeWindowMs = 300;
    const Point2 &Offset() const { return m_offset; }

private:
    void DoMove(const Point2 &d);

    QList<Shape *> m_shapes;
    Point2 m_offset;
    qint64 m_stampMs;
};

// Adds mirrored copies of shapes; the shapes themselves stay as they are.
// Owns the copies while undone.
class UndoMirrorShapes : public UndoNode {
public:
    UndoMirrorShapes(const QList<Shape *> &shapes, const Matrix2 &mirror);
    ~UndoMirrorShapes() override;
    QString GetName() const override { return QStringLiteral("Mirror Selection"); }
    void Undo() override;
    void Redo() override;

    const QList<Shape *> &Copies() const { return m_copies; }

private:
    QList<Shape *> m_copies;
    bool m_ownsCopies = true;
    UndoShapeLinks::SavedLinks m_outLinks; // while the shapes are out
};

// Rotates shapes about a centre (radians).
class UndoRotateShapes : public UndoNode {
public:
    UndoRotateShapes(const QList<Shape *> &shapes, float angle, const Point2 &centre);
    QString GetName() const override { return QStringLiteral("Rotate Selection"); }
    void Undo() override;
    void Redo() override;

private:
    Point2 m_centre;
    float m_angle;
    QList<Shape *> m_shapes;
    QList<Matrix2> m_saved;
};

// Shears shapes about a centre: x' = x + y * shear.x, y' = x * shear.y + y.
class UndoShearShapes : public UndoNode {
public:
    UndoShearShapes(const QList<Shape *> &shapes, const Point2 &shear, const Point2 &centre);
    UndoShearShapes(Shape *shape, const Point2 &shear);
    QString GetName() const override { return QStringLiteral("Shear Selection"); }
    void Undo() override;
    void Redo() override;

private:
    Point2 m_shear;
    Point2 m_centre;
    QList<Shape *> m_shapes;
    QList<Matrix2> m_saved;
    QList<QList<Point2>> m_savedTabs;
};

// Moves each shape by its own offset (distribute).
class UndoSetShapePositions : public UndoNode {
public:
    UndoSetShapePositions(const QList<Shape *> &shapes, const QList<Point2> &offsets);
    QString GetName() const override { return QStringLiteral("Set selection positions"); }
    void Undo() override;
    void Redo() override;

private:
    QList<Shape *> m_shapes;
    QList<Point2> m_offsets;
};

// Sets whole transforms (nesting results); the outermost groups are refreshed once.
class UndoSetShapeTransforms : public UndoNode {
public:
    UndoSetShapeTransforms(const QList<Shape *> &shapes, const QList<Matrix2> &transforms,
                           const QString &name);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    void Apply(const QList<Matrix2> &list);

    QList<Shape *> m_shapes;
    QList<Matrix2> m_new;
    QList<Matrix2> m_old;
    QString m_name;
};

namespace UndoTransformRules {
// Move, rotate and shear leave locked shapes and texts placed on a path alone.
bool Skips(const Shape *shape);
// Whether the tab list in use was placed by the user.
bool UserTabsInUse(const Shape *shape);
} // namespace UndoTransformRules
