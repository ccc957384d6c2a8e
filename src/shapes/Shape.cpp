#include "Shape.h"
#include "ShapeRefCounts.h"

#include "core/Globs.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"
#include "document/OperationsManager.h"
#include "document/ShapeIterator.h"
#include "shapes/ShapeWorldTransform.h"
#include "operations/CutSetting.h"
#include "core/Layer.h"

#include <QSet>
#include <QCoreApplication>
#include <QDebug>

std::atomic<int> g_ShapeCount { 0 };
std::atomic<int> g_FlatShapeCount { 0 };

namespace {

// A tab may sit this far beyond either end of a line, as a share of its length.
constexpr float TabLineOvershootT = 0.075f;

} // namespace

Shape::Shape() { ++g_ShapeCount; }

namespace {

QSet<const Shape *> &shapeCountedOnPage()
{
    static QSet<const Shape *> counted;
    return counted;
}

} // namespace

bool ShapeRefCounts::IsCounted(const Shape *shape) { return shapeCountedOnPage().contains(shape); }

void ShapeRefCounts::Move(CutSetting *from, CutSetting *to)
{
    if (from == to)
        return;
    if (from)
        --from->refCount;
    if (to)
        ++to->refCount;
}

Shape::~Shape()
{
    shapeCountedOnPage().remove(this);
    --g_ShapeCount;
    if (HasFlag(ShapeFlag::flattened))
        --g_FlatShapeCount;
    Globs::Operations()->RemoveShape(this);
    if (layer && layer->perShape)
        delete layer;
}

// --- Default virtual operations -----------------------------------------------

bool Shape::PathCrosses(const Point2 &point, float tolerance, const Shape **hit, bool includeHidden)
{
    PathShape *path = GetPath();
    // A kind whose outline is itself handles the test in its own override.
    if (!path || static_cast<Shape *>(path) == this)
        return false;
    path->SetXForm(GetShapeWorldTransform(this));
    return path->PathCrosses(point, tolerance, hit, includeHidden);
}

bool Shape::PathCrosses(const Rect2 &rect, bool includeHidden)
{
    PathShape *path = GetPath();
    if (!path || static_cast<Shape *>(path) == this)
        return false;
    path->SetXForm(GetShapeWorldTransform(this));
    return path->PathCrosses(rect, includeHidden);
}

bool Shape::IsHidden() const { return layer && layer->hidden; }

bool Shape::ContainsEnabledCuts() const
{
    const CutSetting *cut = GetCut();
    return cut && cut->doOutput;
}

int Shape::GetControlsCount() const { return 2; }

bool Shape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    info.index = index;
    info.flag = 0;
    if (index != 1)
        return false;
    info.name = QCoreApplication::translate("Shape", "Locked");
    info.description
        = QCoreApplication::translate("Shape", "Prevents movement or other changes to this shape.");
    info.kind = ShapeControlKind::Boolean;
    info.intMinimum = 0;
    info.intMaximum = 1;
    info.intStep = 1;
    return true;
}

bool Shape::GetControlValue(int index, int &value) const
{
    switch (index) {
    case 0:
        value = int(CutOrder);
        return true;
    case 1:
        value = HasFlag(ShapeFlag::locked) ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool Shape::SetControlValue(int index, int value)
{
    switch (index) {
    case 0:
        CutOrder = uint32_t(value);
        break;
    case 1:
        SetFlagTo(ShapeFlag::locked, value != 0);
        break;
    default:
        return false;
    }
    MarkContentChanged();
    SetFlags(ShapeFlag::boundsDirty);
    return true;
}

bool Shape::GetControlValue(int index, float &) const { return index == 0 || index == 1; }

bool Shape::SetControlValue(int index, float)
{
    if (index != 0 && index != 1)
        return false;
    MarkContentChanged();
    SetFlags(ShapeFlag::boundsDirty);
    return true;
}

void Shape::SetChildrenDirty() { }

void Shape::SetXForm(const Matrix2 &m)
{
    XForm = m;
    MarkTransformChanged();
}

void Shape::Translate(const Point2 &d)
{
    XForm.Translate(d);
    bounds.x += d.x;
    bounds.y += d.y;
    MarkTransformChanged();
}

void Shape::SetTabsDirty()
{
    SetFlags(ShapeFlag::tabsDirty | ShapeFlag::toolpathDirty);
    if (CutSetting *cut = GetCut())
        cut->tabsDirty = true;
}

void Shape::SetTabsClean()
{
    ClearFlags(ShapeFlag::tabsDirty);
    if (CutSetting *cut = GetCut())
        cut->tabsDirty = false;
}

bool Shape::AllowsPathPoints() const { return true; }

bool Shape::IsWeldableShape() { return false; }

void Shape::MarkShapeDirty()
{
    if (array)
        array->MarkTransformChanged();
    // A user whose outline is already stale has been told; not marking it
    // again also ends a chain of shapes that use each other.
    if (HasFlag(ShapeFlag::isUsed) && usedBy && !usedBy->HasFlag(ShapeFlag::pathDirty)) {
        usedBy->MarkContentChanged();
        usedBy->MarkTransformChanged();
    }
}

int Shape::GetTotalPrimCount()
{
    const PathShape *path = GetPath();
    return path ? int(path->prims.size()) : 0;
}

void Shape::MarkTransformChanged()
{
    SetFlags(ShapeFlag::ChangedMask);
    SetTabsDirty();
    SetChildrenDirty();
    MarkShapeDirty();
}

void Shape::MarkContentChanged()
{
    SetFlags(ShapeFlag::ContentChangedMask);
    SetTabsDirty();
    MarkShapeDirty();
}

// --- Common state -------------------------------------------------------------

QString Shape::TypeName(int typeCode)
{
    static const char *const names[]
        = { "Path",   "Ellipse", "Rect",    "Text",  "Polygon", "Star",        "DualStar",
            "Bitmap", "BarCode", "Braille", "Model", "Group",   "VirtualArray" };
    if (typeCode < 0 || typeCode > ShapeType::VirtualArray)
        return QString();
    return QString::fromLatin1(names[typeCode]);
}

QString Shape::GetTypeAsString() const { return TypeName(GetType()); }

CutSetting *Shape::GetCut() const { return Globs::Operations()->GetCutForShape(this); }

void Shape::SetCut(CutSetting *cut)
{
    if (cut)
        Globs::Operations()->Link(this, cut);
}

Rect2 *Shape::GetBounds()
{
    UpdateBounds();
    return &bounds;
}

Rect2 *Shape::GetControlBounds()
{
    UpdateBounds();
    return &controlBounds;
}

void Shape::UpdateBounds()
{
    if (!HasFlag(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty))
        return;
    ComputeBounds();
    ClearFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);
}

void Shape::CalcInvXForm()
{
    invXForm = XForm.Inverse();
    ClearFlags(ShapeFlag::invXFormDirty);
}

const Matrix2 &Shape::GetInvXForm()
{
    if (HasFlag(ShapeFlag::invXFormDirty))
        CalcInvXForm();
    return invXForm;
}

Shape *Shape::RootParent() const
{
    const Shape *shape = this;
    while (shape->parent)
        shape = shape->parent;
    return const_cast<Shape *>(shape);
}

bool Shape::CanTriviallyConvertToPath() const
{
    switch (GetType()) {
    case ShapeType::Path:
    case ShapeType::Ellipse:
    case ShapeType::Rect:
    case ShapeType::Polygon:
    case ShapeType::Star:
    case ShapeType::DualStar:
        return true;
    default:
        return false;
    }
}

void Shape::UpdateRefCounts(int delta)
{
    if (GetType() == ShapeType::Group) {
        const GroupShape *group = static_cast<const GroupShape *>(this);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            child->UpdateRefCounts(delta);
        return;
    }
    if (delta > 0)
        shapeCountedOnPage().insert(this);
    else if (delta < 0)
        shapeCountedOnPage().remove(this);
    if (CutSetting *cut = GetCut()) {
        cut->refCount += delta;
        if (cut->refCount < 0)
            qDebug("Cut RefCount < 0");
        if (delta < 0 && cut->refCount == 0)
            cut->priority = -1;
    }
    if (layer) {
        layer->useCount += delta;
        if (layer->useCount < 0)
            qDebug("Layer RefCount < 0");
    }
}

namespace {

// Whether one shape holds the value of control 0 (cut order) or 1 (locked).
bool ShapeHoldsBaseControlValue(const Shape *shape, int control, const ShapeControlValue &value)
{
    if (control == 1)
        return shape->HasFlag(ShapeFlag::locked) == (value.intValue != 0);
    return int(shape->CutOrder) == value.intValue;
}

bool ShapeHoldsControlValue(const Shape *shape, int control, const ShapeControlValue &value)
{
    if (control == 0 || control == 1)
        return ShapeHoldsBaseControlValue(shape, control, value);
    if (control < 0 || control >= shape->GetControlsCount())
        return false;
    ShapeControlInfo info;
    info.kind = -1; // a control that cannot describe itself matches nothing
    shape->GetControlInfo(control, info);
    if (info.kind != value.kind)
        return false;
    if (info.kind == ShapeControlKind::Number || info.kind == ShapeControlKind::Distance) {
        float current = 0.0f;
        return shape->GetControlValue(control, current) && current == value.floatValue;
    }
    int current = 0;
    return shape->GetControlValue(control, current) && current == value.intValue;
}

} // namespace

bool Shape::SamePropValue(int control, const ShapeControlValue &value, const QList<Shape *> &shapes)
{
    for (const Shape *shape : shapes) {
        if (!shape)
            continue;
        if (!ShapeHoldsControlValue(shape, control, value))
            return false;
        if (shape->GetType() != ShapeType::Group)
            continue;
        if (control != 0 && control != 1)
            return false;
        ShapeIterator it(static_cast<const GroupShape *>(shape)->FirstChild());
        for (bool more = *it != nullptr; more; more = it.Next(true)) {
            if ((*it)->GetType() != ShapeType::Group
                && !ShapeHoldsBaseControlValue(*it, control, value))
                return false;
        }
    }
    return true;
}

// --- Tabs ---------------------------------------------------------------------

QList<Point2> Shape::Tabs(bool committed, bool passThrough)
{
    Q_UNUSED(passThrough);
    const bool usePreview = !committed && HasFlag(ShapeFlag::tabsPreview);
    if (GetType() == ShapeType::Group) {
        // Validates the members' tabs; their lists are not needed here.
        // Visiting each shape once keeps nested groups linear.
        ShapeIterator it(static_cast<GroupShape *>(this)->FirstChild());
        for (bool more = *it != nullptr; more; more = it.Next(true)) {
            Shape *member = *it;
            if (committed || !member->HasFlag(ShapeFlag::tabsPreview))
                member->ValidateTabs(false, 0.0f);
        }
    }
    if (usePreview)
        return previewTabs;
    ValidateTabs(false, 0.0f);
    return tabs;
}

void Shape::SetTabs(const QList<Point2> &list, bool custom)
{
    ClearTabs();
    if (HasFlag(ShapeFlag::tabsPreview)) {
        previewTabs = list;
        SetFlagTo(ShapeFlag::previewCustomTabs, custom);
    } else {
        tabs = list;
        SetFlagTo(ShapeFlag::customTabs, custom);
    }
}

void Shape::ClearTabs()
{
    if (HasFlag(ShapeFlag::tabsPreview)) {
        SetFlags(ShapeFlag::previewCustomTabs);
        previewTabs.clear();
    } else {
        SetFlags(ShapeFlag::customTabs);
        tabs.clear();
    }
}

void Shape::SetTabsPreview(bool preview, bool copy)
{
    SetFlagTo(ShapeFlag::tabsPreview, preview);
    if (copy) {
        if (preview) {
            previewTabs = tabs;
            SetFlagTo(ShapeFlag::previewCustomTabs, HasFlag(ShapeFlag::customTabs));
        } else {
            tabs = previewTabs;
            SetFlagTo(ShapeFlag::customTabs, HasFlag(ShapeFlag::previewCustomTabs));
        }
    }
    SetTabsDirty();
}

void Shape::ValidateTabs(bool exact, float maxDistance)
{
    if (!HasFlag(ShapeFlag::customTabs))
        return;
    if (!HasFlag(ShapeFlag::tabsDirty)) {
        const CutSetting *cut = GetCut();
        if (!cut || !cut->tabsDirty)
            return;
    }
    if (HasFlag(ShapeFlag::tabsPreview))
        return;
    const float tolerance = exact ? ExactTabToleranceMm
        : maxDistance == 0.0f     ? DefaultTabToleranceMm
                                  : maxDistance;
    QList<Point2> kept;
    kept.reserve(tabs.size());
    for (Point2 tab : std::as_const(tabs)) {
        if (ValidateTabPoint(tab, tolerance))
            kept.append(tab);
    }
    tabs = kept;
    SetTabsClean();
}

bool Shape::ValidateTabPoint(Point2 &point, float tolerance)
{
    PathShape *path = GetPath();
    if (!path || path->prims.isEmpty())
        return false;
    // The outline's vertices are in this shape's coordinates (a generated
    // outline follows the shape's transform without a rebuild).
    const Matrix2 world = GetShapeWorldTransform(this);
    const Point2 target = world.Map(point);
    const auto &verts = path->verts;

    float best = tolerance;
    int bestPrim = -1;
    float bestT = 0.0f;
    for (qsizetype i = 0; i < path->prims.size(); ++i) {
        const PRIM &prim = path->prims.at(i);
        const VERT &start = verts.at(prim.p0);
        const VERT &end = verts.at(prim.p1);
        float t = 0.0f;
        float distance = 0.0f;
        if (prim.T == PRIM_BEZIER) {
            distance
                = BestDistanceFromBezier(target, world.Map(start.Pos()), world.Map(start.Out()),
                                         world.Map(end.In()), world.Map(end.Pos()), t);
        } else {
            distance = DistanceFromLine(target, world.Map(start.Pos()), world.Map(end.Pos()), t);
            if (t < -TabLineOvershootT || t > 1.0f + TabLineOvershootT)
                continue;
        }
        if (distance < best) {
            best = distance;
            bestPrim = int(i);
            bestT = t;
        }
    }
    if (bestPrim < 0)
        return false;
    const PRIM &prim = path->prims.at(bestPrim);
    const VERT &start = verts.at(prim.p0);
    const VERT &end = verts.at(prim.p1);
    if (prim.T == PRIM_BEZIER)
        point = GetPointOnBezier(start.Pos(), start.Out(), end.In(), end.Pos(), bestT);
    else
        point = GetPointOnLine(start.Pos(), end.Pos(), bestT);
    return true;
}

// --- Copying ------------------------------------------------------------------

void Shape::BaseCopy(const Shape *source)
{
    if (!source || source == this)
        return;
    const auto copyFlag = [this, source](uint32_t mask) { SetFlagTo(mask, source->HasFlag(mask)); };

    XForm = source->XForm;
    invXForm = source->invXForm;
    copyFlag(ShapeFlag::invXFormDirty);

    bounds = source->bounds;
    controlBounds = source->controlBounds;
    copyFlag(ShapeFlag::boundsDirty);
    copyFlag(ShapeFlag::controlBoundsDirty);
    // The cached bounds include the source's parent groups; the copy has none
    // yet, so they would be wrong for it.
    if (source->parent)
        SetFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);

    copyFlag(ShapeFlag::locked);
    Name = source->Name;
    flatParent = source->flatParent;
    loadSerial = source->loadSerial;
    loadSpare = source->loadSpare;
    CutOrder = source->CutOrder;
    PowerScale = source->PowerScale;

    copyFlag(ShapeFlag::customTabs);
    SetFlagTo(ShapeFlag::previewCustomTabs, source->HasFlag(ShapeFlag::customTabs));
    tabs = source->tabs;
    previewTabs = source->previewTabs;

    // The destructor lowers the count for every flattened shape, so the
    // count follows the flag exactly.
    const bool wasFlat = HasFlag(ShapeFlag::flattened);
    const bool isFlat = source->HasFlag(ShapeFlag::flattened);
    if (isFlat && !wasFlat)
        ++g_FlatShapeCount;
    else if (!isFlat && wasFlat)
        --g_FlatShapeCount;
    SetFlagTo(ShapeFlag::flattened, isFlat);

    if (layer && layer->perShape && layer != source->layer)
        delete layer;
    if (source->layer && source->layer->perShape)
        layer = new Layer(*source->layer);
    else
        layer = source->layer;
}
