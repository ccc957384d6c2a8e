#include "ArrayShape.h"

#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/TextShape.h"

namespace {

// The box of a rectangle's four corners mapped through a transform.
Rect2 arrayMappedBox(const Point2 corners[4], const Matrix2 &m)
{
    Rect2 box(m.Map(corners[0]));
    for (int i = 1; i < 4; ++i)
        box.Include(m.Map(corners[i]));
    return box;
}

// Calls visit for every cell transform but the grid's very first.
template<typename Visit> void arrayForEachCell(const QList<QList<Matrix2>> &matrices, Visit visit)
{
    bool first = true;
    for (const QList<Matrix2> &row : matrices) {
        for (const Matrix2 &cell : row) {
            if (first) {
                first = false;
                continue;
            }
            visit(cell);
        }
    }
}

} // namespace

ArrayShape::ArrayShape() = default;

// The members are not touched: they may already be gone (a page deletes its
// shapes in list order); the commands that delete an array disassociate first.
ArrayShape::~ArrayShape() = default;

void ArrayShape::MarkArrayChanged()
{
    MarkTransformChanged();
    rebuildNeeded = true;
}

void ArrayShape::MarkShapeDirty()
{
    rebuildNeeded = true;
    Shape::MarkShapeDirty();
}

bool ArrayShape::IsClosed()
{
    if (!HasFlag(ShapeFlag::closedDirty))
        return HasFlag(ShapeFlag::closed);
    bool closed = true;
    for (Shape *member : std::as_const(sources)) {
        if (!member->IsClosed()) {
            closed = false;
            break;
        }
    }
    SetFlagTo(ShapeFlag::closed, closed);
    ClearFlags(ShapeFlag::closedDirty);
    return closed;
}

bool ArrayShape::ContainsEnabledCuts() const
{
    for (const Shape *member : sources) {
        if (member->ContainsEnabledCuts())
            return true;
    }
    return false;
}

Shape *ArrayShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new ArrayShape;
    copy->BaseCopy(this);
    copy->mirrorSnapshot[0] = mirrorSnapshot[0];
    copy->mirrorSnapshot[1] = mirrorSnapshot[1];
    copy->sources = sources;
    copy->layout = layout.Copy();
    copy->RebuildArray(true);
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

ArrayShape *ArrayShape::BaseDuplicate() const
{
    auto *copy = new ArrayShape;
    copy->BaseCopy(this);
    copy->mirrorSnapshot[0] = mirrorSnapshot[0];
    copy->mirrorSnapshot[1] = mirrorSnapshot[1];
    copy->layout = layout.Copy();
    copy->rebuildNeeded = true;
    return copy;
}

void ArrayShape::ComputeBounds()
{
    RebuildArray(false);
    bounds = Rect2(Point2(0.0f, 0.0f));
    if (sources.isEmpty())
        return;
    bounds = *sources.first()->GetBounds();
    controlBounds = *sources.first()->GetControlBounds();
    for (Shape *member : std::as_const(sources)) {
        bounds.Include(*member->GetBounds());
        controlBounds.Include(*member->GetControlBounds());
    }
    Point2 boundsCorners[4];
    Point2 controlCorners[4];
    bounds.GetCorners(boundsCorners);
    controlBounds.GetCorners(controlCorners);
    arrayForEachCell(layout.matrices, [&](const Matrix2 &cell) {
        bounds.Include(arrayMappedBox(boundsCorners, cell));
        controlBounds.Include(arrayMappedBox(controlCorners, cell));
    });
}

void ArrayShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                              bool includeDisabled, bool force)
{
    Rect2 local;
    bool localFound = false;
    for (Shape *member : std::as_const(sources))
        member->UpdateTransformedFrameBounds(matrix, local, localFound, includeDisabled, force);
    if (!localFound)
        return;
    Point2 corners[4];
    local.GetCorners(corners);
    RebuildArray(false);
    arrayForEachCell(layout.matrices,
                     [&](const Matrix2 &cell) { local.Include(arrayMappedBox(corners, cell)); });
    if (initialised) {
        rect.Include(local);
    } else {
        rect = local;
        initialised = true;
    }
}

void ArrayShape::AddShape(Shape *shape, bool markDirty, bool associatedOnly)
{
    if (!shape)
        return;
    if (sources.contains(shape)) {
        if (!associatedOnly)
            shape->ClearFlags(ShapeFlag::arrayMark);
        return;
    }
    shape->SetFlagTo(ShapeFlag::arrayMark, associatedOnly);
    sources.append(shape);
    // A text set on a path and a cropped image bring the shape they use
    // along, held but not repeated.
    if (shape->HasFlag(ShapeFlag::usesOther)) {
        Shape *used = nullptr;
        if (shape->GetType() == ShapeType::Text)
            used = static_cast<TextShape *>(shape)->pathShape;
        else if (shape->GetType() == ShapeType::Bitmap)
            used = static_cast<BitmapShape *>(shape)->cropShape;
        if (used)
            AddShape(used, false, true);
    }
    if (markDirty)
        MarkArrayChanged();
}

void ArrayShape::AddShapes(const QList<Shape *> &shapes)
{
    for (Shape *shape : shapes)
        AddShape(shape, false, false);
    MarkArrayChanged();
    AssociateShapes();
}

void ArrayShape::AssociateShapes()
{
    for (Shape *member : std::as_const(sources)) {
        member->array = this;
        member->MarkTransformChanged();
    }
}

void ArrayShape::DisassociateShapes()
{
    for (Shape *member : std::as_const(sources)) {
        member->array = nullptr;
        member->MarkTransformChanged();
    }
}

bool ArrayShape::RemoveShape(Shape *shape, bool markDirty)
{
    if (sources.removeOne(shape)) {
        shape->MarkTransformChanged();
        if (markDirty)
            MarkArrayChanged();
    }
    return !sources.isEmpty();
}

bool ArrayShape::ExchangeShape(Shape *oldShape, Shape *newShape, bool markDirty)
{
    const qsizetype index = sources.indexOf(oldShape);
    if (index < 0 || !newShape)
        return false;
    sources[index] = newShape;
    oldShape->array = nullptr;
    newShape->array = this;
    newShape->MarkTransformChanged();
    if (markDirty)
        MarkArrayChanged();
    return true;
}

bool ArrayShape::HasChildShape(Shape *shape) const
{
    if (!shape)
        return false;
    for (const Shape *member : sources) {
        if (member == shape)
            return true;
        if (member->GetType() == ShapeType::Group
            && static_cast<const GroupShape *>(member)->HasChildShape(shape))
            return true;
    }
    return false;
}

int ArrayShape::GetChildCount() const
{
    int count = int(sources.size());
    for (const Shape *member : sources) {
        if (member->GetType() == ShapeType::Group)
            count += static_cast<const GroupShape *>(member)->GetChildCount();
    }
    return count;
}

QList<Shape *> ArrayShape::GetAllChildren() const
{
    QList<Shape *> children;
    for (Shape *member : sources) {
        if (member->GetType() == ShapeType::Group)
            children += static_cast<const GroupShape *>(member)->GetAllChildren();
        else
            children.append(member);
    }
    return children;
}

void ArrayShape::GetIncludedLayers(QSet<CutSetting *> &set) const
{
    for (const Shape *member : sources) {
        if (member->GetType() == ShapeType::Group)
            static_cast<const GroupShape *>(member)->GetIncludedLayers(set);
        else
            set.insert(member->GetCut());
    }
}

void ArrayShape::RebuildArray(bool always)
{
    if (!always && !rebuildNeeded)
        return;
    layout.Release();
    layout.sources.clear();
    for (Shape *member : std::as_const(sources)) {
        if (!member->HasFlag(ShapeFlag::arrayMark))
            layout.sources.append(member);
    }
    layout.lastMirrorX = mirrorSnapshot[0];
    layout.lastMirrorY = mirrorSnapshot[1];
    layout.GenerateMatrices();
    mirrorSnapshot[0] = layout.lastMirrorX;
    mirrorSnapshot[1] = layout.lastMirrorY;
    rebuildNeeded = false;
}

QList<QList<Matrix2>> ArrayShape::VirtualShapeTranslations()
{
    RebuildArray(false);
    return layout.matrices;
}

QList<Shape *> ArrayShape::BakeArray()
{
    RebuildArray(true);
    layout.MakeGrid(false);
    // Handed over: a later Release must not delete them.
    return std::exchange(layout.copies, {});
}

std::vector<std::unique_ptr<Shape>> ArrayShape::BakeArray2()
{
    const QList<Shape *> copies = BakeArray();
    std::vector<std::unique_ptr<Shape>> owned;
    owned.reserve(size_t(copies.size()));
    for (Shape *copy : copies)
        owned.emplace_back(copy);
    return owned;
}
