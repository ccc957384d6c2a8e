#include "PathShape.h"

#include "shapes/OutputTolerance.h"
#include "shapes/ShapeWorldTransform.h"

#include "core/BezierGeometry.h"
#include "operations/CutSetting.h"

PathShape::PathShape() = default;

PathShape::~PathShape()
{
    // Vertices first, then primitives, each leaving its share cache.
    verts.LeaveCache();
    prims.LeaveCache();
}

Matrix2 PathShape::WorldTransform() const { return GetShapeWorldTransform(this); }

void PathShape::MappedPrim(const PRIM &prim, const Matrix2 &m, Point2 out[4]) const
{
    const VERT &a = verts[prim.p0];
    const VERT &b = verts[prim.p1];
    out[0] = m.Map(a.Pos());
    out[1] = m.Map(a.Out());
    out[2] = m.Map(b.In());
    out[3] = m.Map(b.Pos());
}

void PathShape::ComputeBounds()
{
    if (verts.isEmpty()) {
        bounds = Rect2(Point2(0.0f, 0.0f));
        controlBounds = bounds;
        return;
    }
    const Matrix2 world = WorldTransform();
    bounds = Rect2(world.Map(verts.first().Pos()));
    controlBounds = bounds;

    const float tolerance = OutputToleranceMm();
    QList<Point2> flat;
    for (const PRIM &prim : std::as_const(prims)) {
        const Point2 a = world.Map(verts[prim.p0].Pos());
        const Point2 b = world.Map(verts[prim.p1].Pos());
        bounds.Include(a);
        bounds.Include(b);
        controlBounds.Include(a);
        controlBounds.Include(b);
        if (prim.T != PRIM_BEZIER)
            continue;
        const Point2 c0 = world.Map(verts[prim.p0].Out());
        const Point2 c1 = world.Map(verts[prim.p1].In());
        controlBounds.Include(c0);
        controlBounds.Include(c1);
        // The curve lies in the hull of its control polygon: only a control
        // point outside the box so far can widen it.
        if (bounds.Contains(c0) && bounds.Contains(c1))
            continue;
        flat.clear();
        SubdivideBezier(a, c0, c1, b, tolerance, flat);
        for (const Point2 &p : std::as_const(flat))
            bounds.Include(p);
    }
}

void PathShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                             bool includeDisabled, bool force)
{
    UpdateTransformedFrameBounds(GetCut(), matrix, rect, initialised, includeDisabled, force);
}

void PathShape::UpdateTransformedFrameBounds(const CutSetting *cut, const Matrix2 &matrix,
                                             Rect2 &rect, bool &initialised, bool includeDisabled,
                                             bool force)
{
    if (!cut)
        return;
    if (!includeDisabled && !cut->doOutput)
        return;
    if (!force && !cut->toolOutput)
        return;

    const Matrix2 m = WorldTransform() * matrix;
    const float tolerance = OutputToleranceMm();
    QList<Point2> flat;
    Point2 pts[4];
    for (const PRIM &prim : std::as_const(prims)) {
        MappedPrim(prim, m, pts);
        if (!initialised) {
            rect = Rect2(pts[0], pts[3]);
            initialised = true;
        } else {
            rect.Include(pts[0]);
            rect.Include(pts[3]);
        }
        if (prim.T != PRIM_BEZIER)
            continue;
        if (rect.Contains(pts[1]) && rect.Contains(pts[2]))
            continue;
        flat.clear();
        SubdivideBezier(pts[0], pts[1], pts[2], pts[3], tolerance, flat);
        for (const Point2 &p : std::as_const(flat))
            rect.Include(p);
    }
}

Shape *PathShape::Copy(ShapeCopyCallback *callback) const { return CopyPath(callback); }

PathShape *PathShape::CopyPath(ShapeCopyCallback *callback) const
{
    auto *copy = new PathShape;
    // Shared, not copied element by element: the lists detach on the first write.
    copy->prims = prims;
    copy->verts = verts;
    copy->StartV = StartV;
    copy->Direction = Direction;
    CopyPropertiesTo(copy);
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void PathShape::CopyPropertiesTo(PathShape *target) const
{
    target->BaseCopy(this);
    target->ClearFlags(ShapeFlag::selected);
    target->treeFlags
        = uint8_t((target->treeFlags & ~TreeFlagsCopiedMask) | (treeFlags & TreeFlagsCopiedMask));
    target->treeValue = treeValue;
    target->treeIndex = treeIndex;
}

QPainterPath PathShape::BuildPainterPath() const
{
    QPainterPath path;
    int lastEnd = -1;
    for (const PRIM &prim : std::as_const(prims)) {
        if (prim.T != PRIM_LINE && prim.T != PRIM_BEZIER)
            continue;
        const VERT &a = verts[prim.p0];
        const VERT &b = verts[prim.p1];
        if (prim.p0 != lastEnd)
            path.moveTo(a.vx, a.vy);
        if (prim.T == PRIM_LINE)
            path.lineTo(b.vx, b.vy);
        else
            path.cubicTo(a.c0x, a.c0y, b.c1x, b.c1y, b.vx, b.vy);
        lastEnd = prim.p1;
    }
    if (!verts.isEmpty() && verts.first().vx == verts.last().vx
        && verts.first().vy == verts.last().vy)
        path.closeSubpath();
    return path;
}

bool PathShape::BezierPoints(int primIndex, Point2 *out) const
{
    const PRIM &prim = prims[primIndex];
    if (prim.T != PRIM_BEZIER)
        return false;
    const VERT &a = verts[prim.p0];
    const VERT &b = verts[prim.p1];
    out[0] = a.Pos();
    out[1] = a.Out();
    out[2] = b.In();
    out[3] = b.Pos();
    return true;
}

void PathShape::InsertAndShiftVerts(const VERT &vertex, int index)
{
    verts.insert(index, vertex);
    for (PRIM &prim : prims) {
        if (prim.p0 >= index)
            ++prim.p0;
        if (prim.p1 >= index)
            ++prim.p1;
    }
}
