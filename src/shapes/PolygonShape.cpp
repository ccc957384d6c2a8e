#include "PolygonShape.h"

#include "core/GeometryTolerances.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/UISnap.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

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
                                                bool &initialised, bool includeDisabled, bool force)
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
    AppendOutlineSnaps(this, std::numeric_limits<int>::max(), point, radius, mask, snaps);
}

bool PolygonShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    switch (index) {
    case 2:
    case 3:
        DescribeSizeControl(index == 2 ? QCoreApplication::translate("PolygonShape", "Width")
                                       : QCoreApplication::translate("PolygonShape", "Height"),
                            info);
        return true;
    case 4:
        DescribeCountControl(
            QCoreApplication::translate("PolygonShape", "Sides", "Number of sides"), QString(),
            info);
        return true;
    default:
        return Shape::GetControlInfo(index, info);
    }
}

bool PolygonShape::GetControlValue(int index, int &value) const
{
    return GetCountControlValue(this, index, N, value);
}

bool PolygonShape::SetControlValue(int index, int value)
{
    return SetCountControlValue(this, index, value, N);
}

bool PolygonShape::GetControlValue(int index, float &value) const
{
    return GetSizeControl(index, Rx, Ry, value)
        || ((index == 0 || index == 1) && Shape::GetControlValue(index, value));
}

bool PolygonShape::SetControlValue(int index, float value)
{
    return SetSizeControl(this, index, value, Rx, Ry)
        || ((index == 0 || index == 1) && Shape::SetControlValue(index, value));
}

void PolygonShape::MarkShapeDirty() { MarkOutlineDirty(this, cachedPath.get()); }

void PolygonShape::SetParametersSize(const Point2 &size)
{
    Rx = size.x;
    Ry = size.y;
}

void PolygonShape::RestoreParameters(const std::vector<float> &values)
{
    if (!HasParameterValues("PolygonShape", values, 2))
        return;
    Rx = values[0];
    Ry = values[1];
}
