#include "GroupShape.h"

#include "core/Check.h"

#include "document/ShapeIterator.h"

#include <QDebug>

namespace {

// SortChildren's starting "best distance": farther than any design.
constexpr float SortNoDistanceMm = 1e26f;

} // namespace

GroupShape::GroupShape() = default;

// The child list deletes the children (it owns them) before the Shape base
// goes.
GroupShape::~GroupShape() = default;

bool GroupShape::IsClosed()
{
    if (HasFlag(ShapeFlag::closedDirty)) {
        bool allClosed = true;
        for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
            if (!child->IsClosed()) {
                allClosed = false;
                break;
            }
        }
        SetFlagTo(ShapeFlag::closed, allClosed);
        ClearFlags(ShapeFlag::closedDirty);
    }
    return HasFlag(ShapeFlag::closed);
}

Shape *GroupShape::Copy(ShapeCopyCallback *callback) const
{
    auto *group = new GroupShape();
    group->BaseCopy(this);
    bool added = false;
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        Shape *copy = child->Copy(callback);
        if (!copy)
            continue;
        group->children.AddNode(group->children.tail, copy);
        copy->parent = group;
        added = true;
    }
    // One mark for all children: each mark reaches every child already
    // added, and the flags end the same.
    if (added)
        group->MarkTransformChanged();
    if (callback)
        callback->Callback(group, this);
    return group;
}

void GroupShape::ComputeBounds()
{
    bounds = Rect2();
    Shape *first = FirstChild();
    if (!first)
        return;
    bounds = *first->GetBounds();
    controlBounds = *first->GetControlBounds();
    for (Shape *child = first; child; child = NextSibling(child)) {
        bounds.Include(*child->GetBounds());
        controlBounds.Include(*child->GetControlBounds());
    }
}

void GroupShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                              bool includeDisabled, bool force)
{
    for (Shape *child = FirstChild(); child; child = NextSibling(child))
        child->UpdateTransformedFrameBounds(matrix, rect, initialised, includeDisabled, force);
}

bool GroupShape::PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                             bool includeHidden)
{
    if (!GetBounds()->Contains(point, tolerance))
        return false;
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        if (child->GetBounds()->Contains(point, tolerance)
            && child->PathCrosses(point, tolerance, hit, includeHidden))
            return true;
    }
    return false;
}

bool GroupShape::PathCrosses(const Rect2 &rect, bool includeHidden)
{
    if (!GetBounds()->Intersects(rect))
        return false;
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        if (child->GetBounds()->Intersects(rect) && child->PathCrosses(rect, includeHidden))
            return true;
    }
    return false;
}

void GroupShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
{
    if ((mask & SnapMask::NoGroups)
        || ((mask & SnapMask::SkipLocked) && HasFlag(ShapeFlag::locked)))
        return;
    if (!GetControlBounds()->Contains(point, radius))
        return;
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        if (child->GetControlBounds()->Contains(point, radius))
            child->GetSnapsNear(point, radius, snaps, mask);
    }
}

bool GroupShape::IsHidden() const
{
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        if (!child->IsHidden())
            return false;
    }
    return true;
}

bool GroupShape::ContainsEnabledCuts() const
{
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        if (child->ContainsEnabledCuts())
            return true;
    }
    return false;
}

void GroupShape::SetChildrenDirty()
{
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        child->MarkTransformChanged();
        // 3D models keep their outline; it follows the group through the
        // parent link.
        if (child->GetType() != ShapeType::Model)
            child->MarkContentChanged();
    }
}

void GroupShape::SetXForm(const Matrix2 &m)
{
    XForm = m;
    MarkTransformChanged();
    SetChildrenDirty();
}

void GroupShape::Translate(const Point2 &d)
{
    XForm.Translate(d);
    bounds.x += d.x;
    bounds.y += d.y;
    MarkTransformChanged();
    SetChildrenDirty();
}

void GroupShape::SetTabsDirty()
{
    if (CutSetting *cut = GetCut())
        SetTabsDirty(cut);
}

void GroupShape::SetTabsClean()
{
    if (CutSetting *cut = GetCut())
        SetTabsClean(cut);
}

bool GroupShape::IsWeldableShape()
{
    for (Shape *child = FirstChild(); child; child = NextSibling(child)) {
        if (!child->IsWeldableShape())
            return false;
    }
    return true;
}

int GroupShape::GetTotalPrimCount()
{
    int total = 0;
    for (Shape *child = FirstChild(); child; child = NextSibling(child))
        total += child->GetTotalPrimCount();
    return total;
}

void GroupShape::AddShape(Shape *shape, bool mark)
{
    AddShape(shape, static_cast<Shape *>(children.tail), mark);
}

void GroupShape::AddShape(Shape *shape, Shape *after, bool mark)
{
    if (!shape)
        return;
    // A shape links into one list at a time; relinking it would tear its old
    // neighbours apart.
    CORE_CHECK(!(shape->next || shape->prev || shape->parent || shape == children.head),
               qWarning("GroupShape::AddShape: the shape is already in a list");
               return);
    CORE_CHECK(!after || after->parent == this,
               qWarning("GroupShape::AddShape: the shape to insert after is not a child");
               return);
    children.AddNode(after, shape);
    shape->parent = this;
    if (mark)
        MarkTransformChanged();
}

void GroupShape::RemoveShape(Shape *shape, bool mark)
{
    CORE_CHECK(shape && shape->parent == this && children.RemNode(shape),
               qWarning("GroupShape::RemoveShape: the shape is not a child");
               return);
    shape->parent = nullptr;
    shape->MarkTransformChanged();
    if (mark)
        MarkTransformChanged();
}

bool GroupShape::HasChildShape(const Shape *shape) const
{
    if (!shape)
        return false;
    for (const GroupShape *group = shape->parent; group; group = group->parent) {
        if (group == this)
            return true;
    }
    return false;
}

int GroupShape::GetChildCount() const
{
    int count = 0;
    ShapeIterator it(FirstChild());
    for (bool more = *it != nullptr; more; more = it.Next(true))
        ++count;
    return count;
}

QList<Shape *> GroupShape::GetAllChildren() const
{
    return ShapeIterator::GetUngroupedShapes(const_cast<GroupShape *>(this));
}

void GroupShape::GetIncludedLayers(QSet<CutSetting *> &set) const
{
    const QList<Shape *> members = GetAllChildren();
    for (Shape *member : members)
        set.insert(member->GetCut());
}

void GroupShape::SortChildren(float x, float y)
{
    const Rect2 area = *GetBounds();
    QList<Shape *> work;
    work.reserve(children.count);
    while (children.head)
        work.append(static_cast<Shape *>(children.RemNode(children.head)));

    Point2 current(area.x, area.y);
    if (x > 0.0f)
        current.x = area.x + area.w;
    if (y > 0.0f)
        current.y = area.y + area.h;

    while (!work.isEmpty()) {
        float best = SortNoDistanceMm;
        qsizetype chosen = 0;
        Point2 chosenCentre = current;
        for (qsizetype i = 0; i < work.size(); ++i) {
            const Rect2 *b = work.at(i)->GetBounds();
            const Point2 centre(b->x + 0.5f * b->w, b->y + 0.5f * b->h);
            const float distance = (centre - current).Length();
            if (i == 0)
                chosenCentre = centre;
            if (distance < best) {
                best = distance;
                chosen = i;
                chosenCentre = centre;
            }
        }
        Shape *shape = work.takeAt(chosen);
        children.AddNode(children.tail, shape);
        shape->parent = this;
        current = chosenCentre;
    }
}

void GroupShape::SetTabsDirty(CutSetting *cut)
{
    if (!cut)
        return;
    const QList<Shape *> members = GetAllChildren();
    for (Shape *member : members) {
        if (member->GetCut() == cut)
            member->SetTabsDirty();
    }
}

void GroupShape::SetTabsClean(CutSetting *cut)
{
    if (!cut)
        return;
    const QList<Shape *> members = GetAllChildren();
    for (Shape *member : members) {
        if (member->GetCut() == cut)
            member->SetTabsClean();
    }
}
