#include "DualStarShape.h"

#include "shapes/StarShape.h"

#include "core/GeometryTolerances.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/UISnap.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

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

void DualStarShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
{
    // Every tip and inner corner offers itself, so each arm of the star snaps alike.
    AppendOutlineSnaps(this, std::numeric_limits<int>::max(), point, radius, mask, snaps);
}

bool DualStarShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    info.description.clear();
    switch (index) {
    case 2:
    case 3:
        DescribeSizeControl(index == 2 ? QCoreApplication::translate("DualStarShape", "Width")
                                       : QCoreApplication::translate("DualStarShape", "Height"),
                            info);
        return true;
    case 4:
        DescribeCountControl(QCoreApplication::translate("DualStarShape", "Points"),
                             QCoreApplication::translate("DualStarShape", "Number of points"),
                             info);
        return true;
    case 5:
    case 6:
    case 7:
        DescribeShareControl(index == 5 ? QCoreApplication::translate("DualStarShape", "Bulge")
                                 : index == 6
                                 ? QCoreApplication::translate("DualStarShape", "Ratio")
                                 : QCoreApplication::translate("DualStarShape", "Ratio2"),
                             info);
        return true;
    default:
        return Shape::GetControlInfo(index, info);
    }
}

bool DualStarShape::GetControlValue(int index, int &value) const
{
    return GetCountControlValue(this, index, N, value);
}

bool DualStarShape::SetControlValue(int index, int value)
{
    return SetCountControlValue(this, index, value, N);
}

bool DualStarShape::GetControlValue(int index, float &value) const
{
    switch (index) {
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
        return GetSizeControl(index, Rx, Ry, value)
            || ((index == 0 || index == 1) && Shape::GetControlValue(index, value));
    }
}

bool DualStarShape::SetControlValue(int index, float value)
{
    switch (index) {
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
        return SetSizeControl(this, index, value, Rx, Ry)
            || ((index == 0 || index == 1) && Shape::SetControlValue(index, value));
    }
    MarkParameterChanged(this);
    return true;
}

void DualStarShape::MarkShapeDirty() { MarkOutlineDirty(this, cachedPath.get()); }

void DualStarShape::SetParametersSize(const Point2 &size)
{
    Rx = size.x;
    Ry = size.y;
}

void DualStarShape::RestoreParameters(const std::vector<float> &values)
{
    if (!HasParameterValues("DualStarShape", values, 2))
        return;
    Rx = values[0];
    Ry = values[1];
}
