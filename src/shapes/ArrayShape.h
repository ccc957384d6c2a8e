#pragma once

#include "shapes/Shape.h"

#include "shapeops/GridLayout.h"

#include <QList>
#include <QSet>

#include <memory>
#include <vector>

class CutSetting;

// A virtual array: repeats its source shapes on a grid without real copies.
// The sources stay in their page's list (not owned here) and point back to
// the array through their `array` field; the layout gives one transform per
// cell, and the views draw the repeated sources once more per transform.
// Toolpaths, exporters and "Flatten Array" bake real copies on demand. The
// array itself is hidden: no outline, no hits, no snaps.
class ArrayShape : public Shape {
public:
    ArrayShape();
    ~ArrayShape() override;

    // --- Shape ---------------------------------------------------------------
    int GetType() const override { return ShapeType::VirtualArray; }
    PathShape *GetPath() override { return nullptr; }
    // True when every member is closed (an empty array is); cached.
    bool IsClosed() override;
    // Shares the members; a settings-only copy of the layout.
    Shape *Copy(ShapeCopyCallback *callback) const override;
    // The members' bounds plus the box of their union at every cell.
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    bool PathCrosses(const Point2 &, float, const Shape **, bool) override { return false; }
    bool PathCrosses(const Rect2 &, bool) override { return false; }
    void GetSnapsNear(const Point2 &, float, QList<UISnap> &, int) override { }
    bool IsHidden() const override { return true; }
    bool ContainsEnabledCuts() const override;
    void SetTabsDirty() override { }
    void SetTabsClean() override { }
    void MarkShapeDirty() override;

    // --- Membership ---------------------------------------------------------
    // Adds one member, repeated or (associatedOnly) only held because a
    // source uses it. A member added again as repeated loses its
    // associated-only mark. Does not set the member's `array`.
    void AddShape(Shape *shape, bool markDirty, bool associatedOnly);
    // Adds repeated members, then associates every member with the array.
    void AddShapes(const QList<Shape *> &shapes);
    void AssociateShapes();
    // Clears every member's `array`; the members stay.
    void DisassociateShapes();
    // Removes the first occurrence; true while members remain.
    bool RemoveShape(Shape *shape, bool markDirty);
    // Puts newShape in oldShape's place; false when oldShape is no member.
    bool ExchangeShape(Shape *oldShape, Shape *newShape, bool markDirty);
    // A member, or inside a member group.
    bool HasChildShape(Shape *shape) const;
    int GetChildCount() const;
    QList<Shape *> GetAllChildren() const;
    void GetIncludedLayers(QSet<CutSetting *> &set) const;

    // --- Layout and copies ----------------------------------------------------
    // Rebuilds the layout's source list and cell transforms when needed (or
    // always), following the workspace mirroring.
    void RebuildArray(bool always);
    // One list per grid row of one transform per column; the first is the
    // identity and stands for the sources. Empty for one cell or no
    // repeated members.
    QList<QList<Matrix2>> VirtualShapeTranslations();
    // A new array with this one's common state, mirror snapshot and layout
    // settings, without members.
    ArrayShape *BaseDuplicate() const;
    // Real copies of the repeated members for every cell but the first,
    // cell by cell, row by row; owned by the caller.
    QList<Shape *> BakeArray();
    std::vector<std::unique_ptr<Shape>> BakeArray2();

    // --- Fields -----------------------------------------------------------------
    QList<Shape *> sources; // members in order; not owned, no duplicates
    GridLayout layout;
    bool rebuildNeeded = true;
    // The workspace mirror flags (X, Y) when the array was made or loaded,
    // and as the layout last updated them.
    bool mirrorSnapshot[2] = { false, false };

private:
    // The changed mask and the dirty calls on the array, then a rebuild mark.
    void MarkArrayChanged();
};
