// Flattening and docking of shapes: new straight-line paths in design
// coordinates with every transform baked in.

#include "Shape.h"

#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/RectShape.h"

#include "core/Check.h"
#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"
#include "shapes/ShapeWorldTransform.h"
#include "core/Layer.h"

#include <QDebug>

namespace {

// A flat copy starts with every cache stale, its tabs stale, the preview
// list the user's, and the flat-copy and output-stale marks.
constexpr uint32_t FlatCopyInitialFlags = ShapeFlag::closedDirty | ShapeFlag::sealedDirty
    | ShapeFlag::pathDirty | ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty
    | ShapeFlag::invXFormDirty | ShapeFlag::tabsDirty | ShapeFlag::previewCustomTabs
    | ShapeFlag::flattened | ShapeFlag::toolpathDirty; // 0x6A0FA

// An empty group that stands for source's flat copy.
GroupShape *newFlatGroup(const Shape *source)
{
    auto *group = new GroupShape;
    group->flatParent = source->parent;
    group->SetFlags(ShapeFlag::flattened);
    ++g_FlatShapeCount;
    return group;
}

} // namespace

PathShape *Shape::FlattenToPath(float tolerance, const Matrix2 &matrix)
{
    PathShape *outline = GetPath();
    auto *flat = new PathShape;
    // A private layer record belongs to one shape: the copy gets its own.
    flat->layer = layer && layer->perShape ? new Layer(*layer) : layer;
    flat->flatParent = parent;
    flat->CutOrder = CutOrder;
    flat->PowerScale = 1.0f;
    flat->flags = FlatCopyInitialFlags | (flags & ShapeFlag::customTabs);
    ++g_FlatShapeCount;
    if (!outline)
        return flat;
    flat->Direction = outline->Direction;

    const Matrix2 m = GetShapeWorldTransform(this) * matrix;
    for (const Point2 &tab : std::as_const(tabs))
        flat->tabs.append(m.Map(tab));

    const auto &verts = outline->verts;
    const int vertexCount = int(verts.size());
    QList<Point2> mapped;
    mapped.reserve(vertexCount);
    for (const VERT &v : verts)
        mapped.append(m.Map(v.Pos()));
    QList<int> newIndex(vertexCount, -1);

    // Lines ignore control points; the placeholders carry the power scale.
    const Point2 placeholder(PowerScale, 0.0f);
    QSVector<VERT> newVerts;
    QSVector<PRIM> newPrims;
    const auto addVertex = [&](const Point2 &p) {
        newVerts.append(VERT(p, placeholder, placeholder, 0));
        return int(newVerts.size()) - 1;
    };
    const auto indexOf = [&](int vertex) {
        if (newIndex[vertex] < 0) {
            newIndex[vertex] = addVertex(mapped[vertex]);
            if (vertex == outline->StartV)
                flat->StartV = newIndex[vertex];
        }
        return newIndex[vertex];
    };

    QList<Point2> points;
    for (const PRIM &prim : std::as_const(outline->prims)) {
        CORE_CHECK(prim.p0 >= 0 && prim.p0 < vertexCount && prim.p1 >= 0 && prim.p1 < vertexCount,
                   qWarning("Shape::FlattenToPath: primitive with a bad vertex index");
                   continue);
        const int start = indexOf(prim.p0);
        if (prim.T == PRIM_LINE) {
            const int end = indexOf(prim.p1);
            newPrims.append(PRIM(PRIM_LINE, start, end));
        } else if (prim.T == PRIM_BEZIER) {
            points.clear();
            SubdivideBezier(mapped[prim.p0], m.Map(verts[prim.p0].Out()),
                            m.Map(verts[prim.p1].In()), mapped[prim.p1], tolerance, points);
            int previous = start;
            for (qsizetype i = 1; i + 1 < points.size(); ++i) {
                const int inner = addVertex(points[i]);
                newPrims.append(PRIM(PRIM_LINE, previous, inner));
                previous = inner;
            }
            const int end = indexOf(prim.p1);
            newPrims.append(PRIM(PRIM_LINE, previous, end));
        }
    }
    flat->verts = std::move(newVerts);
    flat->prims = std::move(newPrims);
    flat->RemoveDegeneratePrims(DegeneratePrimToleranceMm, nullptr);
    return flat;
}

PathShape *Shape::FlattenToPath(float tolerance)
{
    return FlattenToPath(tolerance, Matrix2::ident);
}

Shape *Shape::Flatten(float tolerance, const Matrix2 &matrix)
{
    switch (GetType()) {
    case ShapeType::Group: {
        GroupShape *group = newFlatGroup(this);
        for (Shape *child = static_cast<GroupShape *>(this)->FirstChild(); child;
             child = GroupShape::NextSibling(child))
            group->AddShape(child->Flatten(tolerance, matrix), true);
        return group;
    }
    case ShapeType::VirtualArray: {
        GroupShape *group = newFlatGroup(this);
        const QList<Shape *> copies = static_cast<ArrayShape *>(this)->BakeArray();
        for (Shape *copy : copies) {
            group->AddShape(copy->Flatten(tolerance, matrix), true);
            delete copy;
        }
        return group;
    }
    default:
        return FlattenToPath(tolerance, matrix);
    }
}

Shape *Shape::Flatten(float tolerance) { return Flatten(tolerance, Matrix2::ident); }

void Shape::Flatten(QList<PathShape *> &out, float tolerance, const Matrix2 &matrix)
{
    switch (GetType()) {
    case ShapeType::Group:
        for (Shape *child = static_cast<GroupShape *>(this)->FirstChild(); child;
             child = GroupShape::NextSibling(child))
            child->Flatten(out, tolerance, matrix);
        return;
    case ShapeType::Bitmap:
        return;
    default:
        break;
    }
    PathShape *flat = FlattenToPath(tolerance, matrix);
    if (flat->IsCompound()) {
        flat->CompoundToPaths(out);
        delete flat;
    } else {
        out.append(flat);
    }
}

void Shape::Flatten(QList<PathShape *> &out, float tolerance)
{
    Flatten(out, tolerance, Matrix2::ident);
}

std::vector<std::unique_ptr<PathShape>> Shape::Flatten2(float tolerance)
{
    QList<PathShape *> paths;
    Flatten(paths, tolerance);
    std::vector<std::unique_ptr<PathShape>> result;
    result.reserve(size_t(paths.size()));
    for (PathShape *path : std::as_const(paths))
        result.emplace_back(path);
    return result;
}

PathShape *Shape::DockFlatten(float tolerance, const Matrix2 &matrix)
{
    if (GetType() != ShapeType::BarCode)
        return FlattenToPath(tolerance, matrix);
    // A bar code docks by its bounding rectangle, not by its bars.
    const Rect2 box = *GetBounds();
    RectShape rect;
    rect.W = 0.5f * box.w;
    rect.H = 0.5f * box.h;
    rect.XForm = Matrix2(box.GetCenter());
    rect.SetChildrenDirty();
    rect.MarkShapeDirty();
    return rect.FlattenToPath(tolerance, matrix);
}

PathShape *Shape::DockFlatten(float tolerance) { return DockFlatten(tolerance, Matrix2::ident); }

bool Shape::GetInterpolatedPrimPoint(int primitive, float t, Point2 &out)
{
    PathShape *outline = GetPath();
    if (!outline || primitive < 0 || primitive >= outline->prims.size())
        return false;
    if (t < 0.0f || t > 1.0f)
        return false;
    const PRIM &prim = outline->prims.at(primitive);
    const qsizetype vertexCount = outline->verts.size();
    if (prim.p0 < 0 || prim.p0 >= vertexCount || prim.p1 < 0 || prim.p1 >= vertexCount)
        return false;
    const VERT &a = outline->verts.at(prim.p0);
    const VERT &b = outline->verts.at(prim.p1);
    const Matrix2 world = GetShapeWorldTransform(this);
    if (prim.T == PRIM_LINE) {
        out = GetPointOnLine(world.Map(a.Pos()), world.Map(b.Pos()), t);
        return true;
    }
    if (prim.T == PRIM_BEZIER) {
        out = GetPointOnBezier(world.Map(a.Pos()), world.Map(a.Out()), world.Map(b.In()),
                               world.Map(b.Pos()), t);
        return true;
    }
    return false;
}
