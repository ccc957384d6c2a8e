#include "EditWindow.h"

#include "MainWindow.h"
#include "Ui_MainWindow.h"

#include "core/Core_Keys.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Logging.h"
#include "core/UnitConv.h"
#include "document/Core_MainSelection.h"
#include "document/Project.h"
#include "settings/Preferences.h"
#include "shapes/BitmapShape.h"
#include "ui/tools/NodeHighlightTool.h"
#include "ui/tools/PathTreeTool.h"
#include "ui/tools/UITool.h"
#include "ui/tools/ViewDragTool.h"
#include "undo/UndoNode.h"
#include "undo/UndoSystem.h"

#include <QAction>
#include <QDebug>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QTimerEvent>

#include <cmath>
#include <map>

float gViewScale = 1.0f;
float gInvViewScale = 1.0f;

namespace {

constexpr int TickMs = 100;
constexpr float InchPerMm = 0.03937008f;
// The tangent-circle tool's unsaved preview record.
constexpr UndoNodeType TangentCirclePreviewType = UndoNodeType(11);

std::map<int, EditWindow::ToolFactory> &ToolFactories()
{
    // The view's own minimal tools; the others register with their issues.
    static std::map<int, EditWindow::ToolFactory> factories {
        { EditTool_ViewDrag, [](EditWindow *w) -> UITool * { return new ViewDragTool(w); } },
        { EditTool_NodeHighlight,
          [](EditWindow *w) -> UITool * { return new NodeHighlightTool(w); } },
        { EditTool_PathTree, [](EditWindow *w) -> UITool * { return new PathTreeTool(w); } },
    };
    return factories;
}

float ClampZoom(float zoom) { return std::clamp(zoom, EditWindow::MinZoom, EditWindow::MaxZoom); }

Point2 WorkspaceSize() { return ENG.workspace.CurrentSize(); }

Point2 WorkspaceOffset()
{
    const QPointF offset = ENG.workspace.WorkspaceOffset();
    return ENG.workspace.IsMachineViewShown() ? Point2(float(offset.x()), float(offset.y()))
                                              : Point2();
}

Point2 ProjectOrigin()
{
    Point2 origin;
    if (Project *project = Globs::Proj())
        project->GetProjectOrigin(origin);
    return origin;
}

} // namespace

EditWindow::EditWindow(QWidget *parent)
    : QWidget(parent)
{
    // The view paints every pixel itself; the form turns filling back on
    // for the white page behind it.
    setMouseTracking(true);
    setAutoFillBackground(false);
    const Point2 size = WorkspaceSize();
    m_viewCenter = Point2(size.x / 2, size.y / 2);
    gInvViewScale = 1.0f / gViewScale;
    DashShort = { 3, 1 };
    DashShortDotted = { 3, 1, 1, 1, 1, 1 };
    DashLong = { 7.5, 2.5 };
    DashLongDotted = { 7.5, 2.5, 2.5, 2.5, 2.5, 2.5 };
    DashWide = { 20, 20 };
    m_tickTimer = startTimer(TickMs, Qt::CoarseTimer);
    Project::s_currentViewBounds = [this] { return CurrentViewBounds(); };
    Project::s_setViewBounds = [this](const Rect2 &r) { SetViewBounds(r); };
    ENG.workspace.SetDesignViewPanner(
        [this](const Point2 &d) { PanView(Point2(d.x * gInvViewScale, -d.y * gInvViewScale)); });
}

EditWindow::~EditWindow()
{
    Project::s_currentViewBounds = nullptr;
    Project::s_setViewBounds = nullptr;
    ENG.workspace.SetDesignViewPanner(nullptr);
    ReleaseBackgroundImage();
    ReleaseBackgroundImage2();
    delete m_tool;
    m_tool = nullptr;
}

// --- Tools ----------------------------------------------------------------------------------

void EditWindow::RegisterTool(int code, ToolFactory factory)
{
    if (factory)
        ToolFactories()[code] = std::move(factory);
    else
        ToolFactories().erase(code);
}

bool EditWindow::HasToolFactory(int code) { return ToolFactories().count(code) != 0; }

void EditWindow::SetEditTool(int code)
{
    if (m_editToolCode == EditTool_ViewDrag && code != EditTool_ViewDrag)
        ReleaseViewDrag();
    if (m_editToolCode == EditTool_TangentCircle) {
        // An unsaved preview of the tangent-circle tool does not outlive its mode.
        UndoSystem *undo = Globs::Undo();
        const auto *head = undo ? static_cast<const UndoNode *>(undo->UndoList().head) : nullptr;
        if (head && head->GetType() == TangentCirclePreviewType)
            undo->RemoveHeadOfType(TangentCirclePreviewType);
    }
    m_editToolCode = code;
    if (m_tool) {
        if (DoLogging)
            qDebug() << "Releasing Tool:" << m_tool->GetToolId();
        delete m_tool;
        m_tool = nullptr;
    }
    const auto found = ToolFactories().find(code);
    if (found != ToolFactories().end())
        m_tool = found->second(this);
    if (code == EditTool_ViewDrag)
        SetupViewDrag();
    if (!m_tool) {
        update();
        return;
    }
    UpdateToolEditWindowRect();
    if (MainWindow *main = Globs::MainWnd()) {
        if (DoLogging)
            qDebug() << "Created Tool:" << m_tool->GetToolId();
        m_tool->ViewChanged();
        const Preferences *prefs = Globs::Prefs();
        if (prefs && Globs::Style())
            main->SetToolbarSizes(prefs->DisplayDensityIndex == 0 ? prefs->ToolButtonSize
                                                                  : prefs->ToolButtonSizeHDPI,
                                  true);
    }
    update();
}

void EditWindow::SetupViewDrag()
{
    if (DoLogging)
        qDebug() << "SetupViewDrag";
    if (m_leftClickViewDrag)
        return;
    if (DoLogging)
        qDebug() << "-- turned on LeftClickViewDrag";
    m_leftClickViewDrag = true;
    m_savedCursor = cursor();
    setCursor(Qt::ClosedHandCursor);
}

void EditWindow::ReleaseViewDrag()
{
    if (DoLogging)
        qDebug() << "ReleaseViewDrag";
    if (!m_leftClickViewDrag)
        return;
    if (DoLogging)
        qDebug() << "-- turned off LeftClickViewDrag";
    m_leftClickViewDrag = false;
    setCursor(m_savedCursor);
}

void EditWindow::UpdateToolEditWindowRect()
{
    if (!m_tool)
        return;
    const QRect g = geometry();
    m_tool->windowRect[0] = float(g.x());
    m_tool->windowRect[1] = float(g.y());
    m_tool->windowRect[2] = float(g.right() - g.left() + 1);
    m_tool->windowRect[3] = float(g.bottom() - g.top() + 1);
}

void EditWindow::UpdateDragTool()
{
    if (!m_tool)
        return;
    m_tool->Update();
    update();
}

void EditWindow::UpdateToolBounds()
{
    if (!m_tool)
        return;
    m_tool->ViewChanged();
    update();
}

void EditWindow::UpdateToolSelection()
{
    if (!m_tool)
        return;
    m_tool->SelectionChanged();
    update();
    UpdateCoordinates(m_pointerPosition);
}

void EditWindow::EscapeDragTool()
{
    if (!m_tool)
        return;
    m_tool->Escape();
    update();
}

bool EditWindow::PasteText(const QString &text)
{
    return m_editToolCode == EditTool_Text && m_tool && m_tool->PasteText(text);
}

// --- View transform ---------------------------------------------------------------------------

void EditWindow::BuildViewMatrices()
{
    const float w = float(width());
    const float h = float(height());
    const Point2 size = WorkspaceSize();
    const float s = std::min(m_zoom * w / size.x, m_zoom * h / size.y);
    m_viewTransform.reset();
    m_viewTransform.translate(w / 2, h / 2);
    m_viewTransform.scale(s, -s);
    m_viewTransform.translate(-m_viewCenter.x, -m_viewCenter.y);
    m_inverseTransform = m_viewTransform.inverted();
    gViewScale = float(std::fabs(m_inverseTransform.m11()));
    gInvViewScale = 1.0f / gViewScale;
}

Point2 EditWindow::ToPage(const QPoint &pixel) const
{
    return Point2(m_inverseTransform.map(QPointF(pixel)));
}

Point2 EditWindow::FromPage(const Point2 &page) const
{
    return Point2(m_viewTransform.map(QPointF(page.x, page.y)));
}

Rect2 EditWindow::CurrentViewBounds()
{
    if (width() <= 0 || height() <= 0)
        return Rect2();
    BuildViewMatrices();
    return Rect2(ToPage(QPoint(0, 0)), ToPage(QPoint(width(), height())));
}

void EditWindow::ApplyZoomChange()
{
    m_zoom = ClampZoom(m_zoom);
    BuildViewMatrices();
    if (m_tool)
        m_tool->ViewChanged();
    update();
}

void EditWindow::ZoomRelative(float factor)
{
    m_zoom *= factor;
    ApplyZoomChange();
}

void EditWindow::ZoomRelative(const Point2 &pixel, float factor)
{
    if ((factor < 1 && m_zoom <= MinZoom) || (factor > 1 && m_zoom >= MaxZoom))
        return;
    // The centre moves by the factor the clamp lets through, so the point
    // under the pointer stays there at the limits too.
    const float applied = ClampZoom(m_zoom * factor) / m_zoom;
    BuildViewMatrices();
    const Point2 p(m_inverseTransform.map(QPointF(pixel.x, pixel.y)));
    const float k = 1.0f - 1.0f / applied;
    m_viewCenter = Point2(m_viewCenter.x + (p.x - m_viewCenter.x) * k,
                          m_viewCenter.y + (p.y - m_viewCenter.y) * k);
    m_zoom *= applied;
    ApplyZoomChange();
}

void EditWindow::ZoomTo(const Point2 &a, const Point2 &b)
{
    const Point2 size = WorkspaceSize();
    m_viewCenter = Point2((a.x + b.x) / 2, (a.y + b.y) / 2);
    // Equal corners divide by zero: the infinite zoom clamps to the limit.
    m_zoom = 0.96f * std::min(size.x / std::fabs(a.x - b.x), size.y / std::fabs(a.y - b.y));
    if (std::isnan(m_zoom))
        m_zoom = MaxZoom;
    ApplyZoomChange();
}

void EditWindow::ZoomToPage()
{
    const Point2 offset = WorkspaceOffset();
    const Point2 size = WorkspaceSize();
    ZoomTo(Point2(-offset.x, -offset.y), Point2(size.x - offset.x, size.y - offset.y));
}

void EditWindow::SetViewBounds(const Rect2 &r)
{
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(std::fabs(r.w))
        || !std::isfinite(std::fabs(r.h)))
        return;
    if (width() < 1 || height() < 1 || r.w == 0 || r.h == 0)
        return;
    const float w = float(width());
    const float h = float(height());
    const Point2 size = WorkspaceSize();
    m_viewCenter = r.GetCenter();
    m_zoom = std::min(w / std::fabs(r.w), h / std::fabs(r.h)) / std::min(w / size.x, h / size.y);
    m_zoom = ClampZoom(m_zoom);
    m_visiblePageRect = CurrentViewBounds();
    if (m_tool)
        m_tool->ViewChanged();
    update();
}

void EditWindow::PanView(const Point2 &d)
{
    const float g = gViewScale;
    m_viewCenter.x -= d.x * g;
    m_viewCenter.y += d.y * g;
    m_viewTransform.translate(d.x * g, -d.y * g);
    m_inverseTransform = m_viewTransform.inverted();
    update();
}

// --- Read-out, markers, backgrounds --------------------------------------------------------------

void EditWindow::UpdateCoordinates(const QPoint &pixel)
{
    Point2 p = ToPage(pixel);
    Preferences *prefs = Globs::Prefs();
    if (prefs && !(Core_Keys::KeyboardModifiers() & Qt::ControlModifier)) {
        const Point2 origin = ProjectOrigin();
        const Point2 relative(p.x - origin.x, p.y - origin.y);
        Point2 snapped = relative;
        prefs->ApplySnapping(snapped);
        const float moved = std::hypot(snapped.x - relative.x, snapped.y - relative.y);
        if (5 * prefs->GridSnap() * gViewScale > moved)
            p = Point2(snapped.x + origin.x, snapped.y + origin.y);
    }
    UpdateCoordinates(p);
}

void EditWindow::UpdateCoordinates(const Point2 &p)
{
    const bool changed
        = !m_pointerPositionValid || p.x != m_pointerPosition.x || p.y != m_pointerPosition.y;
    m_pointerPosition = p;
    m_pointerPositionValid = true;
    QString drag;
    bool replace = false;
    const bool hasDrag = m_tool && m_tool->GetDragString(drag, replace);
    QString text;
    if (hasDrag && replace) {
        text = drag;
    } else {
        const Point2 origin = ProjectOrigin();
        const QLocale locale;
        const UnitConv *units = Globs::DesignUnits();
        const bool inches = units && units->type >= UNITS_IN_SEC;
        const float x = p.x - origin.x;
        const float y = p.y - origin.y;
        if (inches)
            text = QStringLiteral("x: %1, y: %2 in  ")
                       .arg(locale.toString(x * InchPerMm, 'f', 3),
                            locale.toString(y * InchPerMm, 'f', 3));
        else
            text = QStringLiteral("x: %1, y: %2 mm  ")
                       .arg(locale.toString(x, 'f', 2), locale.toString(y, 'f', 2));
        if (hasDrag)
            text += drag;
    }
    m_coordinateText = text;
    if (QWidget *main = Globs::MainWidget()) {
        if (auto *label = main->findChild<QLabel *>(QStringLiteral("CoordinateLabel")))
            label->setText(text);
    }
    const Preferences *prefs = Globs::Prefs();
    if (changed && prefs && prefs->ShowFullSpanCursor)
        update();
}

void EditWindow::ShowLaserPos(bool show)
{
    m_showLaserPos = show;
    update();
}

void EditWindow::SetLaserPos(const Point2 &machine)
{
    m_laserPos = machine;
    if (m_showLaserPos)
        update();
}

namespace {

void SetBackgroundCaptureEnabled(bool enabled)
{
    if (QWidget *main = Globs::MainWidget()) {
        if (auto *action
            = main->findChild<QAction *>(QStringLiteral("actionSave_Background_Capture")))
            action->setEnabled(enabled);
    }
}

} // namespace

void EditWindow::SetBackgroundImage(BitmapShape *bitmap)
{
    delete m_background[0];
    m_background[0] = bitmap;
    SetBackgroundCaptureEnabled(true);
    update();
}

void EditWindow::ReleaseBackgroundImage()
{
    delete m_background[0];
    m_background[0] = nullptr;
    SetBackgroundCaptureEnabled(false);
}

void EditWindow::SetBackgroundImage2(BitmapShape *bitmap)
{
    delete m_background[1];
    m_background[1] = bitmap;
    update();
}

void EditWindow::ReleaseBackgroundImage2()
{
    delete m_background[1];
    m_background[1] = nullptr;
}

void EditWindow::SetBackgroundOpacity(int which, float opacity)
{
    if (which < 0 || which > 1)
        return;
    m_backgroundOpacity[which] = std::clamp(opacity, 0.0f, 1.0f);
    update();
}

// --- Tick and resizing -------------------------------------------------------------------------

void EditWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_tickTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (!Globs::Proj() || !Globs::MainWnd() || Globs::MainWnd()->IsBusy())
        return;
    if (!Core_MainSelection::Shapes().isEmpty()) {
        selectionDashPhase += 1;
        if (selectionDashPhase > 100)
            selectionDashPhase = 0;
        update();
    }
    if (flashLayer) {
        if (--flashTicks <= 0)
            flashLayer = nullptr;
        update();
    }
}

void EditWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateToolEditWindowRect();
}
