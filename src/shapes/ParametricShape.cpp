#include "ParametricShape.h"

#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include "core/GeometryTolerances.h"
#include "shapes/ShapeWorldTransform.h"
#include "operations/CutSetting.h"
#include "core/LineGeometry.h"
#include "core/Layer.h"
#include "shapes/UISnap.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

bool ParametricShape::CanBakeScale(const Matrix2 &) const { return true; }

bool ParametricShape::BakeScaleIntoParameters(Matrix2 &matrix)
{
    if (!CanBakeScale(matrix))
        return false;
    float angle = 0.0f;
    float shear = 0.0f;
    Point2 translation;
    Point2 scale;
    matrix.Decompose(angle, translation, scale, shear);
    if (std::fabs(scale.x) < BakeMinScaleUnitless || std::fabs(scale.y) < BakeMinScaleUnitless
        || !(std::fabs(shear) < BakeMaxShearRadians))
        return false;

    const double quarterTurn = PI / 2.0;
    const bool uniform = std::fabs(scale.x - scale.y) < BakeUniformScaleRelativeTolerance;
    const bool aligned
        = std::fabs(std::remainder(double(angle), quarterTurn)) < BakeQuarterTurnToleranceRadians;
    if (AllowsNonUniformScale() ? !(uniform || aligned) : !uniform)
        return false;
    // The shape's axes lie along the other design axes: its x scale sits in
    // the matrix's second column.
    const bool swapped = std::fabs(std::remainder(double(angle) + quarterTurn, PI))
        < BakeQuarterTurnToleranceRadians;

    const float sx = std::fabs(scale.x);
    const float sy = std::fabs(scale.y);
    const Point2 size = GetParametersSize();
    SetParametersSize(Point2(size.x * sx, size.y * sy));

    const float firstColumn = swapped ? sy : sx;
    const float secondColumn = swapped ? sx : sy;
    matrix.m11 /= firstColumn;
    matrix.m21 /= firstColumn;
    matrix.m12 /= secondColumn;
    matrix.m22 /= secondColumn;
    return true;
}

PathShape *ParametricShape::BeginOutline(Shape *owner, std::unique_ptr<PathShape> &outline)
{
    if (!outline) {
        outline = std::make_unique<PathShape>();
        outline->XForm = owner->XForm;
        // A shape's private layer record is owned by the shape that holds it.
        Layer *layer = owner->GetLayer();
        outline->SetLayer(layer && layer->perShape ? new Layer(*layer) : layer);
    } else {
        // Fresh lists: emptying in place would also empty a list shared
        // with the project's cache.
        outline->prims = QSVector<PRIM>();
        outline->verts = QSVector<VERT>();
    }
    outline->StartV = -1;
    return outline.get();
}

void ParametricShape::FinishOutline(const Shape *owner, PathShape *outline)
{
    outline->CutOrder = owner->CutOrder;
    outline->PowerScale = owner->PowerScale;
    // The outline's own derived answers (closed, sealed, bounds) follow the
    // new vertices.
    outline->SetFlags(ShapeFlag::closedDirty | ShapeFlag::sealedDirty | ShapeFlag::boundsDirty
                      | ShapeFlag::controlBoundsDirty);
    outline->ClearFlags(ShapeFlag::pathDirty);
}

void ParametricShape::SetOutlineTransform(PathShape *outline, const Matrix2 &transform)
{
    outline->XForm = transform;
    outline->SetFlags(ShapeFlag::ChangedMask);
}

void ParametricShape::MarkParameterChanged(Shape *owner)
{
    owner->MarkShapeDirty();
    owner->MarkContentChanged();
    owner->SetFlags(ShapeFlag::boundsDirty);
}

bool ParametricShape::TakesPartInFrame(const Shape *owner, bool includeDisabled, bool force)
{
    const CutSetting *cut = owner->GetCut();
    return cut && (includeDisabled || cut->doOutput) && (force || cut->toolOutput);
}

bool ParametricShape::BeginSnaps(Shape *owner, const Point2 &point, float radius, int mask,
                                 QList<UISnap> &snaps)
{
    if ((mask & SnapMask::SkipLocked) && owner->HasFlag(ShapeFlag::locked))
        return false;
    if (!owner->GetBounds()->Contains(point, radius))
        return false;
    if (!(mask & SnapMask::NoCenter))
        AppendSnapIfNear(GetShapeWorldTransform(owner).Map(Point2(0.0f, 0.0f)), SNAP_CENTER, point,
                         radius, snaps);
    return true;
}

bool ParametricShape::AppendVertexSnaps(const PathShape *outline, int vertexCount,
                                        const Matrix2 &world, const Point2 &point, float radius,
                                        int mask, QList<UISnap> &snaps)
{
    const int total = int(outline->verts.size());
    const int count = std::min(vertexCount, total);
    bool appended = false;
    for (int i = 0; i < count; ++i) {
        const Point2 pos = outline->verts.at(i).Pos();
        if (!(mask & SnapMask::NoNodes))
            appended |= AppendSnapIfNear(world.Map(pos), SNAP_NODE, point, radius, snaps);
        if (!(mask & SnapMask::NoMidpoints)) {
            const Point2 following = outline->verts.at((i + 1) % total).Pos();
            appended |= AppendSnapIfNear(world.Map((pos + following) * 0.5f), SNAP_MIDPOINT, point,
                                         radius, snaps);
        }
    }
    return appended;
}

bool ParametricShape::AppendSnapIfNear(const Point2 &pos, int type, const Point2 &point,
                                       float radius, QList<UISnap> &snaps)
{
    if (!((pos - point).LengthSquared() < radius * radius))
        return false;
    UISnap snap;
    snap.pos = pos;
    snap.type = type;
    snaps.append(snap);
    return true;
}

void ParametricShape::AppendChordSnaps(Shape *owner, const PathShape *outline, const Matrix2 &world,
                                       const Point2 &point, float radius, QList<UISnap> &snaps)
{
    const qsizetype vertexCount = outline->verts.size();
    for (qsizetype j = 0; j < outline->prims.size(); ++j) {
        const PRIM &prim = outline->prims.at(j);
        if (prim.p0 < 0 || prim.p0 >= vertexCount || prim.p1 < 0 || prim.p1 >= vertexCount)
            continue;
        const Point2 a = world.Map(outline->verts.at(prim.p0).Pos());
        const Point2 b = world.Map(outline->verts.at(prim.p1).Pos());
        float t = 0.0f;
        const float distance = DistanceFromLine(point, a, b, t);
        if (t < 0.0f || t > 1.0f || !(distance < radius))
            continue;
        UISnap snap;
        snap.pos = GetPointOnLine(a, b, t);
        snap.type = SNAP_ON_PATH;
        snap.index = int(j);
        snap.shape = owner;
        snaps.append(snap);
    }
}

void ParametricShape::AppendOutlineSnaps(Shape *owner, int vertexLimit, const Point2 &point,
                                         float radius, int mask, QList<UISnap> &snaps)
{
    if (!BeginSnaps(owner, point, radius, mask, snaps))
        return;
    const PathShape *outline = owner->GetPath();
    if (!outline)
        return;
    const Matrix2 world = GetShapeWorldTransform(owner);
    const bool appended
        = AppendVertexSnaps(outline, vertexLimit, world, point, radius, mask, snaps);
    if (!appended && !(mask & SnapMask::NoPointsOnPath))
        AppendChordSnaps(owner, outline, world, point, radius, snaps);
}

void ParametricShape::MarkOutlineDirty(Shape *owner, PathShape *outline)
{
    if (outline)
        SetOutlineTransform(outline, owner->XForm);
    owner->Shape::MarkShapeDirty();
}

void ParametricShape::DescribeSizeControl(const QString &name, ShapeControlInfo &info)
{
    info.name = name;
    info.description.clear();
    info.kind = ShapeControlKind::Distance;
    info.minimum = 0.0f;
    info.maximum = ParametricControlMaximum;
    info.step = 1.0f;
}

void ParametricShape::DescribeCountControl(const QString &name, const QString &description,
                                           ShapeControlInfo &info)
{
    info.name = name;
    info.description = description;
    info.kind = ShapeControlKind::Integer;
    info.intMinimum = 3;
    info.intMaximum = 40;
    info.intStep = 1;
}

void ParametricShape::DescribeShareControl(const QString &name, ShapeControlInfo &info)
{
    info.name = name;
    info.description.clear();
    info.kind = ShapeControlKind::Number;
    info.minimum = 0.0f;
    info.maximum = 1.0f;
    info.step = 0.05f;
}

bool ParametricShape::GetSizeControl(int index, float rx, float ry, float &value)
{
    if (index != 2 && index != 3)
        return false;
    value = 2.0f * (index == 2 ? rx : ry);
    return true;
}

bool ParametricShape::SetSizeControl(Shape *owner, int index, float value, float &rx, float &ry)
{
    if (index != 2 && index != 3)
        return false;
    (index == 2 ? rx : ry) = 0.5f * value;
    MarkParameterChanged(owner);
    return true;
}

bool ParametricShape::GetCountControlValue(const Shape *owner, int index, int count, int &value)
{
    if (index == 4) {
        value = count;
        return true;
    }
    return (index == 0 || index == 1) && owner->Shape::GetControlValue(index, value);
}

bool ParametricShape::SetCountControlValue(Shape *owner, int index, int value, int &count)
{
    if (index == 4) {
        count = value;
        MarkParameterChanged(owner);
        return true;
    }
    return (index == 0 || index == 1) && owner->Shape::SetControlValue(index, value);
}

bool ParametricShape::HasParameterValues(const char *kind, const std::vector<float> &values,
                                         std::size_t needed, std::source_location caller)
{
    if (values.size() >= needed)
        return true;
    qWarning("%s::RestoreParameters: %d values, %d needed (%s:%d)", kind, int(values.size()),
             int(needed), caller.file_name(), int(caller.line()));
    return false;
}
