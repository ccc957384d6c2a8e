#pragma once

#include "undo/UndoNode.h"

#include "core/Matrix2.h"
#include "core/Point2.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <limits>

class ArrayShape;
class Shape;

// Scales shapes about a centre. Where the transform allows it the scale is
// baked into the shape's own size (half extents of rectangles, ellipses,
// polygons and stars, a text's height) and the transform keeps its rotation.
// A mirror of every source of a virtual array flips the array's layout.
//
// A typed size for shapes of zero extent comes as the target size on one
// axis and a marker on the other: KeepProportions scales the other axis
// along, LeaveUnchanged leaves it. The size then comes from the shape's
// scale history in the undo list.
class UndoScaleShapes : public UndoNode {
public:
    static constexpr float KeepProportions = std::numeric_limits<float>::max();
    static constexpr float LeaveUnchanged = std::numeric_limits<float>::min();

    UndoScaleShapes(const QList<Shape *> &shapes, const Point2 &scale, const Point2 &centre);
    UndoScaleShapes(Shape *shape, const Point2 &scale);

    QString GetName() const override { return QStringLiteral("Scale Selection"); }
    void Undo() override;
    void Redo() override;

    void ProcessPostZeroSize(bool keepProportions, bool horizontal, float size);

    const QList<Shape *> &Shapes() const { return m_shapes; }

private:
    struct Entry {
        Shape *shape;
        Matrix2 transform;
        Point2 parameter;
        QList<Point2> tabs;
        bool baked;
        Point2 bendPoint; // a text's bend point before the change
    };

    void NormalPass();
    void FlipArrays();
    // The newest earlier scale of the shape whose saved entry gives a size.
    const Entry *FindHistory(const Shape *shape, bool keepProportions) const;
    void Append(Shape *shape, const Matrix2 &before, const Point2 &parameter, bool baked);

    Point2 m_scale;
    Point2 m_centre;
    QList<Shape *> m_shapes;
    QList<Entry> m_entries; // one per shape the last Redo changed
    bool m_mirrorX;
    bool m_mirrorY;
    bool m_mirror;
    QMap<ArrayShape *, QSet<Shape *>> m_arraySets;
};
