#pragma once

// Small concrete shapes for the tests of the shape base, groups, selections
// and the operations manager.

#include "core/Globs.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include "shapes/ShapeWorldTransform.h"
#include "operations/CutSetting.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ShapeTestKit {

// Lines around a rectangle, closed, in path coordinates.
inline std::unique_ptr<PathShape> RectPath(float x, float y, float w, float h)
{
    auto path = std::make_unique<PathShape>();
    path->verts.append(VERT(x, y));
    path->verts.append(VERT(x + w, y));
    path->verts.append(VERT(x + w, y + h));
    path->verts.append(VERT(x, y + h));
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

// An open polyline of one segment.
inline std::unique_ptr<PathShape> LinePath(const Point2 &a, const Point2 &b)
{
    auto path = std::make_unique<PathShape>();
    path->verts.append(VERT(a));
    path->verts.append(VERT(b));
    path->prims.append(PRIM(PRIM_LINE, 0, 1));
    return path;
}

// A leaf shape with a generated outline: a rectangle in its own coordinates,
// kept in a private path rebuilt when pathDirty is set, as the kinds with a
// cached outline do. It counts and logs the calls the tests look at.
class BoxShape : public Shape {
public:
    explicit BoxShape(const Rect2 &localRect = Rect2(Point2(0, 0), Point2(1, 1)),
                      int type = ShapeType::Rect)
        : local(localRect)
        , typeCode(type)
    {
    }

    int GetType() const override { return typeCode; }

    PathShape *GetPath() override
    {
        if (!hasOutline)
            return nullptr;
        if (HasFlag(ShapeFlag::pathDirty)) {
            outline.verts.clear();
            outline.prims.clear();
            const Point2 corners[4]
                = { Point2(local.x, local.y), Point2(local.x + local.w, local.y),
                    Point2(local.x + local.w, local.y + local.h),
                    Point2(local.x, local.y + local.h) };
            for (const Point2 &c : corners)
                outline.verts.append(VERT(c));
            for (int i = 0; i < 4; ++i)
                outline.prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
            outline.MarkContentChanged();
            outline.SetFlags(ShapeFlag::boundsDirty);
            ClearFlags(ShapeFlag::pathDirty);
            ++pathBuilds;
        }
        return &outline;
    }

    bool IsClosed() override { return closedAnswer; }
    bool IsWeldableShape() override { return weldable; }
    bool IsHidden() const override
    {
        return hiddenAnswer.has_value() ? *hiddenAnswer : Shape::IsHidden();
    }

    Shape *Copy(ShapeCopyCallback *callback) const override
    {
        auto *copy = new BoxShape(local, typeCode);
        copy->BaseCopy(this);
        copy->closedAnswer = closedAnswer;
        copy->label = label;
        if (callback)
            callback->Callback(copy, this);
        return copy;
    }

    void ComputeBounds() override
    {
        ++computeBoundsCalls;
        const Matrix2 world = GetShapeWorldTransform(this);
        bounds = Rect2(world.Map(Point2(local.x, local.y)));
        bounds.Include(world.Map(Point2(local.x + local.w, local.y)));
        bounds.Include(world.Map(Point2(local.x + local.w, local.y + local.h)));
        bounds.Include(world.Map(Point2(local.x, local.y + local.h)));
        controlBounds = bounds;
    }

    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override
    {
        const CutSetting *cut = GetCut();
        if (!cut || (!includeDisabled && !cut->doOutput) || (!force && !cut->toolOutput))
            return;
        const Matrix2 m = GetShapeWorldTransform(this) * matrix;
        const Point2 a = m.Map(Point2(local.x, local.y));
        const Point2 b = m.Map(Point2(local.x + local.w, local.y + local.h));
        if (!initialised) {
            rect = Rect2(a);
            initialised = true;
        }
        rect.Include(a);
        rect.Include(b);
    }

    void GetSnapsNear(const Point2 &, float, QList<UISnap> &, int) override { ++snapCalls; }

    void SetTabsDirty() override
    {
        Record("SetTabsDirty");
        Shape::SetTabsDirty();
    }
    void SetChildrenDirty() override
    {
        Record("SetChildrenDirty");
        Shape::SetChildrenDirty();
    }
    void MarkShapeDirty() override
    {
        Record("MarkShapeDirty");
        Shape::MarkShapeDirty();
    }

    void Record(const char *call)
    {
        if (log)
            log->push_back(label + ":" + call);
        if (flagsLog)
            flagsLog->push_back(flags);
    }

    Rect2 local;
    int typeCode;
    bool hasOutline = true;
    bool closedAnswer = true;
    bool weldable = true;
    std::optional<bool> hiddenAnswer;
    PathShape outline;
    int pathBuilds = 0;
    int computeBoundsCalls = 0;
    int snapCalls = 0;
    std::string label = "box";
    std::vector<std::string> *log = nullptr;
    std::vector<uint32_t> *flagsLog = nullptr;
};

// A plain operation that counts how often its cached toolpath was dropped.
class CountingCut : public CutSetting {
public:
    explicit CountingCut(const QString &operationName = QString(), bool output = true)
    {
        name = operationName;
        doOutput = output;
    }
    void Uncache() override { ++uncached; }
    int uncached = 0;
};

} // namespace ShapeTestKit
