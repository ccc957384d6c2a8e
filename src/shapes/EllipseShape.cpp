#include "EllipseShape.h"

#include "core/BezierGeometry.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/UISnap.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The bounds sample a quarter turn in this many steps (π/256 each) and
// mirror it into the other three quarters.
constexpr int EllipseBoundsQuarterSteps = 128;
constexpr float EllipseBoundsStepRadians = 0.0122718466f;
// The diagonal points snapped to as midpoints: cos 45°.
constexpr float EllipseDiagonalFactor = 0.707106769f;

// Includes the four mirror images of (Rx sin t, Ry cos t) for t over a
// quarter turn, mapped by m.
void includeEllipseSamples(const Matrix2 &m, float rx, float ry, Rect2 &rect)
{
    for (int i = 0; i <= EllipseBoundsQuarterSteps; ++i) {
        const float t = float(i) * EllipseBoundsStepRadians;
        const float s = std::sin(t);
        const float c = std::cos(t);
        rect.Include(m.Map(Point2(rx * s, ry * c)));
        rect.Include(m.Map(Point2(rx * s, -ry * c)));
        rect.Include(m.Map(Point2(-rx * s, ry * c)));
        rect.Include(m.Map(Point2(-rx * s, -ry * c)));
    }
}

} // namespace

EllipseShape::EllipseShape() = default;

EllipseShape::~EllipseShape() = default;

PathShape *EllipseShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return cachedPath.get();
}

void EllipseShape::BuildPath()
{
    PathShape *outline = BeginOutline(this, cachedPath);
    const float k = QuarterArcHandleFactor;
    outline->verts.append(VERT(Point2(Rx, 0.0f), Point2(Rx, -k * Ry), Point2(Rx, k * Ry), 1));
    outline->verts.append(VERT(Point2(0.0f, -Ry), Point2(-k * Rx, -Ry), Point2(k * Rx, -Ry), 1));
    outline->verts.append(VERT(Point2(-Rx, 0.0f), Point2(-Rx, k * Ry), Point2(-Rx, -k * Ry), 1));
    outline->verts.append(VERT(Point2(0.0f, Ry), Point2(k * Rx, Ry), Point2(-k * Rx, Ry), 1));
    for (int i = 0; i < 4; ++i)
        outline->prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % 4));
    FinishOutline(this, outline);
}

Shape *EllipseShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new EllipseShape;
    copy->BaseCopy(this);
    copy->Rx = Rx;
    copy->Ry = Ry;
    if (cachedPath)
        copy->cachedPath.reset(cachedPath->CopyPath(nullptr));
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void EllipseShape::ComputeBounds()
{
    const Matrix2 world = GetShapeWorldTransform(this);
    if (HasFlag(ShapeFlag::boundsDirty)) {
        bounds = Rect2(world.Map(Point2(0.0f, 0.0f)));
        includeEllipseSamples(world, Rx, Ry, bounds);
    }
    if (HasFlag(ShapeFlag::controlBoundsDirty)) {
        controlBounds = Rect2(world.Map(Point2(0.0f, 0.0f)));
        const PathShape *outline = GetPath();
        for (const VERT &v : outline->verts) {
            controlBounds.Include(world.Map(v.Pos()));
            controlBounds.Include(world.Map(v.Out()));
            controlBounds.Include(world.Map(v.In()));
        }
    }
}

void EllipseShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect,
                                                bool &initialised, bool includeDisabled, bool force)
{
    if (!TakesPartInFrame(this, includeDisabled, force))
        return;
    const Matrix2 m = GetShapeWorldTransform(this) * matrix;
    if (!initialised) {
        rect = Rect2(m.Map(Point2(0.0f, 0.0f)));
        initialised = true;
    }
    includeEllipseSamples(m, Rx, Ry, rect);
}

void EllipseShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
{
    if (!BeginSnaps(this, point, radius, mask, snaps))
        return;
    const Matrix2 world = GetShapeWorldTransform(this);
    bool appended = false;
    if (!(mask & SnapMask::NoNodes)) {
        for (const Point2 &p :
             { Point2(0.0f, -Ry), Point2(0.0f, Ry), Point2(-Rx, 0.0f), Point2(Rx, 0.0f) })
            appended |= AppendSnapIfNear(world.Map(p), SNAP_NODE, point, radius, snaps);
    }
    if (!(mask & SnapMask::NoMidpoints)) {
        const float h = EllipseDiagonalFactor;
        for (const Point2 &d : { Point2(-h, -h), Point2(-h, h), Point2(h, h), Point2(h, -h) })
            appended |= AppendSnapIfNear(world.Map(Point2(Rx * d.x, Ry * d.y)), SNAP_MIDPOINT,
                                         point, radius, snaps);
    }
    // The outline as it stands; a snap query does not rebuild it.
    if (appended || (mask & SnapMask::NoPointsOnPath) || !cachedPath)
        return;
    const PathShape *outline = cachedPath.get();
    for (qsizetype j = 0; j < outline->prims.size(); ++j) {
        const PRIM &prim = outline->prims.at(j);
        if (prim.T != PRIM_BEZIER)
            continue;
        const VERT &a = outline->verts.at(prim.p0);
        const VERT &b = outline->verts.at(prim.p1);
        const Point2 p0 = world.Map(a.Pos());
        const Point2 p1 = world.Map(a.Out());
        const Point2 p2 = world.Map(b.In());
        const Point2 p3 = world.Map(b.Pos());
        float t = -1.0f;
        const float distance = BestDistanceFromBezier(point, p0, p1, p2, p3, t);
        if (t < 0.0f || t > 1.0f || !(distance < radius))
            continue;
        UISnap snap;
        snap.pos = GetPointOnBezier(p0, p1, p2, p3, t);
        snap.type = SNAP_ON_PATH;
        snap.index = int(j);
        snap.shape = this;
        snaps.append(snap);
    }
}

bool EllipseShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    if (index != 2 && index != 3)
        return Shape::GetControlInfo(index, info);
    DescribeSizeControl(index == 2 ? QCoreApplication::translate("EllipseShape", "Width")
                                   : QCoreApplication::translate("EllipseShape", "Height"),
                        info);
    return true;
}

bool EllipseShape::GetControlValue(int index, int &value) const
{
    return Shape::GetControlValue(index, value);
}

bool EllipseShape::SetControlValue(int index, int value)
{
    return Shape::SetControlValue(index, value);
}

bool EllipseShape::GetControlValue(int index, float &value) const
{
    return GetSizeControl(index, Rx, Ry, value) || Shape::GetControlValue(index, value);
}

bool EllipseShape::SetControlValue(int index, float value)
{
    return SetSizeControl(this, index, value, Rx, Ry) || Shape::SetControlValue(index, value);
}

void EllipseShape::MarkShapeDirty() { MarkOutlineDirty(this, cachedPath.get()); }

void EllipseShape::SetParametersSize(const Point2 &size)
{
    Rx = size.x;
    Ry = size.y;
}

void EllipseShape::RestoreParameters(const std::vector<float> &values)
{
    if (!HasParameterValues("EllipseShape", values, 2))
        return;
    Rx = values[0];
    Ry = values[1];
}

bool EllipseShape::IsCircle() const
{
    float angle = 0.0f;
    float shear = 0.0f;
    Point2 translation;
    Point2 scale;
    // The page shows the shape under its groups' transforms too.
    GetShapeWorldTransform(this).Decompose(angle, translation, scale, shear);
    return std::fabs(Rx - Ry) <= CircleRadiusEqualToleranceMm
        && std::fabs(std::fabs(scale.x) - std::fabs(scale.y)) <= CircleRadiusEqualToleranceMm
        && shear == 0.0f;
}
