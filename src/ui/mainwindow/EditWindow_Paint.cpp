#include "EditWindow.h"

#include "MainWindow.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "core/Logging.h"
#include "core/MinList.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "settings/Preferences.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "ui/tools/UITool.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>

EditWindow::PaintStats EditWindow::s_stats;
bool EditWindow::s_debugDrawing = false;
bool EditWindow::s_debugBezierPoints = false;
bool EditWindow::s_debugBoundingBoxes = false;
bool EditWindow::s_debugClosingPrims = false;

namespace {

constexpr int MaxBezierDepth = 9;
// Images that declare no usable resolution are drawn at 72 dots per inch.
constexpr int MinDotsPerMetre = 50;
constexpr int FallbackDotsPerMetre = 2834;

QColor Role(Core_Theme::ThemeRoleOpt role)
{
    const Core_Theme *theme = Globs::WorkspaceTheme();
    return theme ? theme->color(role) : QColor(Qt::black);
}

QColor RoleAlpha(Core_Theme::ThemeRoleOpt role, int alpha)
{
    QColor c = Role(role);
    c.setAlpha(alpha);
    return c;
}

bool AntialiasingPreferred()
{
    const Preferences *prefs = Globs::Prefs();
    return !prefs || prefs->Antialiasing;
}

bool InchUnits()
{
    const UnitConv *units = Globs::DesignUnits();
    return units && units->type >= UNITS_IN_SEC;
}

} // namespace

QColor EditWindow::MixColors(const QColor &a, const QColor &b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    auto channel = [t](int from, int to) { return int(std::round(from + (to - from) * t)); };
    const int r = channel(a.red(), b.red());
    const int g = channel(a.green(), b.green());
    const int bl = channel(a.blue(), b.blue());
    if (r < 0 || r > 255 || g < 0 || g > 255 || bl < 0 || bl > 255)
        return QColor();
    return QColor(r, g, bl, 255);
}

Rect2 EditWindow::PageRect() const
{
    const QPointF offset
        = ENG.workspace.IsMachineViewShown() ? ENG.workspace.WorkspaceOffset() : QPointF();
    const Point2 size = ENG.workspace.CurrentSize();
    const Point2 low(float(-offset.x()), float(-offset.y()));
    return Rect2(low, Point2(low.x + size.x, low.y + size.y));
}

void EditWindow::_updateDashScale(double ratio)
{
    m_dashScale = ratio > 0 ? ratio : 1.0;
    auto scaled = [this](std::initializer_list<qreal> base) {
        QVector<qreal> out;
        for (qreal v : base)
            out.append(v * m_dashScale);
        return out;
    };
    DashShort = scaled({ 3, 1 });
    DashShortDotted = scaled({ 3, 1, 1, 1, 1, 1 });
    DashLong = scaled({ 7.5, 2.5 });
    DashLongDotted = scaled({ 7.5, 2.5, 2.5, 2.5, 2.5, 2.5 });
    DashWide = scaled({ 20, 20 });
}

void EditWindow::paintEvent(QPaintEvent *)
{
    if (printing)
        return;
    if (!m_depthRendering) {
        if (Core_Theme *theme = Globs::WorkspaceTheme()) {
            const quint64 hash = theme->hash();
            if (hash != m_themeHash || !m_debugTextColor.isValid()) {
                m_debugTextColor = theme->schemeType() == Core_Theme::Dark ? Qt::white : Qt::black;
                m_themeHash = hash;
            }
        }
        const Preferences *prefs = Globs::Prefs();
        const qreal ratio = prefs && prefs->DPIDrawScaleEnabled ? devicePixelRatioF() : 1.0;
        const QSize size(int(width() * ratio), int(height() * ratio));
        if (m_backBuffer.isNull() || m_backBuffer.size() != size) {
            m_backBuffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
            m_backBuffer.setDevicePixelRatio(ratio);
            _updateDashScale(ratio);
        }
        m_backBuffer.fill(Role(Core_Theme::WorkspaceBackground));
        QPainter painter(&m_backBuffer);
        PaintInto(painter);
    }
    if (m_backBuffer.isNull())
        return;
    QPainter screen(this);
    screen.drawImage(QPoint(0, 0), m_backBuffer);
}

QImage EditWindow::RenderToImage()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Role(Core_Theme::WorkspaceBackground));
    QPainter painter(&image);
    PaintInto(painter);
    painter.end();
    return image;
}

void EditWindow::PaintInto(QPainter &painter)
{
    const Preferences *prefs = Globs::Prefs();
    BuildViewMatrices();
    s_stats = PaintStats();
    const float tolerance = prefs ? prefs->DisplayTolerance : 1.0f;
    m_displayToleranceSquared = tolerance * tolerance;
    m_visiblePageRect = Rect2(ToPage(QPoint(0, 0)), ToPage(QPoint(width(), height())));
    m_widgetRect = Rect2(Point2(0, 0), Point2(float(width()), float(height())));

    for (int i = 0; i < 2; ++i) {
        if (m_background[i] && m_backgroundOpacity[i] == 1.0f)
            drawBackgroundImage(painter, m_background[i], m_backgroundOpacity[i]);
    }
    painter.setTransform(m_viewTransform);
    drawGrid(painter);
    drawPage(painter);
    drawWorkpiece(painter);
    painter.resetTransform();
    if (AntialiasingPreferred())
        painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < 2; ++i) {
        if (m_background[i] && m_backgroundOpacity[i] != 1.0f)
            drawBackgroundImage(painter, m_background[i], m_backgroundOpacity[i]);
    }
    drawRulers(painter);
    if (Project *project = Globs::Proj()) {
        QElapsedTimer timer;
        timer.start();
        ResolveHighlight();
        const MinList *list = project->PageShapes(project->CurrentPage());
        Shape *first = list && list->head ? static_cast<Shape *>(list->head) : nullptr;
        if (prefs && prefs->FilledView)
            drawShapesByLayer(painter, first, Matrix2());
        else
            drawShapeList(painter, first, Matrix2(), 0, false, false, false);
        if (DoLogging)
            qDebug() << "Paint:" << timer.nsecsElapsed() / 1000 << "uSec"
                     << "Objs:" << s_stats.objects << "Simple:" << s_stats.simple
                     << "Point:" << s_stats.pointShapes << "Skipped:" << s_stats.skipped;
    }
    drawMousePosition(painter);
    drawLaserPosition(painter);
    drawCutOrigin(painter);
    if (m_tool) {
        m_tool->viewRect = m_visiblePageRect;
        m_tool->Draw(painter, m_viewTransform);
    }
    if (s_debugDrawing) {
        painter.resetTransform();
        painter.setPen(m_debugTextColor);
        painter.drawText(QPointF(20, 20), QStringLiteral("Points: %1").arg(s_stats.points));
        painter.drawText(QPointF(20, 40), QStringLiteral("Shapes: %1").arg(s_stats.bitmaps));
    }
}

void EditWindow::ResolveHighlight()
{
    // The operations list reports its highlighted operation through the
    // hook it installs; without one nothing is highlighted.
    highlightShapes.clear();
    highlightLayer = nullptr;
    if (s_highlightResolver)
        s_highlightResolver(highlightShapes, highlightLayer);
}

std::function<void(QSet<Shape *> &, Layer *&)> EditWindow::s_highlightResolver;

void EditWindow::drawBackgroundImage(QPainter &painter, BitmapShape *bitmap, float opacity)
{
    if (!bitmap || opacity == 0)
        return;
    const QImage processed = bitmap->GetProcessed();
    const QImage &image
        = processed.isNull() && bitmap->sourceImage ? *bitmap->sourceImage : processed;
    if (image.isNull())
        return;
    painter.save();
    painter.setOpacity(opacity);
    QTransform t;
    t.translate(-bitmap->halfSize.x, -bitmap->halfSize.y);
    painter.setTransform(t * QTransform(bitmap->XForm) * m_viewTransform);
    const QRectF target(0, 0, bitmap->imageSize.x, bitmap->imageSize.y);
    if (!bitmap->fullMap.isNull())
        painter.drawPixmap(target, bitmap->fullMap, QRectF(bitmap->fullMap.rect()));
    else
        painter.drawImage(target, image, QRectF(image.rect()));
    painter.restore();
    painter.setOpacity(1);
}

void EditWindow::drawPage(QPainter &painter)
{
    painter.setPen(QPen(Role(Core_Theme::WorkspaceForeground), 0));
    painter.setBrush(Qt::NoBrush);
    const Rect2 page = PageRect();
    painter.drawRect(QRectF(page.x, page.y, page.w, page.h));
}

void EditWindow::drawWorkpiece(QPainter &painter)
{
    if (!ENG.workspace.IsMachineViewShown())
        return;
    const QColor colour = RoleAlpha(Core_Theme::SelectFill, 127);
    painter.setPen(QPen(colour, 0));
    painter.setBrush(colour);
    const Point2 size = ENG.workspace.WorkpieceSize();
    QPainterPath frame;
    frame.addRect(QRectF(0, 0, size.x, size.y));
    frame.addRoundedRect(QRectF(-2, -2, size.x + 4, size.y + 4), 2, 2);
    painter.drawPath(frame);
    painter.setBrush(Qt::NoBrush);
}

void EditWindow::drawGrid(QPainter &painter)
{
    Preferences *prefs = Globs::Prefs();
    if (!prefs)
        return;
    const int shade = prefs->GridShade();
    if (shade == 255 && !prefs->ShowCenterCross)
        return;
    bool opaqueBackground = false;
    for (int i = 0; i < 2; ++i)
        opaqueBackground = opaqueBackground || (m_background[i] && m_backgroundOpacity[i] == 1.0f);
    const int alpha = opaqueBackground ? 32 : 255;
    double t = (224.0 - shade) / 63.0 + 0.25;
    t = t > 1 ? 1 : std::max(t, 0.25);
    const QColor background = Role(Core_Theme::WorkspaceBackground);
    QColor major = MixColors(background, Role(Core_Theme::GridMajor), t);
    const QColor minor = MixColors(background, Role(Core_Theme::GridMinor), t);
    const float s = std::max(prefs->GridSpacing(), 0.05f);
    const float px = float(std::fabs(m_viewTransform.m11() * s));
    const int n = InchUnits() ? 8 : 10;

    const Rect2 page = PageRect();
    const float xmin = std::max(
        std::min(m_visiblePageRect.x, m_visiblePageRect.x + m_visiblePageRect.w), page.x);
    const float xmax = std::min(
        std::max(m_visiblePageRect.x, m_visiblePageRect.x + m_visiblePageRect.w), page.x + page.w);
    const float ymin = std::max(
        std::min(m_visiblePageRect.y, m_visiblePageRect.y + m_visiblePageRect.h), page.y);
    const float ymax = std::min(
        std::max(m_visiblePageRect.y, m_visiblePageRect.y + m_visiblePageRect.h), page.y + page.h);
    Point2 origin;
    if (Project *project = Globs::Proj())
        project->GetProjectOrigin(origin);
    const float x0 = origin.x + s * std::trunc((xmin - origin.x) / s);
    const float y0 = origin.y + s * std::trunc((ymin - origin.y) / s);

    auto lines = [&](float step, const QColor &colour) {
        painter.setPen(QPen(colour, 0));
        QVector<QLineF> batch;
        for (int i = 0;; ++i) {
            const float x = x0 + i * step;
            if (x > xmax)
                break;
            batch.append(QLineF(x, ymin, x, ymax));
        }
        for (int i = 0;; ++i) {
            const float y = y0 + i * step;
            if (y > ymax)
                break;
            batch.append(QLineF(xmin, y, xmax, y));
        }
        painter.drawLines(batch);
    };
    if (shade != 255 && xmin <= xmax && ymin <= ymax) {
        if (px > 80) {
            QColor sub = MixColors(background, minor, std::min((px - 60.0) / 120.0, 1.0));
            sub.setAlpha(alpha);
            lines(s / n, sub);
        }
        major.setAlpha(alpha);
        lines(s, major);
    }
    if (prefs->ShowCenterCross) {
        const Point2 work = ENG.workspace.WorkpieceSize();
        const Point2 c(work.x / 2, work.y / 2);
        const int ky = int(0.6f * work.y);
        const int kx = int(0.6f * work.x);
        painter.setPen(QPen(Role(Core_Theme::DragConstrainYLine), 0));
        painter.drawLine(QPointF(c.x, c.y - ky), QPointF(c.x, c.y + ky));
        painter.setPen(QPen(Role(Core_Theme::DragConstrainXLine), 0));
        painter.drawLine(QPointF(c.x - kx, c.y), QPointF(c.x + kx, c.y));
    }
}

int EditWindow::RulerDecimals(float step)
{
    const UnitConv *units = Globs::DesignUnits();
    const float v = step * (units ? units->distFactor : 1.0f);
    if (v < 0.2f)
        return 2;
    if (v < 2.0f)
        return 1;
    return 0;
}

float EditWindow::RulerStep() const
{
    Preferences *prefs = Globs::Prefs();
    const float m = InchUnits() ? 50.8f : 50.0f;
    float step = std::max(prefs ? prefs->GridSpacing() : 10.0f, 0.05f);
    float d = float(std::fabs(m_viewTransform.m11() * step));
    if (d == 0 || !std::isfinite(d))
        return step;
    while (m > d) {
        step *= 2;
        d *= 2;
    }
    while (d > 2 * m) {
        step /= 2;
        d /= 2;
    }
    return step;
}

void EditWindow::drawRulers(QPainter &painter)
{
    painter.setFont(font());
    painter.setPen(QPen(Role(Core_Theme::WorkspaceForeground), 0));
    const float step = RulerStep();
    const int decimals = RulerDecimals(step);
    const UnitConv *units = Globs::DesignUnits();
    const float factor = units ? units->distFactor : 1.0f;
    Point2 o;
    if (Project *project = Globs::Proj())
        project->cncSetup.GetCoordForProjectOrigin(o);
    const QLocale locale;
    const int w = width();
    const int h = height();
    const float xlo
        = std::min(m_visiblePageRect.x, m_visiblePageRect.x + m_visiblePageRect.w) - o.x;
    const float xhi
        = std::max(m_visiblePageRect.x, m_visiblePageRect.x + m_visiblePageRect.w) - o.x;
    for (long i = std::lround(xlo / step);; ++i) {
        const float v = i * step;
        if (v > xhi)
            break;
        const qreal x = m_viewTransform.map(QPointF(o.x + v, 0)).x();
        if (x < 0 || x > w)
            continue;
        const QString label = locale.toString(v * factor, 'f', decimals);
        painter.drawText(QRectF(x - 32, 4, 64, 64), Qt::AlignTop | Qt::AlignHCenter, label);
        painter.drawText(QRectF(x - 32, h - 68, 64, 64), Qt::AlignBottom | Qt::AlignHCenter, label);
    }
    const float ylo
        = std::min(m_visiblePageRect.y, m_visiblePageRect.y + m_visiblePageRect.h) - o.y;
    const float yhi
        = std::max(m_visiblePageRect.y, m_visiblePageRect.y + m_visiblePageRect.h) - o.y;
    for (long i = std::lround(ylo / step);; ++i) {
        const float v = i * step;
        if (v > yhi)
            break;
        const qreal y = m_viewTransform.map(QPointF(0, o.y + v)).y();
        if (y < 0 || y > h)
            continue;
        const QString label = locale.toString(v * factor, 'f', decimals);
        painter.drawText(QRectF(4, y - 32, 64, 64), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.drawText(QRectF(w - 68, y - 32, 64, 64), Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void EditWindow::drawMousePosition(QPainter &painter)
{
    const Preferences *prefs = Globs::Prefs();
    if (!m_pointerPositionValid || !prefs || !prefs->ShowFullSpanCursor)
        return;
    const QPointF p = m_viewTransform.map(QPointF(m_pointerPosition.x, m_pointerPosition.y));
    QPen pen(Role(Core_Theme::CursorLocationLine), 0);
    pen.setDashPattern({ 3, 3 });
    painter.setPen(pen);
    painter.drawLine(QPointF(0, p.y()), QPointF(5000, p.y()));
    painter.drawLine(QPointF(p.x(), 0), QPointF(p.x(), 5000));
}

void EditWindow::drawLaserPosition(QPainter &painter)
{
    if (!m_showLaserPos)
        return;
    Point2 machine = m_laserPos;
    if (Project *project = Globs::Proj()) {
        const Point2 work = ENG.workspace.WorkpieceSize();
        switch (project->cncSetup.projectOrigin) {
        case 1:
            machine.x += work.x;
            break;
        case 2:
            machine.x += work.x / 2;
            machine.y += work.y / 2;
            break;
        case 3:
            machine.y += work.y;
            break;
        case 4:
            machine.x += work.x;
            machine.y += work.y;
            break;
        default:
            break;
        }
    }
    const QPointF p = m_viewTransform.map(QPointF(machine.x, machine.y));
    painter.setPen(QPen(RoleAlpha(Core_Theme::ToolLocationLine, 128), 0));
    painter.setBrush(RoleAlpha(Core_Theme::ToolLocationFill, 128));
    const qreal sx = Globs::MirrorX() ? -1 : 1;
    const qreal sy = Globs::MirrorY() ? 1 : -1;
    painter.drawRect(QRectF(p.x() - 2 * sx, p.y() - 2 * sy, 4 * sx, 4 * sy));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(RoleAlpha(Core_Theme::DrawLine, 128), 0));
    painter.drawLine(p + QPointF(0, -6), p + QPointF(0, -12));
    painter.drawLine(p + QPointF(6, 0), p + QPointF(12, 0));
    painter.drawLine(p + QPointF(0, 6), p + QPointF(0, 12));
    painter.drawLine(p + QPointF(-6, 0), p + QPointF(-12, 0));
}

void EditWindow::drawCutOrigin(QPainter &painter)
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    Point2 origin;
    project->GetProjectOrigin(origin);
    const QPointF p = m_viewTransform.map(QPointF(origin.x, origin.y));
    painter.setPen(QPen(Role(Core_Theme::CutOriginLine), 0));
    painter.setBrush(Role(Core_Theme::CutOriginFill));
    painter.drawRect(QRectF(p.x() - 4, p.y() - 4, 8, 8));
    painter.setBrush(Qt::NoBrush);
}

// --- Shapes
// ---------------------------------------------------------------------------------------

void EditWindow::drawShapeList(QPainter &painter, Shape *first, const Matrix2 &m, int depth,
                               bool selected, bool virtualCopy, bool highlighted)
{
    for (Shape *shape = first; shape; shape = static_cast<Shape *>(shape->next)) {
        if (!virtualCopy && !shape->GetBounds()->Intersects(m_visiblePageRect))
            continue;
        const Matrix2 t = shape->XForm * m;
        const int type = shape->GetType();
        bool hl = highlightShapes.contains(shape)
            || (type != ShapeType::Group && highlightLayer && shape->layer == highlightLayer);
        hl = hl || highlighted;
        const bool ownSelected = selected || shape->HasFlag(ShapeFlag::selected);
        m_bitmapTransform = QTransform(t) * m_viewTransform;
        switch (type) {
        case ShapeType::Group:
            drawShapeList(painter, static_cast<GroupShape *>(shape)->FirstChild(), t, depth + 1,
                          ownSelected, virtualCopy, hl);
            break;
        case ShapeType::Bitmap:
            drawBitmapShape(painter, shape, depth, ownSelected, virtualCopy, hl);
            break;
        case ShapeType::VirtualArray: {
            auto *array = static_cast<ArrayShape *>(shape);
            array->RebuildArray(false);
            const QList<QList<Matrix2>> rows = array->VirtualShapeTranslations();
            bool firstCell = true;
            for (const QList<Matrix2> &row : rows) {
                for (const Matrix2 &translation : row) {
                    if (firstCell) {
                        firstCell = false;
                        continue;
                    }
                    for (Shape *child : std::as_const(array->sources)) {
                        const Matrix2 ct = GetShapeWorldTransformOf(child) * translation;
                        m_bitmapTransform = QTransform(ct) * m_viewTransform;
                        if (child->GetType() == ShapeType::Group) {
                            drawShapeList(painter, static_cast<GroupShape *>(child)->FirstChild(),
                                          ct, depth + 1, false, true, false);
                        } else if (child->GetType() == ShapeType::Bitmap) {
                            drawBitmapShape(painter, child, depth, false, true, false);
                        } else {
                            drawPathShape(painter, child, depth, false, false, false);
                            drawPathShape(painter, child, depth, false, true, false);
                        }
                    }
                }
            }
            break;
        }
        default:
            drawPathShape(painter, shape, depth, ownSelected, false, hl);
            if (virtualCopy)
                drawPathShape(painter, shape, depth, ownSelected, true, hl);
            break;
        }
        if (s_debugDrawing && s_debugBoundingBoxes) {
            const Rect2 *b = shape->GetBounds();
            const QPen previous = painter.pen();
            painter.setPen(QPen(QColor(192, 0, 192, 128), 0));
            painter.drawRect(m_viewTransform.mapRect(QRectF(b->x, b->y, b->w, b->h)));
            painter.setPen(previous);
            painter.drawText(m_viewTransform.map(QPointF(b->GetCenter().x, b->GetCenter().y)),
                             QString::number(shape->OpIndex));
        }
    }
}

Matrix2 EditWindow::GetShapeWorldTransformOf(const Shape *shape)
{
    Matrix2 world = shape->XForm;
    for (const GroupShape *group = shape->parent; group; group = group->parent)
        world = world * group->XForm;
    return world;
}

std::map<int, QList<EditWindow::LayerDrawEntry>> EditWindow::sortShapesByLayer(Shape *first,
                                                                               const Matrix2 &m)
{
    std::map<int, QList<LayerDrawEntry>> buckets;
    std::function<void(Shape *, const Matrix2 &, int, bool, bool)> sort
        = [&](Shape *from, const Matrix2 &base, int depth, bool selected, bool virtualCopy) {
              for (Shape *shape = from; shape; shape = static_cast<Shape *>(shape->next)) {
                  if (!virtualCopy && !shape->GetBounds()->Intersects(m_visiblePageRect))
                      continue;
                  const Matrix2 t = shape->XForm * base;
                  const bool own = selected || shape->HasFlag(ShapeFlag::selected);
                  if (shape->GetType() == ShapeType::Group) {
                      sort(static_cast<GroupShape *>(shape)->FirstChild(), t, depth + 1, own,
                           virtualCopy);
                      continue;
                  }
                  const int index = shape->layer ? shape->layer->index : -1;
                  buckets[index].append({ shape, own, depth > 0, virtualCopy, t });
              }
          };
    sort(first, m, 0, false, false);
    return buckets;
}

void EditWindow::drawShapesByLayer(QPainter &painter, Shape *first, const Matrix2 &m)
{
    using Entry = LayerDrawEntry;
    std::map<int, QList<Entry>> buckets = sortShapesByLayer(first, m);
    if (AntialiasingPreferred())
        painter.setRenderHint(QPainter::Antialiasing, true);
    for (auto &[index, entries] : buckets) {
        for (const Entry &e : std::as_const(entries)) {
            m_bitmapTransform = QTransform(e.matrix) * m_viewTransform;
            drawPathShape(painter, e.shape, e.grouped ? 1 : 0, e.selected, false, false);
        }
        for (const Entry &e : std::as_const(entries)) {
            if (!e.virtualCopy)
                continue;
            m_bitmapTransform = QTransform(e.matrix) * m_viewTransform;
            drawPathShape(painter, e.shape, e.grouped ? 1 : 0, e.selected, true, false);
        }
        for (const Entry &e : std::as_const(entries)) {
            if (e.shape->GetType() != ShapeType::Bitmap)
                continue;
            m_bitmapTransform = QTransform(e.matrix) * m_viewTransform;
            drawBitmapShape(painter, e.shape, 0, e.selected, e.virtualCopy, false);
            ++s_stats.bitmaps;
        }
    }
}

void EditWindow::drawPathShape(QPainter &painter, Shape *shape, int depth, bool selected,
                               bool overlay, bool highlighted)
{
    PathShape *path = shape->GetType() == ShapeType::Bitmap ? nullptr : shape->GetPath();
    if (!path)
        return;
    QPen pen(Qt::black, 0);
    if (highlighted) {
        pen.setWidth(2);
        pen.setCapStyle(Qt::FlatCap);
    }
    bool antialias = AntialiasingPreferred();
    const Layer *layer = shape->layer;
    auto selectedDash = [&](bool toolKind) {
        const QVector<qreal> &pattern = toolKind ? (depth == 0 ? DashShort : DashShortDotted)
                                                 : (depth == 0 ? DashLong : DashLongDotted);
        pen.setDashPattern(pattern);
        const qreal offset = selectionDashPhase * m_dashScale;
        pen.setDashOffset(path->Direction == 1 ? offset : -offset);
    };
    if (layer) {
        if (layer->hidden)
            return;
        painter.setOpacity(layer->fade ? 0.2 : 1.0);
        const bool toolKind = layer->kind == Layer::ToolKind;
        if (overlay) {
            pen.setColor(layer->color.value() > 80 ? Qt::black : Qt::white);
            pen.setDashPattern(DashWide);
        } else {
            if (toolKind)
                antialias = false;
            if (layer == flashLayer)
                pen.setColor(flashTicks % 2 ? Qt::black : Qt::white);
            else
                pen.setColor(layer->color);
            if (toolKind)
                pen.setDashPattern(DashShort);
            if (selected)
                selectedDash(toolKind);
        }
    } else {
        pen.setColor(Role(Core_Theme::UnassignedLayerLine));
        painter.setOpacity(1.0);
        if (selected && !overlay)
            selectedDash(false);
    }
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    const Rect2 *bounds = shape->GetBounds();
    const float wPx = bounds->w * gInvViewScale;
    const float hPx = bounds->h * gInvViewScale;
    ++s_stats.objects;
    if (wPx <= 1 && hPx <= 1) {
        ++s_stats.pointShapes;
        const QPointF centre
            = m_viewTransform.map(QPointF(bounds->GetCenter().x, bounds->GetCenter().y));
        painter.drawPoint(centre);
    } else {
        const bool subdivide = wPx > 3 && hPx > 3;
        if (!subdivide)
            ++s_stats.simple;
        int previousEnd = -1;
        for (const PRIM &prim : std::as_const(path->prims)) {
            if (prim.T != PRIM_LINE && prim.T != PRIM_BEZIER)
                continue;
            const VERT &a = path->verts.at(prim.p0);
            const VERT &b = path->verts.at(prim.p1);
            if (prim.p0 != previousEnd) {
                DrawBufferedCurve(painter);
                polylineBuffer.append(m_bitmapTransform.map(QPointF(a.vx, a.vy)));
            }
            previousEnd = prim.p1;
            const QPointF end = m_bitmapTransform.map(QPointF(b.vx, b.vy));
            if (prim.T == PRIM_BEZIER) {
                if (subdivide)
                    AppendBezier(painter, a, b);
                else
                    polylineBuffer.append(end);
            } else {
                const QPointF last
                    = polylineBuffer.isEmpty() ? QPointF(1e30, 1e30) : polylineBuffer.last();
                if (std::fabs(end.x() - last.x()) + std::fabs(end.y() - last.y()) >= 0.5)
                    polylineBuffer.append(end);
                else
                    ++s_stats.skipped;
            }
            if (s_debugDrawing && s_debugClosingPrims && prim.p1 != prim.p0 + 1) {
                const QPen previous = painter.pen();
                painter.setPen(QPen(QColor(255, 0, 255, 128), 0));
                painter.drawLine(m_bitmapTransform.map(QPointF(a.vx, a.vy)), end);
                painter.setPen(previous);
            }
        }
        DrawBufferedCurve(painter);
    }
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing, AntialiasingPreferred());
}

void EditWindow::AppendBezier(QPainter &painter, const VERT &a, const VERT &b)
{
    const QPointF p0 = m_bitmapTransform.map(QPointF(a.vx, a.vy));
    const QPointF p1 = m_bitmapTransform.map(QPointF(a.c0x, a.c0y));
    const QPointF p2 = m_bitmapTransform.map(QPointF(b.c1x, b.c1y));
    const QPointF p3 = m_bitmapTransform.map(QPointF(b.vx, b.vy));
    const qreal left = std::min({ p0.x(), p1.x(), p2.x(), p3.x() });
    const qreal right = std::max({ p0.x(), p1.x(), p2.x(), p3.x() });
    const qreal top = std::min({ p0.y(), p1.y(), p2.y(), p3.y() });
    const qreal bottom = std::max({ p0.y(), p1.y(), p2.y(), p3.y() });
    if (right < m_widgetRect.x || left > m_widgetRect.x + m_widgetRect.w || bottom < m_widgetRect.y
        || top > m_widgetRect.y + m_widgetRect.h) {
        // Off screen: the polyline breaks and goes on from the curve's end.
        DrawBufferedCurve(painter);
        polylineBuffer.append(p3);
        return;
    }
    if (polylineBuffer.isEmpty() || polylineBuffer.last() != p0)
        polylineBuffer.append(p0);
    EvalBezier(p0, p1, p2, p3, polylineBuffer, 0);
    polylineBuffer.append(p3);
    if (s_debugDrawing && s_debugBezierPoints) {
        const QPen previous = painter.pen();
        painter.setPen(QPen(QColor(255, 0, 255, 128), 3));
        painter.drawPoint(p0);
        painter.drawPoint(p3);
        painter.setPen(previous);
    }
}

void EditWindow::EvalBezier(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                            const QPointF &p3, QList<QPointF> &out, int depth) const
{
    const QPointF q0 = (p0 + p1) / 2;
    const QPointF q1 = (p1 + p2) / 2;
    const QPointF q2 = (p2 + p3) / 2;
    const QPointF r0 = (q0 + q1) / 2;
    const QPointF r1 = (q1 + q2) / 2;
    const QPointF mid = (r0 + r1) / 2;
    const QPointF chordMid = (p0 + p3) / 2;
    const QPointF d = mid - chordMid;
    const double tol = m_displayToleranceSquared;
    const QPointF chord = p3 - p0;
    const bool flat = d.x() * d.x() + d.y() * d.y() <= tol;
    if (flat && !(depth == 0 && chord.x() * chord.x() + chord.y() * chord.y() > 2 * tol)) {
        out.append(mid);
        return;
    }
    if (depth > MaxBezierDepth)
        return;
    EvalBezier(p0, q0, r0, mid, out, depth + 1);
    out.append(mid);
    EvalBezier(mid, r1, q2, p3, out, depth + 1);
}

void EditWindow::DrawBufferedCurve(QPainter &painter)
{
    if (polylineBuffer.isEmpty())
        return;
    if (polylineBuffer.size() == 1)
        painter.drawPoint(polylineBuffer.first());
    else
        painter.drawPolyline(polylineBuffer.constData(), int(polylineBuffer.size()));
    s_stats.points += polylineBuffer.size();
    polylineBuffer.clear();
}

void EditWindow::drawBitmapShape(QPainter &painter, Shape *shape, int depth, bool selected,
                                 bool virtualCopy, bool highlighted)
{
    Q_UNUSED(depth);
    auto *bitmap = dynamic_cast<BitmapShape *>(shape);
    if (!bitmap || !bitmap->GetPath() || (shape->layer && shape->layer->hidden))
        return;
    painter.save();
    if (bitmap->mapsDirty)
        bitmap->RegenDevMaps();
    QTransform t;
    t.translate(-bitmap->halfSize.x, -bitmap->halfSize.y);
    t = t * m_bitmapTransform;
    const QImage processed = bitmap->GetProcessed();
    if (processed.isNull()) {
        painter.restore();
        return;
    }
    const float rx = std::hypot(float(t.m11()), float(t.m12())) * 1000.0f
        / float(BitmapDotsPerMetre(processed.dotsPerMeterX()));
    const float ry = std::hypot(float(t.m21()), float(t.m22())) * 1000.0f
        / float(BitmapDotsPerMetre(processed.dotsPerMeterY()));
    QPixmap *map = bitmap->getDrawMap(std::min(rx, ry));
    const bool full = map == &bitmap->fullMap;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, (rx < 1 || ry < 1) && full);
    painter.setTransform(t);
    const double opacity = shape->layer && shape->layer->fade ? 0.2 : virtualCopy ? 0.5 : 1.0;
    painter.setOpacity(opacity);
    if (map && !map->isNull())
        painter.drawPixmap(QRectF(0, 0, bitmap->imageSize.x, bitmap->imageSize.y), *map,
                           QRectF(map->rect()));
    painter.restore();
    if (selected || highlighted) {
        PathShape *outline = bitmap->GetPath();
        QPolygonF polygon;
        for (const VERT &v : std::as_const(outline->verts))
            polygon.append(m_bitmapTransform.map(QPointF(v.vx, v.vy)));
        if (!polygon.isEmpty())
            polygon.append(polygon.first());
        QPen pen(shape->layer ? shape->layer->color : Role(Core_Theme::UnassignedLayerLine), 0);
        if (selected) {
            pen.setDashPattern(DashLong);
            pen.setDashOffset(selectionDashPhase * m_dashScale);
        }
        painter.setPen(pen);
        painter.drawPolyline(polygon);
    }
}

int EditWindow::BitmapDotsPerMetre(int declared)
{
    return declared < MinDotsPerMetre ? FallbackDotsPerMetre : declared;
}
