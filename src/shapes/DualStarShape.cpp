#include "DualStarShape.h"

#include "shapes/StarShape.h"

#include "core/GeometryTolerances.h"
#include "io/ShapeWorldTransform.h"
#include "ui/tools/UISnap.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

DualStarShape::DualStarShape() = default;

DualStarShape::~DualStarShape() = default;

PathShape *DualStarShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return cachedPath.get();
}

void DualStarShape::BuildPath()
{
    PathShape *outline = BeginOutline(this, cachedPath);
    if (N > 0) {
        const int m = 4 * N;
        const float step = 6.28318548f / float(m);
        for (int i = 0; i < m; ++i) {
            const float f = i % 4 == 0 ? 1.0f : i % 4 == 2 ? Ra2 : Ra;
            const float a = float(i) * step;
            outline->verts.append(VERT(Point2(f * Rx * std::sin(a), -f * Ry * std::cos(a))));
        }
        const PRIMTYPE type = Bu == 0.0f ? PRIM_LINE : PRIM_BEZIER;
        for (int i = 0; i < m; ++i)
            outline->prims.append(PRIM(type, i, (i + 1) % m));
        if (Bu != 0.0f)
            StarShape::SetBulgeHandles(outline, Bu);
    }
    FinishOutline(this, outline);
    SetOutlineTransform(outline, XForm);
    outline->ComputeBounds();
}

Shape *DualStarShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new DualStarShape;
    copy->BaseCopy(this);
    copy->Rx = Rx;
    copy->Ry = Ry;
    copy->Ra = Ra;
    copy->Ra2 = Ra2;
    copy->Bu = Bu;
    copy->N = N;
    if (cachedPath)
        copy->cachedPath.reset(cachedPath->CopyPath(nullptr));
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void DualStarShape::ComputeBounds()
{
    PathShape *outline = GetPath();
    SetOutlineTransform(outline, GetShapeWorldTransform(this));
    outline->ComputeBounds();
    bounds = outline->bounds;
    controlBounds = outline->controlBounds;
}

void DualStarShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect,
                                                 bool &initialised, bool includeDisabled,
                                                 bool force)
{
    PathShape *outline = GetPath();
    SetOutlineTransform(outline, GetShapeWorldTransform(this));
    outline->UpdateTransformedFrameBounds(GetCut(), matrix, rect, initialised, includeDisabled,
                                          force);
}

void DualStarShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps,
                                 int mask)
{
    if (!BeginSnaps(this, point, radius, mask, snaps))
        return;
    const PathShape *outline = GetPath();
    if (!outline)
        return;
    const Matrix2 world = GetShapeWorldTransform(this);
    // Every tip and inner corner offers itself, so each arm of the star snaps alike.
    const bool appended = AppendVertexSnaps(outline, int(outline->verts.size()), world, point,
                                            radius, mask, snaps);
    if (!appended && !(mask & SnapMask::NoPointsOnPath))
        AppendChordSnaps(this, outline, world, point, radius, snaps);
}

bool DualStarShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    info.description.clear();
    switch (index) {
    case 2:
    case 3:
        info.name = index == 2 ? QCoreApplication::translate("DualStarShape", "Width")
                               : QCoreApplication::translate("DualStarShape", "Height");
        info.kind = ShapeControlKind::Distance;
        info.minimum = 0.0f;
        info.maximum = ParametricControlMaximum;
        info.step = 1.0f;
        return true;
    case 4:
        info.name = QCoreApplication::translate("DualStarShape", "Points");
        info.description = QCoreApplication::translate("DualStarShape", "Number of points");
        info.kind = ShapeControlKind::Integer;
        info.intMinimum = 3;
        info.intMaximum = 40;
        info.intStep = 1;
        return true;
    case 5:
    case 6:
    case 7:
        info.name = index == 5 ? QCoreApplication::translate("DualStarShape", "Bulge")
            : index == 6       ? QCoreApplication::translate("DualStarShape", "Ratio")
                               : QCoreApplication::translate("DualStarShape", "Ratio2");
        info.kind = ShapeControlKind::Number;
        info.minimum = 0.0f;
        info.maximum = 1.0f;
        info.step = 0.05f;
        return true;
    default:
        return Shape::GetControlInfo(index, info);
    }
}

bool DualStarShape::GetControlValue(int index, int &value) const
{
    if (index == 4) {
        value = N;
        return true;
    }
    return (index == 0 || index == 1) && Shape::GetControlValue(index, value);
}

bool DualStarShape::SetControlValue(int index, int value)
{
    if (index == 4) {
        N = value;
        MarkParameterChanged(this);
        return true;
    }
    return (index == 0 || index == 1) && Shape::SetControlValue(index, value);
}

bool DualStarShape::GetControlValue(int index, float &value) const
{
    switch (index) {
    case 2:
        value = 2.0f * Rx;
        return true;
    case 3:
        value = 2.0f * Ry;
        return true;
    case 5:
        value = Bu;
        return true;
    case 6:
        value = Ra;
        return true;
    case 7:
        value = Ra2;
        return true;
    default:
        return (index == 0 || index == 1) && Shape::GetControlValue(index, value);
    }
}

bool DualStarShape::SetControlValue(int index, float value)
{
    switch (index) {
    case 2:
        Rx = 0.5f * value;
        break;
    case 3:
        Ry = 0.5f * value;
        break;
    case 5:
        Bu = value;
        break;
    case 6:
        Ra = value;
        break;
    case 7:
        Ra2 = value;
        break;
    default:
        return (index == 0 || index == 1) && Shape::SetControlValue(index, value);
    }
    MarkParameterChanged(this);
    return true;
}

void DualStarShape::MarkShapeDirty()
{
    if (cachedPath)
        SetOutlineTransform(cachedPath.get(), XForm);
    Shape::MarkShapeDirty();
}

void DualStarShape::SetParametersSize(const Point2 &size)
{
    Rx = size.x;
    Ry = size.y;
}

void DualStarShape::RestoreParameters(const std::vector<float> &values)
{
    if (values.size() < 2) {
        qWarning("DualStarShape::RestoreParameters: %d values, 2 needed (%s:%d)",
                 int(values.size()), __FILE__, __LINE__);
        return;
    }
    Rx = values[0];
    Ry = values[1];
}
