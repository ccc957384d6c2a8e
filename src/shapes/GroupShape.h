#pragma once

#include "shapes/Shape.h"

#include "core/MinList.h"

#include <QList>
#include <QSet>

// The container shape: an ordered list of child shapes (which may be groups)
// that it owns. A child's transform is relative to the group, so changing the
// group's transform moves everything below it and marks it all dirty. A group
// has no outline of its own; its bounds are the union of its children's world
// bounds.
class GroupShape : public Shape {
public:
    GroupShape();
    ~GroupShape() override;

    // The direct children in drawing order; owned (ownsNodes is set).
    MinList children;

    int GetType() const override { return ShapeType::Group; }
    PathShape *GetPath() override { return nullptr; }
    bool IsClosed() override;
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    bool PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                     bool includeHidden) override;
    bool PathCrosses(const Rect2 &rect, bool includeHidden) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    bool IsHidden() const override;
    bool ContainsEnabledCuts() const override;
    void SetChildrenDirty() override;
    void SetXForm(const Matrix2 &m) override;
    void Translate(const Point2 &d) override;
    void SetTabsDirty() override;
    void SetTabsClean() override;
    bool IsWeldableShape() override;
    int GetTotalPrimCount() override;

    // Membership. The shape must not be in another list.
    void AddShape(Shape *shape, bool mark);
    // Inserts directly after `after`; a null `after` inserts at the front.
    void AddShape(Shape *shape, Shape *after, bool mark);
    // Unlinks the shape and hands it back to the caller, marked changed.
    void RemoveShape(Shape *shape, bool mark);

    // The first and following children, typed.
    Shape *FirstChild() const { return static_cast<Shape *>(children.head); }
    static Shape *NextSibling(const Shape *shape) { return static_cast<Shape *>(shape->next); }

    // True for a direct child or any shape below a child group.
    bool HasChildShape(const Shape *shape) const;
    // Direct children plus, for each child group, its own GetChildCount.
    int GetChildCount() const;
    // Every non-group shape below the group, depth first in list order.
    QList<Shape *> GetAllChildren() const;
    // The operation of every non-group shape below (null for none).
    void GetIncludedLayers(QSet<CutSetting *> &set) const;
    // Reorders the children by nearest neighbour from a corner of the group:
    // the right edge when x > 0, the top when y > 0.
    void SortChildren(float x, float y);

    // Marks the non-group shapes below whose operation is cut.
    void SetTabsDirty(CutSetting *cut);
    void SetTabsClean(CutSetting *cut);
};
