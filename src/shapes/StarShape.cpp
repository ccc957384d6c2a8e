#include "StarShape.h"

#include "core/GeometryTolerances.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/UISnap.h"

#include <QCoreApplication>

#include <cmath>

void StarShape::SetBulgeHandles(PathShape *outline, float bulge)
{
    const int m = int(outline->verts.size());
    if (m == 0)
        return;
    auto &verts = outline->verts;
    for (int k = 0; k < m; k += 2) {
        const Point2 p = verts.at(k).Pos();
        const Point2 across = Point2(p.y, -p.x).Normalized();
        const float reach = bulge * 0.5f * (verts.at((k + 2) % m).Pos() - p).Length();
        verts[k].SetOut(p - across * reach);
        verts[k].SetIn(p + across * reach);
    }
    for (int j = 1; j < m; j += 2) {
        const Point2 p = verts.at(j).Pos();
        const Point2 nextIn = verts.at((j + 1) % m).In();
        const Point2 previousOut = verts.at(j - 1).Out();
        verts[j].SetOut(p + (nextIn - p) * StarInnerHandleShare);
        verts[j].SetIn(p + (previousOut - p) * StarInnerHandleShare);
    }
}

StarShape::StarShape() = default;

StarShape::~StarShape() = default;

PathShape *StarShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return cachedPath.get();
}

void StarShape::BuildPath()
{
    PathShape *outline = BeginOutline(this, cachedPath);
    if (N > 0) {
        const int m = 2 * N;
        for (int i = 0; i < m; ++i) {
            const double phi = i * 2.0 * PI / m;
            const float f = i % 2 == 0 ? 1.0f : Ra;
            outline->verts.append(
                VERT(Point2(float(f * Rx * std::sin(phi)), float(-f * Ry * std::cos(phi)))));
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

Shape *StarShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new StarShape;
    copy->BaseCopy(this);
    copy->Rx = Rx;
    copy->Ry = Ry;
    copy->Ra = Ra;
    copy->Bu = Bu;
    copy->N = N;
    if (cachedPath)
        copy->cachedPath.reset(cachedPath->CopyPath(nullptr));
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void StarShape::ComputeBounds()
{
    PathShape *outline = GetPath();
    SetOutlineTransform(outline, GetShapeWorldTransform(this));
    outline->ComputeBounds();
    bounds = outline->bounds;
    controlBounds = outline->controlBounds;
}

void StarShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                             bool includeDisabled, bool force)
{
    PathShape *outline = GetPath();
    SetOutlineTransform(outline, GetShapeWorldTransform(this));
    outline->UpdateTransformedFrameBounds(GetCut(), matrix, rect, initialised, includeDisabled,
                                          force);
}

void StarShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
{
    AppendOutlineSnaps(this, N, point, radius, mask, snaps);
}

bool StarShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    info.description.clear();
    switch (index) {
    case 2:
    case 3:
        DescribeSizeControl(index == 2 ? QCoreApplication::translate("StarShape", "Width")
                                       : QCoreApplication::translate("StarShape", "Height"),
                            info);
        return true;
    case 4:
        DescribeCountControl(QCoreApplication::translate("StarShape", "Points", "Number of points"),
                             QString(), info);
        return true;
    case 5:
    case 6:
        DescribeShareControl(index == 5 ? QCoreApplication::translate("StarShape", "Bulge")
                                        : QCoreApplication::translate("StarShape", "Ratio"),
                             info);
        return true;
    default:
        return Shape::GetControlInfo(index, info);
    }
}

bool StarShape::GetControlValue(int index, int &value) const
{
    return GetCountControlValue(this, index, N, value);
}

bool StarShape::SetControlValue(int index, int value)
{
    return SetCountControlValue(this, index, value, N);
}

bool StarShape::GetControlValue(int index, float &value) const
{
    switch (index) {
    case 5:
        value = Bu;
        return true;
    case 6:
        value = Ra;
        return true;
    default:
        return GetSizeControl(index, Rx, Ry, value)
            || ((index == 0 || index == 1) && Shape::GetControlValue(index, value));
    }
}

bool StarShape::SetControlValue(int index, float value)
{
    switch (index) {
    case 5:
        Bu = value;
        break;
    case 6:
        Ra = value;
        break;
    default:
        return SetSizeControl(this, index, value, Rx, Ry)
            || ((index == 0 || index == 1) && Shape::SetControlValue(index, value));
    }
    MarkParameterChanged(this);
    return true;
}

void StarShape::MarkShapeDirty() { MarkOutlineDirty(this, cachedPath.get()); }

void StarShape::SetParametersSize(const Point2 &size)
{
    Rx = size.x;
    Ry = size.y;
}

void StarShape::RestoreParameters(const std::vector<float> &values)
{
    if (!HasParameterValues("StarShape", values, 2))
        return;
    Rx = values[0];
    Ry = values[1];
}
