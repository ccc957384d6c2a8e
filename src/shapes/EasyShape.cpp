#include "EasyShape.h"

#include "core/Check.h"
#include "core/GeometryTolerances.h"

#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include "geometry/Offsetter.h"
#include "shapeops/BooleanOperator.h"

#include <cmath>
#include <utility>

std::atomic<float> EasyShape::tolerance { 0.02f };

EasyShape::EasyShape() = default;

EasyShape::EasyShape(const QList<Shape *> &shapes, bool flatten)
{
    if (flatten) {
        AddShapes(shapes);
        return;
    }
    for (Shape *shape : shapes) {
        if (!shape || shape->GetType() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        paths.append(path);
        m_borrowed.insert(path);
    }
    ownsPaths = m_borrowed.isEmpty();
}

EasyShape::EasyShape(const EasyShape &other) { AppendCopiesOf(other); }

EasyShape::EasyShape(EasyShape &&other) noexcept
    : paths(std::exchange(other.paths, {}))
    , ownsPaths(std::exchange(other.ownsPaths, true))
    , m_borrowed(std::exchange(other.m_borrowed, {}))
    , m_errorString(std::exchange(other.m_errorString, {}))
{
}

EasyShape::~EasyShape() { Release(); }

EasyShape &EasyShape::operator=(const EasyShape &other)
{
    if (this == &other)
        return *this;
    // other may hold paths this set owns only through a caller's alias;
    // copy first, then let the old ones go.
    EasyShape copy(other);
    *this = std::move(copy);
    return *this;
}

EasyShape &EasyShape::operator=(EasyShape &&other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    paths = std::exchange(other.paths, {});
    ownsPaths = std::exchange(other.ownsPaths, true);
    m_borrowed = std::exchange(other.m_borrowed, {});
    m_errorString = std::exchange(other.m_errorString, {});
    return *this;
}

EasyShape &EasyShape::operator=(const QList<Shape *> &shapes)
{
    Release();
    AddShapes(shapes);
    return *this;
}

EasyShape &EasyShape::operator=(const QList<PathShape *> &newPaths)
{
    Release();
    AddShapes(newPaths);
    return *this;
}

void EasyShape::Release()
{
    for (PathShape *path : std::as_const(paths)) {
        if (Owns(path))
            delete path;
    }
    paths.clear();
    m_borrowed.clear();
    ownsPaths = true;
    m_errorString.clear();
}

void EasyShape::AppendOwned(PathShape *path)
{
    if (path)
        paths.append(path);
}

void EasyShape::AppendCopiesOf(const EasyShape &other)
{
    paths.reserve(paths.size() + other.paths.size());
    for (const PathShape *path : other.paths)
        AppendOwned(path->CopyPath(nullptr));
}

void EasyShape::AddShapes(const QList<Shape *> &shapes)
{
    for (Shape *shape : shapes) {
        QList<PathShape *> flat;
        recursivelyFlatten(shape, flat, false);
        for (PathShape *path : std::as_const(flat))
            AppendOwned(path);
    }
}

void EasyShape::AddShapes(const QList<PathShape *> &newPaths)
{
    for (PathShape *path : newPaths) {
        QList<PathShape *> flat;
        recursivelyFlatten(path, flat, false);
        for (PathShape *flatPath : std::as_const(flat))
            AppendOwned(flatPath);
    }
}

void EasyShape::AddFlatShapes(const QList<PathShape *> &flatPaths, bool adopt)
{
    for (PathShape *path : flatPaths)
        addFlatShape(path, adopt);
}

void EasyShape::AddFlatShapes(const QList<Shape *> &flatShapes, bool adopt)
{
    for (Shape *shape : flatShapes) {
        if (!shape)
            continue;
        CORE_CHECK(!(shape->GetType() != ShapeType::Path),
                   qWarning("EasyShape::AddFlatShapes: a shape of type %d is not a flat path",
                            shape->GetType());
                   continue);
        addFlatShape(static_cast<PathShape *>(shape), adopt);
    }
}

void EasyShape::addFlatShape(PathShape *path, bool adopt)
{
    if (!path)
        return;
    if (adopt) {
        // Adopting a path the set already lists only makes it owned.
        m_borrowed.remove(path);
        if (!paths.contains(path))
            paths.append(path);
        ownsPaths = m_borrowed.isEmpty();
        return;
    }
    AppendOwned(path->CopyPath(nullptr));
}

void EasyShape::recursivelyFlatten(Shape *shape, QList<PathShape *> &out, bool includeBitmaps)
{
    if (!shape)
        return;
    switch (shape->GetType()) {
    case ShapeType::Bitmap:
        // The outline is in the image's own coordinates, so the image's world
        // transform places it.
        if (includeBitmaps) {
            PathShape *outline = shape->FlattenToPath(tolerance);
            if (outline->IsCompound()) {
                outline->CompoundToPaths(out);
                delete outline;
            } else {
                out.append(outline);
            }
        }
        return;
    case ShapeType::Group: {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            recursivelyFlatten(child, out, includeBitmaps);
        return;
    }
    case ShapeType::VirtualArray: {
        const QList<Shape *> baked = static_cast<ArrayShape *>(shape)->BakeArray();
        for (Shape *copy : baked) {
            copy->MarkTransformChanged();
            copy->MarkContentChanged();
            recursivelyFlatten(copy, out, includeBitmaps);
        }
        qDeleteAll(baked);
        return;
    }
    default:
        break;
    }

    Shape *flat = shape->Flatten(tolerance);
    if (!flat)
        return;
    if (flat->GetType() != ShapeType::Path) {
        delete flat;
        return;
    }
    auto *path = static_cast<PathShape *>(flat);
    if (!path->IsCompound()) {
        path->Close(SubpathCloseToleranceMm, false);
        out.append(path);
        return;
    }
    QList<PathShape *> parts;
    path->CompoundToPaths(parts);
    for (PathShape *part : std::as_const(parts)) {
        part->Close(SubpathCloseToleranceMm, false);
        out.append(part);
    }
    delete path;
}

void EasyShape::assumeGroupOwnership(Shape *&shape)
{
    Shape *taken = std::exchange(shape, nullptr);
    if (!taken)
        return;
    if (taken->GetType() == ShapeType::Path) {
        AppendOwned(static_cast<PathShape *>(taken));
        return;
    }
    if (taken->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(taken);
        while (Shape *child = group->FirstChild()) {
            group->RemoveShape(child, false); // unlinks and marks the child changed
            if (child->GetType() == ShapeType::Path)
                AppendOwned(static_cast<PathShape *>(child));
            else
                delete child;
        }
    }
    delete taken;
}

QList<Shape *> EasyShape::toShapeList() const
{
    QList<Shape *> list;
    list.reserve(paths.size());
    for (PathShape *path : paths)
        list.append(path);
    return list;
}

QList<Shape *> EasyShape::TakeShapes()
{
    QList<Shape *> list = toShapeList();
    paths.clear();
    m_borrowed.clear();
    ownsPaths = true;
    return list;
}

QList<PathShape *> EasyShape::TakePaths()
{
    QList<PathShape *> list = std::exchange(paths, {});
    m_borrowed.clear();
    ownsPaths = true;
    return list;
}

int EasyShape::DeleteSmallerThan(float minArea)
{
    int removed = 0;
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        PathShape *path = paths[i];
        const float area = std::fabs(path->ComputeArea(nullptr));
        if (!(minArea >= area))
            continue;
        paths.removeAt(i);
        if (Owns(path))
            delete path;
        else
            m_borrowed.remove(path);
        ++removed;
    }
    ownsPaths = m_borrowed.isEmpty();
    return removed;
}

EasyShape EasyShape::operator+(float distance) const
{
    EasyShape result;
    if (paths.isEmpty())
        return result;
    Offsetter offsetter;
    offsetter.offset = distance;
    offsetter.corner = Offsetter::CornerRound;
    offsetter.arcTolerance = EasyOffsetArcToleranceUnits;
    offsetter.shapes = toShapeList();
    if (!offsetter.Compute(false, false, nullptr))
        result.m_errorString = offsetter.errorString();
    result.assumeGroupOwnership(offsetter.result);
    offsetter.Release();
    for (PathShape *path : std::as_const(result.paths))
        path->RemoveDegeneratePrims(DegeneratePrimToleranceMm, nullptr);
    return result;
}

void EasyShape::OffsetBy(float distance)
{
    EasyShape offset = *this + distance;
    *this = std::move(offset);
}

EasyShape &EasyShape::operator+=(float distance)
{
    OffsetBy(distance);
    return *this;
}

void EasyShape::booleanOp(const EasyShape &a, const EasyShape &b, int op)
{
    // The target is released before the operands are read: when it is one
    // of them, work into a fresh set.
    if (this == &a || this == &b) {
        EasyShape target;
        target.booleanOp(a, b, op);
        *this = std::move(target);
        return;
    }
    Release();
    BooleanOperator booleans;
    booleans.pathsSupplied = true;
    booleans.subjectPaths = a.paths;
    booleans.clipPaths = b.paths;
    if (!booleans.Compute(BoolOpType(op), false, false))
        m_errorString = booleans.errorString();
    assumeGroupOwnership(booleans.result);
}

void EasyShape::Union(const EasyShape &a, const EasyShape &b)
{
    if (!a.isEmpty() && !b.isEmpty()) {
        booleanOp(a, b, BoolOp_Union);
        return;
    }
    const EasyShape &only = a.isEmpty() ? b : a;
    if (&only == this) {
        // Union with nothing: this set already is the answer, now owned.
        EasyShape copy(*this);
        *this = std::move(copy);
        return;
    }
    Release();
    AppendCopiesOf(only);
}

void EasyShape::Intersect(const EasyShape &a, const EasyShape &b)
{
    if (!a.isEmpty() && !b.isEmpty()) {
        booleanOp(a, b, BoolOp_Intersect);
        return;
    }
    Release();
}

void EasyShape::Subtract(const EasyShape &a, const EasyShape &b)
{
    if (a.isEmpty()) {
        Release();
        return;
    }
    if (!b.isEmpty()) {
        booleanOp(a, b, BoolOp_Subtract);
        return;
    }
    if (&a == this) {
        EasyShape copy(*this);
        *this = std::move(copy);
        return;
    }
    Release();
    AppendCopiesOf(a);
}

EasyShape EasyShape::operator|(const EasyShape &b) const
{
    EasyShape result;
    result.Union(*this, b);
    return result;
}

EasyShape EasyShape::operator&(const EasyShape &b) const
{
    EasyShape result;
    if (!isEmpty() && !b.isEmpty())
        result.booleanOp(*this, b, BoolOp_Intersect);
    return result;
}

EasyShape EasyShape::operator-(const EasyShape &b) const
{
    EasyShape result;
    result.Subtract(*this, b);
    return result;
}
