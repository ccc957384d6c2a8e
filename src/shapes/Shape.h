#pragma once

#include "core/GeometryTolerances.h"

#include "shapes/ShapeTypes.h"

#include "core/Matrix2.h"
#include "core/MinNode.h"
#include "core/Point2.h"
#include "core/Rect2.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CutSetting;
class GroupShape;
class Layer;
class PathShape;
struct UISnap;

// Live shapes, and live shapes carrying ShapeFlag::flattened. Atomic:
// toolpath generation makes and drops flat copies on worker threads.
extern std::atomic<int> g_ShapeCount;
extern std::atomic<int> g_FlatShapeCount;

// The abstract base of every object on a page of the design. It is a node of
// an intrusive list (a page's shape list or a group's children, which own it)
// and holds what every kind shares: parent group, colour layer, transform with
// a cached inverse, cached world bounds, state flags and tab points.
// Operations are not stored here: the operations manager links them.
//
// Derived data is cached behind the "Dirty" bits of `flags` and recomputed on
// the next query. Whatever can move the outline sets ShapeFlag::ChangedMask
// and then calls SetTabsDirty, SetChildrenDirty and MarkShapeDirty, in that
// order (MarkTransformChanged does exactly that).
class Shape : public MinNode {
public:
    Shape();
    ~Shape() override;

    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    // --- Kind-specific operations ---------------------------------------
    virtual int GetType() const = 0;
    // The outline as a path: a path returns itself, generated kinds their
    // cached outline (rebuilt when pathDirty is set); null for none.
    virtual PathShape *GetPath() = 0;
    virtual bool IsClosed() = 0;
    // A new shape of the same kind owned by the caller: in no list, no parent.
    // The callback, when given, runs with the copy and this shape at the end.
    virtual Shape *Copy(ShapeCopyCallback *callback) const = 0;
    // Recomputes bounds and controlBounds (world coordinates); the caller
    // clears the two bounds flags.
    virtual void ComputeBounds() = 0;
    // Grows rect by the outline under the world transform followed by matrix,
    // when the shape's operation lets it (output on, or includeDisabled).
    // When initialised is false, rect is first reset to a point of the outline.
    virtual void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                              bool includeDisabled, bool force)
        = 0;
    // Hit tests in world coordinates. The base forwards to the outline path.
    virtual bool PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                             bool includeHidden);
    virtual bool PathCrosses(const Rect2 &rect, bool includeHidden);
    // Appends the snap candidates near point; mask holds SnapMask bits.
    virtual void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
        = 0;
    // The layer's hidden flag; false without a layer.
    virtual bool IsHidden() const;
    // True when an operation acting on the shape is output.
    virtual bool ContainsEnabledCuts() const;

    // --- Property controls (index 0 cut order, 1 locked; kinds add more) --
    virtual int GetControlsCount() const;
    virtual bool GetControlInfo(int index, ShapeControlInfo &info) const;
    virtual bool GetControlValue(int index, int &value) const;
    virtual bool SetControlValue(int index, int value);
    virtual bool GetControlValue(int index, float &value) const;
    virtual bool SetControlValue(int index, float value);

    // --- Dirty propagation --------------------------------------------------
    // Nothing here; groups and arrays pass the marks to their members.
    virtual void SetChildrenDirty();
    virtual void SetXForm(const Matrix2 &m);
    // Adds d to the translation and to the cached bounds' corner; the bounds
    // stay marked stale all the same.
    virtual void Translate(const Point2 &d);
    virtual void SetTabsDirty();
    virtual void SetTabsClean();
    // Whether tabs and picked points may lie along the outline (false for
    // bar codes, images, Braille and 3D models).
    virtual bool AllowsPathPoints() const;
    virtual bool IsWeldableShape();
    // Passes a change on to the virtual array this shape feeds and to the
    // shape that uses it; the shape's own flags are not touched.
    virtual void MarkShapeDirty();
    // Primitives of the outline; groups and arrays add up their members.
    virtual int GetTotalPrimCount();

    // The name under which the editing tools know AllowsPathPoints.
    bool HasEditableOutline() const { return AllowsPathPoints(); }

    // --- Flags ----------------------------------------------------------------
    bool HasFlag(uint32_t mask) const { return (flags & mask) != 0; }
    void SetFlags(uint32_t mask) { flags |= mask; }
    void ClearFlags(uint32_t mask) { flags &= ~mask; }
    void SetFlagTo(uint32_t mask, bool on) { on ? SetFlags(mask) : ClearFlags(mask); }

    // ChangedMask, then SetTabsDirty, SetChildrenDirty and MarkShapeDirty.
    void MarkTransformChanged();
    // ContentChangedMask, then SetTabsDirty and MarkShapeDirty; a generated
    // outline is rebuilt on its next use.
    void MarkContentChanged();

    // --- Common state -----------------------------------------------------------
    QString GetTypeAsString() const;
    static QString TypeName(int typeCode);

    // The first operation acting on the shape, operations that take it by
    // layer included: the first one that is output, in operation-list order,
    // else the first one in that order; null for none.
    CutSetting *GetCut() const;
    // Links the shape to cut; null does nothing (existing links stay).
    void SetCut(CutSetting *cut);

    void SetLayer(Layer *newLayer) { layer = newLayer; }
    Layer *GetLayer() const { return layer; }

    // Cached world bounds, recomputed when either bounds flag is set.
    Rect2 *GetBounds();
    Rect2 *GetControlBounds();
    void UpdateBounds();

    void CalcInvXForm();
    // The inverse transform, recomputed first when stale.
    const Matrix2 &GetInvXForm();

    // The outermost group holding the shape; the shape itself at page level.
    Shape *RootParent() const;
    bool CanTriviallyConvertToPath() const;
    void UpdateRefCounts(int delta);
    // True when every listed shape holds value for control (empty: true).
    static bool SamePropValue(int control, const ShapeControlValue &value,
                              const QList<Shape *> &shapes);

    // --- Tabs (shape coordinates) -------------------------------------------
    // The active list: the preview list while a preview runs and committed is
    // false, else the committed list after validation. A group validates its
    // members' tabs first. passThrough is only handed on.
    QList<Point2> Tabs(bool committed, bool passThrough);
    void SetTabs(const QList<Point2> &list, bool custom);
    void ClearTabs();
    void SetTabsPreview(bool preview, bool copy);
    // Drops user tabs that no longer lie on the outline and moves the others
    // onto it; exact uses ExactTabToleranceMm, else maxDistance (0: 80 mm).
    void ValidateTabs(bool exact, float maxDistance);
    // Moves point (shape coordinates) onto the nearest primitive within
    // tolerance (world distance); false when there is none.
    bool ValidateTabPoint(Point2 &point, float tolerance);

    // The edits below act on the active list: previewTabs and
    // previewCustomTabs while a preview runs, else tabs and customTabs.
    // Whether the tabs must be validated again (the shape's or its operation's mark).
    bool TabsAreDirty() const;
    // Appends a tab; makeManual also makes the active list the user's.
    void AddTab(const Point2 &point, bool makeManual);
    // Drops every tab exactly equal to point.
    void RemoveTab(const Point2 &point, bool makeManual);
    // Switching a preview to user tabs starts it from the committed tabs.
    void SetAutoTabs(bool automatic);

    // --- Flattening --------------------------------------------------------------
    // New shapes in design coordinates owned by the caller: the world
    // transform followed by matrix is baked into the vertices, curves become
    // lines within tolerance, and the result has the identity transform.
    PathShape *FlattenToPath(float tolerance, const Matrix2 &matrix);
    PathShape *FlattenToPath(float tolerance);
    // A group, or a virtual array's baked copies, becomes a group of flat
    // copies; other kinds FlattenToPath.
    Shape *Flatten(float tolerance, const Matrix2 &matrix);
    Shape *Flatten(float tolerance);
    // Appends one flat path per subpath; groups add their members', images nothing.
    void Flatten(QList<PathShape *> &out, float tolerance, const Matrix2 &matrix);
    void Flatten(QList<PathShape *> &out, float tolerance);
    std::vector<std::unique_ptr<PathShape>> Flatten2(float tolerance);
    // As FlattenToPath, except that a bar code docks by its bounding rectangle.
    PathShape *DockFlatten(float tolerance, const Matrix2 &matrix);
    PathShape *DockFlatten(float tolerance);
    // The world point at t (0 to 1) on one primitive of the outline; false,
    // out untouched, for no such primitive or t outside.
    bool GetInterpolatedPrimPoint(int primitive, float t, Point2 &out);

    // Copies the state every kind shares from source (not the list links,
    // parent, selection or operation links). Every Copy calls it first.
    void BaseCopy(const Shape *source);

    // --- Fields -------------------------------------------------------------
    int32_t loadSerial = -1; // sequence number of the project reader; -1 otherwise
    int32_t loadSpare = 0; // copied together with loadSerial
    uint32_t CutOrder = 0; // project attribute "CutOrder"; control 0
    float PowerScale = 1.0f; // project attribute "PowerScale" (stored × 100)
    QString Name;
    Layer *layer = nullptr; // not owned, unless the record is marked per-shape
    int32_t OpIndex = -1; // the shape's number in a project file
    uint32_t flags = ShapeFlag::InitialMask;
    QList<Point2> tabs;
    QList<Point2> previewTabs;
    Rect2 bounds; // world bounds of the drawn outline
    Rect2 controlBounds; // world bounds including Bézier control points
    Matrix2 XForm; // shape to parent coordinates
    Matrix2 invXForm;
    GroupShape *parent = nullptr;
    // On a flattened copy: the group that held the shape it was made from.
    GroupShape *flatParent = nullptr;
    Shape *usedBy = nullptr; // the shape using this one, valid while isUsed is set
    // The virtual array (an ArrayShape) whose sources include this shape.
    Shape *array = nullptr;
};
