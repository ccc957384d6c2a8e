#include "RectShape.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/UISnap.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

RectShape::RectShape() = default;

RectShape::~RectShape() = default;

PathShape *RectShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return cachedPath.get();
}

void RectShape::BuildPath()
{
    PathShape *outline = BeginOutline(this, cachedPath);
    if (Cr == 0.0f) {
        const Point2 corners[4] = { Point2(W, -H), Point2(-W, -H), Point2(-W, H), Point2(W, H) };
        for (const Point2 &corner : corners)
            outline->verts.append(VERT(corner));
        for (int i = 0; i < 4; ++i)
            outline->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    } else {
        const float rho = std::min({ std::fabs(Cr), W, H });
        // Tangent points, each with the corner its arc rounds; the outline
        // runs along the bottom edge first.
        const Point2 positions[8]
            = { Point2(W - rho, -H), Point2(rho - W, -H), Point2(-W, rho - H), Point2(-W, H - rho),
                Point2(rho - W, H),  Point2(W - rho, H),  Point2(W, H - rho),  Point2(W, rho - H) };
        const Point2 corners[8] = { Point2(W, -H), Point2(-W, -H), Point2(-W, -H), Point2(-W, H),
                                    Point2(-W, H), Point2(W, H),   Point2(W, H),   Point2(W, -H) };
        for (int i = 0; i < 8; ++i) {
            const Point2 &p = positions[i];
            const Point2 d = (corners[i] - p) * QuarterArcHandleFactor;
            const bool even = i % 2 == 0;
            if (Cr > 0.0f) {
                const Point2 out = even ? p - d : p + d;
                outline->verts.append(VERT(p, out, p + d, 1));
            } else {
                // Concave: the handles point towards the arc's centre, the corner.
                const Point2 swapped(d.y, d.x);
                const Point2 handle = even ? Point2(p.x - swapped.x, p.y + swapped.y)
                                           : Point2(p.x + swapped.x, p.y - swapped.y);
                outline->verts.append(VERT(p, handle, handle, 0));
            }
        }
        for (int i = 0; i < 8; ++i)
            outline->prims.append(PRIM(i % 2 == 0 ? PRIM_LINE : PRIM_BEZIER, i, (i + 1) % 8));
    }
    FinishOutline(this, outline);
    UpdateBounds();
    outline->bounds = bounds;
    outline->ClearFlags(ShapeFlag::boundsDirty);
}

Shape *RectShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new RectShape;
    copy->BaseCopy(this);
    copy->W = W;
    copy->H = H;
    copy->Cr = Cr;
    if (cachedPath)
        copy->cachedPath.reset(cachedPath->CopyPath(nullptr));
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void RectShape::ComputeBounds()
{
    const Matrix2 world = GetShapeWorldTransform(this);
    bounds = Rect2(world.Map(Point2(-W, -H)));
    bounds.Include(world.Map(Point2(W, -H)));
    bounds.Include(world.Map(Point2(W, H)));
    bounds.Include(world.Map(Point2(-W, H)));
    controlBounds = bounds;
}

void RectShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                             bool includeDisabled, bool force)
{
    if (!TakesPartInFrame(this, includeDisabled, force))
        return;
    const Matrix2 m = GetShapeWorldTransform(this) * matrix;
    if (!initialised) {
        rect = Rect2(m.Map(Point2(-W, -H)));
        initialised = true;
    }
    rect.Include(m.Map(Point2(-W, -H)));
    rect.Include(m.Map(Point2(W, -H)));
    rect.Include(m.Map(Point2(W, H)));
    rect.Include(m.Map(Point2(-W, H)));
}

void RectShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
{
    if (!BeginSnaps(this, point, radius, mask, snaps))
        return;
    const Matrix2 world = GetShapeWorldTransform(this);
    bool appended = false;
    if (!(mask & SnapMask::NoNodes)) {
        for (const Point2 &corner : { Point2(-W, -H), Point2(W, -H), Point2(-W, H), Point2(W, H) })
            appended |= AppendSnapIfNear(world.Map(corner), SNAP_NODE, point, radius, snaps);
    }
    if (!(mask & SnapMask::NoMidpoints)) {
        for (const Point2 &middle :
             { Point2(0.0f, -H), Point2(0.0f, H), Point2(-W, 0.0f), Point2(W, 0.0f) })
            appended |= AppendSnapIfNear(world.Map(middle), SNAP_MIDPOINT, point, radius, snaps);
    }
    if (appended || (mask & SnapMask::NoPointsOnPath))
        return;
    const PathShape *outline = GetPath();
    if (!outline)
        return;
    // Rounded corners are measured as the curves they are.
    for (qsizetype j = 0; j < outline->prims.size(); ++j) {
        const PRIM &prim = outline->prims.at(j);
        const VERT &a = outline->verts.at(prim.p0);
        const VERT &b = outline->verts.at(prim.p1);
        float t = 0.0f;
        float distance = 0.0f;
        Point2 pos;
        if (prim.T == PRIM_BEZIER) {
            const Point2 p0 = world.Map(a.Pos());
            const Point2 p1 = world.Map(a.Out());
            const Point2 p2 = world.Map(b.In());
            const Point2 p3 = world.Map(b.Pos());
            distance = BestDistanceFromBezier(point, p0, p1, p2, p3, t);
            pos = GetPointOnBezier(p0, p1, p2, p3, t);
        } else {
            const Point2 p0 = world.Map(a.Pos());
            const Point2 p3 = world.Map(b.Pos());
            distance = DistanceFromLine(point, p0, p3, t);
            pos = GetPointOnLine(p0, p3, t);
        }
        if (t < 0.0f || t > 1.0f || !(distance < radius))
            continue;
        UISnap snap;
        snap.pos = pos;
        snap.type = SNAP_ON_PATH;
        snap.index = int(j);
        snap.shape = this;
        snaps.append(snap);
    }
}

bool RectShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    switch (index) {
    case 2:
        info.name = QCoreApplication::translate("RectangleShape", "Width");
        info.description.clear();
        info.minimum = 0.0f;
        break;
    case 3:
        info.name = QCoreApplication::translate("RectangleShape", "Height");
        info.description.clear();
        info.minimum = 0.0f;
        break;
    case 4:
        info.name = QCoreApplication::translate("RectangleShape", "Corner Radius");
        info.description = QCoreApplication::translate(
            "RectangleShape", "Sets the radius for curved corners on a rectangle");
        info.minimum = -ParametricControlMaximum;
        break;
    default:
        return Shape::GetControlInfo(index, info);
    }
    info.kind = ShapeControlKind::Distance;
    info.maximum = ParametricControlMaximum;
    info.step = 1.0f;
    return true;
}

bool RectShape::GetControlValue(int index, int &value) const
{
    return Shape::GetControlValue(index, value);
}

bool RectShape::SetControlValue(int index, int value)
{
    return Shape::SetControlValue(index, value);
}

bool RectShape::GetControlValue(int index, float &value) const
{
    switch (index) {
    case 2:
        value = 2.0f * W;
        return true;
    case 3:
        value = 2.0f * H;
        return true;
    case 4:
        value = Cr;
        return true;
    default:
        return Shape::GetControlValue(index, value);
    }
}

bool RectShape::SetControlValue(int index, float value)
{
    switch (index) {
    case 2:
        W = 0.5f * value;
        break;
    case 3:
        H = 0.5f * value;
        break;
    case 4:
        SetCornerRadius(value);
        break;
    default:
        return Shape::SetControlValue(index, value);
    }
    MarkParameterChanged(this);
    return true;
}

void RectShape::SetCornerRadius(float radius)
{
    if (radius > 0.0f)
        radius = std::min(std::min(radius, W), H);
    else if (radius < 0.0f)
        radius = std::max(std::max(radius, -W), -H);
    Cr = radius;
}

bool RectShape::IsDegenerate()
{
    PathShape *outline = GetPath();
    return !outline || !outline->IsRectangle().has_value();
}

void RectShape::MarkShapeDirty() { MarkOutlineDirty(this, cachedPath.get()); }

void RectShape::SetParametersSize(const Point2 &size)
{
    if (Cr != 0.0f && W != 0.0f)
        Cr *= std::fabs(size.x / W);
    W = size.x;
    H = size.y;
}

void RectShape::RestoreParameters(const std::vector<float> &values)
{
    if (!HasParameterValues("RectShape", values, 3))
        return;
    W = values[0];
    H = values[1];
    Cr = values[2];
}
