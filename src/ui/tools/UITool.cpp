#include "UITool.h"

#include "core/BezierGeometry.h"
#include "core/Core_Keys.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "core/MinList.h"
#include "document/Core_MainSelection.h"
#include "document/Project.h"
#include "document/ShapeIterator.h"
#include "settings/Preferences.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "shapes/ShapeWorldTransform.h"
#include "ui/mainwindow/EditWindow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <functional>

float UITool::NodeSelTolerance = 6.0f;
float UITool::CursorScale = 0.5f;
bool UITool::cursorsInitialized = false;
std::array<QCursor, UITool::CursorCount> UITool::cursor_light;
std::array<QCursor, UITool::CursorCount> UITool::cursor_dark;
int UITool::s_lastNodeCursorSize = -1;

namespace {

struct CursorInfo {
    UITool::CursorType type;
    const char *path;
    int hotX;
    int hotY;
};

// The cursor pictures; the text cursor is the system I-beam.
const CursorInfo CZ_CursorInfo[] = {
    { UITool::Point, ":/res/icons/PointCursor.png", 16, 16 },
    { UITool::Intersection, ":/res/icons/IntersectionCursor.png", 16, 16 },
    { UITool::Line, ":/res/icons/LineCursor.png", 16, 16 },
    { UITool::LineCenter, ":/res/icons/LineCenter.png", 16, 16 },
    { UITool::PointFillet, ":/res/icons/PointCursor-Fillet.png", 16, 16 },
    { UITool::FilletNoCurved, ":/res/icons/FilletCursor-NoCurved.png", 16, 16 },
    { UITool::FilletNoSpace, ":/res/icons/FilletCursor-NoSpace.png", 16, 16 },
    { UITool::PointCorner, ":/res/icons/PointCursor-Corner.png", 16, 16 },
    { UITool::Bend, ":/res/icons/BendCursor.png", 16, 10 },
    { UITool::TwoPointRotate, ":/res/icons/Cursor-TwoPointRot.png", 2, 2 },
    { UITool::Invalid, ":/res/icons/CursorInvalid.png", 8, 8 },
    { UITool::InsertTab, ":/res/icons/CursorInsertTab.png", 8, 8 },
    { UITool::MoveTab, ":/res/icons/CursorMoveTab.png", 8, 8 },
    { UITool::Trim, ":/res/icons/TrimCursor.png", 11, 11 },
    { UITool::Text, "", 0, 0 },
    { UITool::BarCode, ":/res/icons/barcode.png", 0, 0 },
    { UITool::Braille, ":/res/icons/braille.png", 0, 0 },
};

struct NodeCursorRow {
    float tolerancePx;
    float scale;
};
constexpr NodeCursorRow NodeCursorRows[]
    = { { 6, 0.66f }, { 8, 0.75f }, { 10, 1.0f }, { 14, 1.25f } };

float ToleranceOrDefault(float tolerancePx)
{
    return tolerancePx > 0 ? tolerancePx : UITool::NodeSelTolerance;
}

Point2 MapPoint(const Matrix2 &m, const Point2 &p) { return m.Map(p); }

bool IsParametricKind(int type)
{
    return type == ShapeType::Rect || type == ShapeType::Polygon || type == ShapeType::Star
        || type == ShapeType::DualStar;
}

// Distance from p to the segment a-b and the foot's parameter; the parameter
// tells whether the foot lies between the ends.
float SegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b, float &t)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    const float fx = a.x + t * dx - p.x;
    const float fy = a.y + t * dy - p.y;
    return std::sqrt(fx * fx + fy * fy);
}

Rect2 Grown(const Rect2 &r, float by)
{
    return Rect2(Point2(r.x - by, r.y - by), Point2(r.x + r.w + by, r.y + r.h + by));
}

bool RectContains(const Rect2 &r, const Point2 &p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

QList<Shape *> PageShapes()
{
    QList<Shape *> shapes;
    Project *project = Globs::Proj();
    const MinList *list = project ? project->PageShapes(project->CurrentPage()) : nullptr;
    for (MinNode *node = list ? list->head : nullptr; node; node = node->next)
        shapes.append(static_cast<Shape *>(node));
    return shapes;
}

Shape *FirstPageShape()
{
    Project *project = Globs::Proj();
    const MinList *list = project ? project->PageShapes(project->CurrentPage()) : nullptr;
    return list && list->head ? static_cast<Shape *>(list->head) : nullptr;
}

} // namespace

UITool::UITool(EditWindow *view)
    : window(view)
{
    const Preferences *prefs = Globs::Prefs();
    const int size = prefs ? prefs->NodeCursorSize : 0;
    if (size >= 0 && size < 4) {
        NodeSelTolerance = NodeCursorRows[size].tolerancePx;
        CursorScale = NodeCursorRows[size].scale;
    }
    if (size != s_lastNodeCursorSize) {
        s_lastNodeCursorSize = size;
        cursorsInitialized = false;
    }
}

UITool::~UITool() = default;

void UITool::InitCursors()
{
    if (cursorsInitialized)
        return;
    cursor_light[Default] = cursor_dark[Default] = QCursor(Qt::ArrowCursor);
    cursor_light[Text] = cursor_dark[Text] = QCursor(Qt::IBeamCursor);
    const QWidget *main = Globs::MainWidget();
    const qreal ratio = main ? main->devicePixelRatioF() : qApp->devicePixelRatio();
    for (const CursorInfo &info : CZ_CursorInfo) {
        if (!*info.path)
            continue;
        QImage image(QString::fromLatin1(info.path));
        if (image.isNull()) {
            cursor_light[info.type] = cursor_dark[info.type] = QCursor();
            continue;
        }
        const QSize physical(int(image.width() * ratio * CursorScale),
                             int(image.height() * ratio * CursorScale));
        QImage scaled = image.scaled(physical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        const int hotX = int(info.hotX * CursorScale);
        const int hotY = int(info.hotY * CursorScale);
        cursor_light[info.type] = QCursor(QPixmap::fromImage(scaled), hotX, hotY);
        QImage inverted = scaled.convertToFormat(QImage::Format_ARGB32);
        inverted.invertPixels(QImage::InvertRgb);
        inverted.setDevicePixelRatio(ratio);
        cursor_dark[info.type] = QCursor(QPixmap::fromImage(inverted), hotX, hotY);
    }
    cursorsInitialized = true;
}

const QCursor &UITool::CursorFor(int type, bool dark)
{
    InitCursors();
    const int index = std::clamp(type, 0, int(Default));
    return dark ? cursor_dark[size_t(index)] : cursor_light[size_t(index)];
}

void UITool::setCursor(CursorType type)
{
    const Core_Theme *theme = Globs::WorkspaceTheme();
    const bool dark = theme && theme->schemeType() == Core_Theme::Dark;
    setCursor(CursorFor(type, dark));
}

void UITool::setCursor(const QCursor &cursor)
{
    if (window)
        window->setCursor(cursor);
}

// --- Hit tests ------------------------------------------------------------------------------

void UITool::CheckNodePointsAt(const Point2 &p, Shape *shape, NODESEL &out, float &bestSquared)
{
    if (!RectContains(Grown(*shape->GetControlBounds(), std::sqrt(bestSquared)), p))
        return;
    PathShape *path = shape->GetPath();
    if (!path)
        return;
    const Matrix2 world = GetShapeWorldTransform(shape);
    auto consider = [&](const Point2 &candidate, int index, int part) {
        const Point2 mapped = MapPoint(world, candidate);
        const float dx = mapped.x - p.x;
        const float dy = mapped.y - p.y;
        const float d = dx * dx + dy * dy;
        if (d < bestSquared) {
            bestSquared = d;
            const VERT &v = path->verts.at(index);
            out.index = index;
            out.part = part;
            out.shape = shape;
            out.vert[0] = v.Pos();
            out.vert[1] = v.Out();
            out.vert[2] = v.In();
        }
    };
    for (int i = 0; i < path->verts.size(); ++i)
        consider(path->verts.at(i).Pos(), i, NODESEL::Node);
    for (const PRIM &prim : path->prims) {
        if (prim.T != PRIM_BEZIER)
            continue;
        consider(path->verts.at(prim.p0).Out(), prim.p0, NODESEL::OutgoingControl);
        consider(path->verts.at(prim.p1).In(), prim.p1, NODESEL::IncomingControl);
    }
}

float UITool::GetNodePointAt(const Point2 &p, NODESEL &out, float tolerancePx,
                             bool includeParametric)
{
    const float limit = ToleranceOrDefault(tolerancePx) * gViewScale;
    float best = limit * limit;
    out = NODESEL();
    if (!Globs::Proj())
        return 1e26f;
    for (Shape *shape : Core_MainSelection::Shapes()) {
        if (shape->IsHidden() || shape->HasFlag(ShapeFlag::locked))
            continue;
        const int type = shape->GetType();
        if (type != ShapeType::Path && !(includeParametric && IsParametricKind(type)))
            continue;
        CheckNodePointsAt(p, shape, out, best);
    }
    return out.shape ? std::sqrt(best) : 1e26f;
}

float UITool::GetAnyNodePointAt(const Point2 &p, NODESEL &out, float tolerancePx, bool skipLocked)
{
    const float limit = ToleranceOrDefault(tolerancePx) * gViewScale;
    float best = limit * limit;
    out = NODESEL();
    for (ShapeIterator it(FirstPageShape()); *it; it.Next(true)) {
        Shape *shape = *it;
        if (shape->IsHidden() || (skipLocked && shape->HasFlag(ShapeFlag::locked)))
            continue;
        if (shape->GetType() == ShapeType::Group || shape->GetType() == ShapeType::Bitmap
            || !shape->GetPath())
            continue;
        CheckNodePointsAt(p, shape, out, best);
    }
    return out.shape ? std::sqrt(best) : 1e26f;
}

void UITool::GetNodePointsIn(const Rect2 &r, QList<NODESEL> &out)
{
    for (Shape *shape : Core_MainSelection::Shapes()) {
        if (shape->GetType() != ShapeType::Path || shape->IsHidden()
            || shape->HasFlag(ShapeFlag::locked))
            continue;
        PathShape *path = shape->GetPath();
        const Matrix2 world = GetShapeWorldTransform(shape);
        for (int i = 0; i < path->verts.size(); ++i) {
            const VERT &v = path->verts.at(i);
            if (!RectContains(r, MapPoint(world, v.Pos())))
                continue;
            NODESEL pick;
            pick.index = i;
            pick.shape = shape;
            pick.vert[0] = v.Pos();
            pick.vert[1] = v.Out();
            pick.vert[2] = v.In();
            out.append(pick);
        }
    }
}

bool UITool::CheckPrimPointAt(const Point2 &p, Shape *shape, LINESEL &out, float &best)
{
    if (!RectContains(Grown(*shape->GetControlBounds(), 1.25f * best), p))
        return false;
    PathShape *path = shape->GetPath();
    if (!path || path->prims.isEmpty())
        return false;
    const Matrix2 world = GetShapeWorldTransform(shape);
    bool found = false;
    for (int i = 0; i < path->prims.size(); ++i) {
        const PRIM &prim = path->prims.at(i);
        const VERT &a = path->verts.at(prim.p0);
        const VERT &b = path->verts.at(prim.p1);
        const Point2 start = MapPoint(world, a.Pos());
        const Point2 end = MapPoint(world, b.Pos());
        if (prim.T == PRIM_BEZIER) {
            const Point2 c0 = MapPoint(world, a.Out());
            const Point2 c1 = MapPoint(world, b.In());
            Rect2 box(start, end);
            box.SetCoords(
                std::min({ start.x, end.x, c0.x, c1.x }), std::min({ start.y, end.y, c0.y, c1.y }),
                std::max({ start.x, end.x, c0.x, c1.x }), std::max({ start.y, end.y, c0.y, c1.y }));
            if (!RectContains(Grown(box, best), p))
                continue;
            float t = -1;
            const float d = BestDistanceFromBezier(p, start, c0, c1, end, t);
            if (d < best) {
                best = d;
                out = { i, t, shape };
                found = true;
            }
        } else {
            float t = 0;
            const float d = SegmentDistance(p, start, end, t);
            if (d < best && t >= 0 && t <= 1) {
                best = d;
                out = { i, t, shape };
                found = true;
            }
        }
    }
    return found;
}

float UITool::GetPrimPointAt(const Point2 &p, LINESEL &out, float tolerancePx, bool pathsOnly,
                             bool groupMembers)
{
    float best = ToleranceOrDefault(tolerancePx) * gViewScale;
    out.shape = nullptr;
    QList<Shape *> groups;
    for (Shape *shape : Core_MainSelection::Shapes()) {
        const int type = shape->GetType();
        if (type == ShapeType::Group && groupMembers) {
            groups.append(shape);
            continue;
        }
        if (type == ShapeType::Bitmap || (pathsOnly && type != ShapeType::Path))
            continue;
        if (shape->IsHidden() || shape->HasFlag(ShapeFlag::locked))
            continue;
        PathShape *path = shape->GetPath();
        if (path && !path->prims.isEmpty())
            CheckPrimPointAt(p, shape, out, best);
    }
    // Members of selected groups, nested groups included.
    std::function<void(GroupShape *)> walk = [&](GroupShape *group) {
        for (Shape *member = group->FirstChild(); member;
             member = GroupShape::NextSibling(member)) {
            if (auto *inner = dynamic_cast<GroupShape *>(member)) {
                walk(inner);
                continue;
            }
            if (member->GetType() == ShapeType::Bitmap || member->GetType() == ShapeType::BarCode)
                continue;
            PathShape *path = member->GetPath();
            if (path && !path->prims.isEmpty())
                CheckPrimPointAt(p, member, out, best);
        }
    };
    for (Shape *group : std::as_const(groups))
        walk(static_cast<GroupShape *>(group));
    return out.shape ? best : 1e26f;
}

float UITool::GetAnyPrimPointAt(const Point2 &p, LINESEL &out, float tolerancePx, bool skipLocked)
{
    float best = ToleranceOrDefault(tolerancePx) * gViewScale;
    out.shape = nullptr;
    for (ShapeIterator it(FirstPageShape()); *it; it.Next(true)) {
        Shape *shape = *it;
        if (shape->GetType() == ShapeType::Group || shape->GetType() == ShapeType::Bitmap
            || shape->IsHidden() || (skipLocked && shape->HasFlag(ShapeFlag::locked)))
            continue;
        PathShape *path = shape->GetPath();
        if (path && !path->prims.isEmpty())
            CheckPrimPointAt(p, shape, out, best);
    }
    return out.shape ? best : 1e26f;
}

bool UITool::GetClosestPrimToPoint(Shape *shape, int vertex, const Point2 &p, float limit,
                                   int &prim)
{
    PathShape *path = shape ? shape->GetPath() : nullptr;
    if (!path)
        return false;
    const Matrix2 world = GetShapeWorldTransform(shape);
    float best = limit;
    bool found = false;
    for (int i = 0; i < path->prims.size(); ++i) {
        const PRIM &pr = path->prims.at(i);
        if (pr.p0 != vertex && pr.p1 != vertex)
            continue;
        const VERT &a = path->verts.at(pr.p0);
        const VERT &b = path->verts.at(pr.p1);
        float t = 0;
        float d;
        if (pr.T == PRIM_BEZIER) {
            d = BestDistanceFromBezier(p, MapPoint(world, a.Pos()), MapPoint(world, a.Out()),
                                       MapPoint(world, b.In()), MapPoint(world, b.Pos()), t);
        } else {
            d = SegmentDistance(p, MapPoint(world, a.Pos()), MapPoint(world, b.Pos()), t);
            if (t < 0 || t > 1)
                continue;
        }
        if (d < best) {
            best = d;
            prim = i;
            found = true;
        }
    }
    return found;
}

// --- Drag rules ------------------------------------------------------------------------------

Point2 UITool::ConstrainDrag(const Point2 &delta)
{
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const float ax = std::fabs(delta.x);
    const float ay = std::fabs(delta.y);
    const float a = std::fabs(ax - ay - length);
    const float b = std::fabs(ay - ax - length);
    const float d = std::fabs(ay - ax);
    if (b > a && d > a)
        return Point2(delta.x, 0);
    if (a > b && d > b)
        return Point2(0, delta.y);
    if (a > d && b > d) {
        const float diagonal = 0.707107f * length;
        return Point2(std::copysign(diagonal, delta.x), std::copysign(diagonal, delta.y));
    }
    return delta;
}

QList<Shape *> UITool::FindDragSelectShapes(float dragLengthPx, const Point2 &click,
                                            const Point2 &start, const Point2 &end)
{
    QList<Shape *> found;
    Project *project = Globs::Proj();
    Preferences *prefs = Globs::Prefs();
    if (!project || !prefs)
        return found;
    if (dragLengthPx < prefs->DragSelThreshold) {
        project->GetShapesCrossingNear(start, prefs->ClickSelTolerance() * gViewScale, found, false,
                                       true);
        if (prefs->FilledView) {
            int layerHint = -1;
            if (!found.isEmpty() && found.first()->GetCut())
                layerHint = found.first()->layer ? found.first()->layer->index : 0;
            if (Shape *filled = project->GetTopFilledShapeContaining(click, layerHint, false)) {
                if (found.isEmpty())
                    found.append(filled);
                else
                    found[0] = filled;
            }
        }
        return found;
    }
    const Rect2 box(start, end);
    const Point2 mirrored = prefs->ApplyMirroring(Point2(end.x - start.x, end.y - start.y));
    if (mirrored.x < 0)
        project->GetShapesCrossing(box, found, false);
    else
        project->GetShapesContainedBy(box, found, false);
    return found;
}

bool UITool::CheckSelectionChanged(bool &noChange, const QList<Shape *> &found,
                                   QList<Shape *> &newSelection)
{
    noChange = false;
    const Qt::KeyboardModifiers held = Core_Keys::KeyboardModifiers();
    const bool shift = held & Qt::ShiftModifier;
    const bool control = held & Qt::ControlModifier;
    const QList<Shape *> current = Core_MainSelection::Shapes();
    if (!shift && !control) {
        if ((current.isEmpty() && found.isEmpty())
            || (current.size() == 1 && found.size() == 1 && current.first() == found.first())) {
            noChange = true;
            return false;
        }
        newSelection = found;
        return true;
    }
    if (found.isEmpty()) {
        noChange = true;
        return false;
    }
    newSelection = current;
    if (shift && control) {
        bool removed = false;
        for (Shape *shape : found)
            removed = newSelection.removeAll(shape) > 0 || removed;
        return removed;
    }
    if (control) {
        for (Shape *shape : found) {
            if (!newSelection.removeOne(shape))
                newSelection.append(shape);
        }
        return true;
    }
    bool added = false;
    for (Shape *shape : found) {
        if (!newSelection.contains(shape)) {
            newSelection.append(shape);
            added = true;
        }
    }
    return added;
}

// --- Drawing ---------------------------------------------------------------------------------

namespace {

QColor WorkspaceColor(Core_Theme::ThemeRoleOpt role)
{
    const Core_Theme *theme = Globs::WorkspaceTheme();
    return theme ? theme->color(role) : QColor(Qt::black);
}

float HairlineWidth()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs && prefs->PaintDPIMode == 2 ? 1.0f : 0.0f;
}

} // namespace

void UITool::DrawSelectionBox(QPainter &painter, const Point2 &start, const Point2 &end)
{
    const Preferences *prefs = Globs::Prefs();
    Point2 delta(end.x - start.x, end.y - start.y);
    if (prefs)
        delta = prefs->ApplyMirroring(delta);
    const bool crossing = delta.x < 0.1f;
    const QColor line
        = WorkspaceColor(crossing ? Core_Theme::SelectIncLine : Core_Theme::SelectExcLine);
    const QColor fill
        = WorkspaceColor(crossing ? Core_Theme::SelectIncFill : Core_Theme::SelectExcFill);
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    const QTransform &view = window->ViewTransform();
    const QPointF a = view.map(QPointF(start.x, start.y));
    const QPointF b = view.map(QPointF(end.x, end.y));
    painter.drawRect(QRectF(a, b));
    painter.setBrush(Qt::NoBrush);
}

void UITool::DrawTextOverlay(QPainter &painter, const QString &text)
{
    painter.fillRect(QRectF(0, 0, windowRect[0] + windowRect[2], 70),
                     WorkspaceColor(Core_Theme::TextOverlayFill));
    painter.setPen(QPen(WorkspaceColor(Core_Theme::TextOverlayLine), HairlineWidth(), Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    painter.drawText(QPointF(50, 50), text);
}

void UITool::DrawBezier(QPainter &painter, const Point2 *points, int pieces)
{
    QList<Point2> flat;
    for (int i = 0; i < pieces; ++i) {
        const Point2 *piece = points + 4 * i;
        QList<Point2> part;
        SubdivideBezier(piece[0], piece[1], piece[2], piece[3], 1.5f, part);
        if (!flat.isEmpty() && !part.isEmpty())
            part.removeFirst();
        flat.append(part);
    }
    QPolygonF polyline;
    polyline.reserve(flat.size());
    for (const Point2 &p : std::as_const(flat))
        polyline.append(QPointF(p.x, p.y));
    painter.drawPolyline(polyline);
}
