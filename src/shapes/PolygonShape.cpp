#include "PolygonShape.h"

#include "core/GeometryTolerances.h"
#include "io/ShapeWorldTransform.h"
#include "ui/tools/UISnap.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

PolygonShape::PolygonShape() = default;

PolygonShape::~PolygonShape() = default;

Point2 PolygonShape::Vertex(int i) const
{
    // Half a step past the top, so the last and first corners make a
    // horizontal top edge.
    const double theta = (i + 0.5) * 2.0 * PI / N;
    return Point2(float(Rx * std::sin(theta)), float(Ry * std::cos(theta)));
}

PathShape *PolygonShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return cachedPath.get();
}

void PolygonShape::BuildPath()
{
    PathShape *outline = BeginOutline(this, cachedPath);
    for (int i = 0; i < N; ++i)
        outline->verts.append(VERT(Vertex(i)));
    for (int i = 0; i < N; ++i)
        outline->prims.append(PRIM(PRIM_LINE, i, (i + 1) % N));
    FinishOutline(this, outline);
    UpdateBounds();
    outline->bounds = bounds;
    outline->ClearFlags(ShapeFlag::boundsDirty);
}

Shape *PolygonShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new PolygonShape;
    copy->BaseCopy(this);
    copy->Rx = Rx;
    copy->Ry = Ry;
    copy->N = N;
    if (cachedPath)
        copy->cachedPath.reset(cachedPath->CopyPath(nullptr));
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void PolygonShape::ComputeBounds()
{
    const Matrix2 world = GetShapeWorldTransform(this);
    bounds = Rect2(world.Map(Point2(0.0f, 0.0f)));
    for (int i = 0; i < N; ++i)
        bounds.Include(world.Map(Vertex(i)));
    controlBounds = bounds;
}

void PolygonShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect,
                                                bool &initialised, bool includeDisabled,
                                                bool force)
{
    if (!TakesPartInFrame(this, includeDisabled, force))
        return;
    const Matrix2 m = GetShapeWorldTransform(this) * matrix;
    if (!initialised) {
        rect = Rect2(m.Map(Point2(0.0f, 0.0f)));
        initialised = true;
    }
    for (int i = 0; i < N; ++i)
        rect.Include(m.Map(Vertex(i)));
}

void PolygonShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
{
    if (!BeginSnaps(this, point, radius, mask, snaps))
        return;
    const PathShape *outline = GetPath();
    if (!outline)
        return;
    const Matrix2 world = GetShapeWorldTransform(this);
    const bool appended = AppendVertexSnaps(outline, int(outline->verts.size()), world, point,
                                            radius, mask, snaps);
    if (!appended && !(mask & SnapMask::NoPointsOnPath))
        AppendChordSnaps(this, outline, world, point, radius, snaps);
}

bool PolygonShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    switch (index) {
    case 2:
    case 3:
        info.name = index == 2 ? QCoreApplication::translate("PolygonShape", "Width")
                               : QCoreApplication::translate("PolygonShape", "Height");
        info.description.clear();
        info.kind = ShapeControlKind::Distance;
        info.minimum = 0.0f;
        info.maximum = ParametricControlMaximum;
        info.step = 1.0f;
        return true;
    case 4:
        info.name = QCoreApplication::translate("PolygonShape", "Sides", "Number of sides");
        info.description.clear();
        info.kind = ShapeControlKind::Integer;
        info.intMinimum = 3;
        info.intMaximum = 40;
        info.intStep = 1;
        return true;
    default:
        return Shape::GetControlInfo(index, info);
    }
}

bool PolygonShape::GetControlValue(int index, int &value) const
{
    if (index == 4) {
        value = N;
        return true;
    }
    return (index == 0 || index == 1) && Shape::GetControlValue(index, value);
}

bool PolygonShape::SetControlValue(int index, int value)
{
    if (index == 4) {
        N = value;
        MarkParameterChanged(this);
        return true;
    }
    return (index == 0 || index == 1) && Shape::SetControlValue(index, value);
}

bool PolygonShape::GetControlValue(int index, float &value) const
{
    switch (index) {
    case 2:
        value = 2.0f * Rx;
        return true;
    case 3:
        value = 2.0f * Ry;
        return true;
    default:
        return (index == 0 || index == 1) && Shape::GetControlValue(index, value);
    }
}

bool PolygonShape::SetControlValue(int index, float value)
{
    switch (index) {
    case 2:
        Rx = 0.5f * value;
        break;
    case 3:
        Ry = 0.5f * value;
        break;
    default:
        return (index == 0 || index == 1) && Shape::SetControlValue(index, value);
    }
    MarkParameterChanged(this);
    return true;
}

void PolygonShape::MarkShapeDirty()
{
    if (cachedPath)
        SetOutlineTransform(cachedPath.get(), XForm);
    Shape::MarkShapeDirty();
}

void PolygonShape::SetParametersSize(const Point2 &size)
{
    Rx = size.x;
    Ry = size.y;
}

void PolygonShape::RestoreParameters(const std::vector<float> &values)
{
    if (values.size() < 2) {
        qWarning("PolygonShape::RestoreParameters: %d values, 2 needed (%s:%d)", int(values.size()),
                 __FILE__, __LINE__);
        return;
    }
    Rx = values[0];
    Ry = values[1];
}
