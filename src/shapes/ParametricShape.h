#pragma once

#include "core/GeometryTolerances.h"

#include "core/Matrix2.h"
#include "core/Point2.h"

#include <QList>

#include <QString>

#include <cstddef>
#include <memory>
#include <source_location>
#include <vector>

class PathShape;
class Shape;
struct ShapeControlInfo;
struct UISnap;

// The second base of the shapes described by a few numbers (ellipse,
// rectangle, polygon, star, dual star, text). Their sizes are half extents
// around the shape's own origin, so a scale of the transform can move into
// the parameters: dissolving a group hands its scale to such children this
// way instead of leaving them a scaled transform.
class ParametricShape {
public:
    virtual ~ParametricShape() = default;

    // Half width and half height.
    virtual Point2 GetParametersSize() const = 0;
    // Stores new half extents; marks nothing changed (the caller does).
    virtual void SetParametersSize(const Point2 &size) = 0;
    // Whether different scales along the shape's two axes may be folded in.
    virtual bool AllowsNonUniformScale() const = 0;
    // The parameters a scale changes, and putting them back.
    virtual std::vector<float> SnapshotParameters() const = 0;
    virtual void RestoreParameters(const std::vector<float> &values) = 0;
    virtual bool CanBakeScale(const Matrix2 &matrix) const;

    // Moves the scale of matrix into the parameters and leaves matrix with
    // unit scale (rotation, mirror and translation stay). False, with nothing
    // changed, when the matrix skews, collapses an axis, or scales unevenly
    // where the kind cannot follow.
    bool BakeScaleIntoParameters(Matrix2 &matrix);

protected:
    // Helpers of the kinds that keep their outline in a private path.

    // The outline made ready for a rebuild: created with the owner's transform
    // and layer when there is none, else emptied.
    static PathShape *BeginOutline(Shape *owner, std::unique_ptr<PathShape> &outline);
    // Copies cut order and power scale onto the rebuilt outline and marks it
    // current.
    static void FinishOutline(const Shape *owner, PathShape *outline);
    // Gives the outline a new transform and lets its caches go stale.
    static void SetOutlineTransform(PathShape *outline, const Matrix2 &transform);
    // What every kind does after storing one of its own control values.
    static void MarkParameterChanged(Shape *owner);
    // Whether the shape's operation lets it grow the job frame: there is one,
    // it is output (or includeDisabled) and makes tool output (or force).
    static bool TakesPartInFrame(const Shape *owner, bool includeDisabled, bool force);
    // The common start of the kinds' snapping: nothing for a locked shape
    // when the mask asks, nothing when point lies outside the bounds grown by
    // radius, else the centre snap (unless masked). False when nothing more
    // is to be looked for.
    static bool BeginSnaps(Shape *owner, const Point2 &point, float radius, int mask,
                           QList<UISnap> &snaps);
    // Vertex snaps (kind 2) at the first vertexCount outline vertices and
    // midpoint snaps (kind 7) between each of them and the following outline
    // vertex, as the mask allows. True when any was appended.
    static bool AppendVertexSnaps(const PathShape *outline, int vertexCount, const Matrix2 &world,
                                  const Point2 &point, float radius, int mask,
                                  QList<UISnap> &snaps);
    // Appends a snap when pos lies strictly within radius of point.
    static bool AppendSnapIfNear(const Point2 &pos, int type, const Point2 &point, float radius,
                                 QList<UISnap> &snaps);
    // Edge snaps (kind 6) on the outline's primitives, each measured as the
    // straight segment between its end vertices mapped by world.
    static void AppendChordSnaps(Shape *owner, const PathShape *outline, const Matrix2 &world,
                                 const Point2 &point, float radius, QList<UISnap> &snaps);
    // The snapping of the kinds drawn with straight edges: the common start,
    // then vertex and midpoint snaps at the first vertexLimit outline vertices
    // and, when none of those is near and the mask allows, edge snaps.
    static void AppendOutlineSnaps(Shape *owner, int vertexLimit, const Point2 &point, float radius,
                                   int mask, QList<UISnap> &snaps);
    // Keeps the outline under the owner's transform, then the owner's own
    // marking.
    static void MarkOutlineDirty(Shape *owner, PathShape *outline);

    // Helpers of the controls. Controls 0 and 1 are the shape's own (cut
    // order, locked); 2 and 3 are the full width and height, kept as the half
    // extents rx and ry.

    // Describes a width or height control shown as name.
    static void DescribeSizeControl(const QString &name, ShapeControlInfo &info);
    // Describes the number of corners or points, 3 to 40.
    static void DescribeCountControl(const QString &name, const QString &description,
                                     ShapeControlInfo &info);
    // Describes a share from 0 to 1 (bulge, ratio).
    static void DescribeShareControl(const QString &name, ShapeControlInfo &info);
    // Reads control 2 or 3; false for any other index.
    static bool GetSizeControl(int index, float rx, float ry, float &value);
    // Stores control 2 or 3 and marks the owner changed; false, with nothing
    // changed, for any other index.
    static bool SetSizeControl(Shape *owner, int index, float value, float &rx, float &ry);
    // The integer controls of the kinds with a count at index 4, the shape's
    // own controls 0 and 1 otherwise.
    static bool GetCountControlValue(const Shape *owner, int index, int count, int &value);
    static bool SetCountControlValue(Shape *owner, int index, int value, int &count);
    // Whether values holds the needed number of parameters; warns, naming
    // kind and the caller, when it does not.
    static bool HasParameterValues(const char *kind, const std::vector<float> &values,
                                   std::size_t needed,
                                   std::source_location caller = std::source_location::current());
};

// Control-point share of a quarter circle drawn as one cubic (rounded
// corners, ellipse arcs).
inline constexpr float QuarterArcHandleFactor = 0.5522847f;

// The largest float, the upper end of the size controls.
inline constexpr float ParametricControlMaximum = 3.40282347e38f;
