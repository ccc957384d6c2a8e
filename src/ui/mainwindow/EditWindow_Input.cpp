#include "EditWindow.h"

#include "MainWindow.h"
#include "Ui_MainWindow.h"

#include "core/Core_Keys.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/Logging.h"
#include "document/Core_MainSelection.h"
#include "document/Selection.h"
#include "settings/Preferences.h"
#include "ui/tools/UITool.h"
#include "undo/UndoSelectionRecords.h"
#include "undo/UndoSystem.h"
#include "undo/UndoTransformRecords.h"

#include <QAction>
#include <QDebug>
#include <QGestureEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPanGesture>
#include <QPinchGesture>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace {

constexpr int WheelStepUnits = 40;
constexpr float WheelZoomBase = 1.1764705f; // 1 / 0.85

// "Save Tangent Circles": the tangent-circle tool's committed step ends its mode.
bool TangentCirclesSaved()
{
    UndoSystem *undo = Globs::Undo();
    return undo && undo->CanUndo() && undo->GetUndoName() == QLatin1String("Save Tangent Circles");
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta
        || key == Qt::Key_Alt;
}

} // namespace

QPoint EditWindow::RoundPixel(const QPointF &position)
{
    auto round = [](qreal v) {
        const qreal r = std::round(v); // half away from zero
        return int(std::clamp<qreal>(r, INT_MIN, INT_MAX));
    };
    return QPoint(round(position.x()), round(position.y()));
}

Point2 EditWindow::EventPage(const QPointF &position) const { return ToPage(RoundPixel(position)); }

void EditWindow::mousePressEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    const bool project = Globs::Proj() != nullptr;
    if (button == Qt::MiddleButton
        || (button == Qt::LeftButton
            && (m_leftClickViewDrag || m_editToolCode == EditTool_ViewDrag))) {
        m_panning = true;
        m_lastPanPixel = RoundPixel(event->position());
        if (!m_leftClickViewDrag) {
            m_savedCursor = cursor();
            setCursor(Qt::ClosedHandCursor);
        }
        m_leftButtonPanning = m_leftClickViewDrag && button == Qt::LeftButton;
        return;
    }
    if (!project)
        return;
    const Point2 page = EventPage(event->position());
    if (button == Qt::RightButton) {
        m_suppressContextMenu = false;
        if (m_tool && (m_editToolCode == EditTool_Lines || m_editToolCode == EditTool_Freehand))
            m_suppressContextMenu = m_tool->Escape();
        if (m_tool)
            m_tool->RightBeginDrag(page);
        update();
    } else if (button == Qt::LeftButton) {
        if (m_tool)
            m_tool->BeginDrag(page);
        update();
    }
}

void EditWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pixel = RoundPixel(event->position());
    if (m_panning) {
        Point2 delta(float(pixel.x() - m_lastPanPixel.x()), float(pixel.y() - m_lastPanPixel.y()));
        m_lastPanPixel = pixel;
        if (const Preferences *prefs = Globs::Prefs())
            delta = prefs->ApplyMirroring(delta);
        PanView(delta);
        return;
    }
    if (m_tool && Globs::Proj()) {
        m_tool->Update(ToPage(pixel));
        if (m_tool && m_tool->needsRepaint) {
            SendLaserEvent(LE_REDRAW);
            m_tool->needsRepaint = false;
        }
    }
    UpdateCoordinates(pixel);
}

void EditWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    const QPoint pixel = RoundPixel(event->position());
    if (button == Qt::MiddleButton || (button == Qt::LeftButton && m_leftButtonPanning)) {
        m_panning = false;
        m_leftButtonPanning = false;
        if (!m_leftClickViewDrag)
            setCursor(m_savedCursor);
    } else if (button == Qt::RightButton) {
        if (!Globs::Proj())
            return;
        if (m_tool)
            m_tool->RightEndDrag(ToPage(pixel));
        update();
    } else if (button == Qt::LeftButton) {
        if (!Globs::Proj())
            return;
        if (m_tool) {
            m_tool->EndDrag(ToPage(pixel));
            update();
        }
        const Preferences *prefs = Globs::Prefs();
        MainWindow *main = Globs::MainWnd();
        if (main && prefs && prefs->RevertToSelectModeAfterShape
            && IsShapeCreatingEditTool(m_editToolCode))
            main->SetEditMode(EditTool_Select);
        else if (main && m_editToolCode == EditTool_TangentCircle && TangentCirclesSaved())
            main->SetEditMode(EditTool_Select);
    }
    UpdateCoordinates(pixel);
}

void EditWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && Globs::Proj()) {
        if (m_tool)
            m_tool->DoubleClick(EventPage(event->position()));
        update();
    } else if (event->button() == Qt::MiddleButton) {
        if (QWidget *main = Globs::MainWidget()) {
            if (auto *frame = main->findChild<QAction *>(QStringLiteral("actionFrame_Selection")))
                frame->trigger();
        }
    }
}

void EditWindow::wheelEvent(QWheelEvent *event)
{
    if (m_tool && m_tool->WheelEvent(event))
        return;
    if (m_gesturesEnabled) {
        event->ignore();
        return;
    }
    const Preferences *prefs = Globs::Prefs();
    int d = event->angleDelta().y();
    if (prefs && prefs->InvertMouseZoom)
        d = -d;
    const int a = m_wheelRemainder + d;
    const int steps = a / WheelStepUnits;
    m_wheelRemainder = a - WheelStepUnits * steps;
    if (a >= -(WheelStepUnits - 1) && a <= WheelStepUnits - 1)
        return;
    const float e = float(steps) / 3.0f;
    const float factor = e >= 0 ? std::pow(WheelZoomBase, e) : std::pow(0.85f, -e);
    ZoomRelative(Point2(event->position()), factor);
}

void EditWindow::NudgeSelection(int key)
{
    Preferences *prefs = Globs::Prefs();
    UndoSystem *undo = Globs::Undo();
    const QList<Shape *> selected = Core_MainSelection::Shapes();
    if (!prefs || !undo || selected.isEmpty())
        return;
    Point2 direction;
    switch (key) {
    case Qt::Key_Left:
        direction = Point2(-1, 0);
        break;
    case Qt::Key_Up:
        direction = Point2(0, 1);
        break;
    case Qt::Key_Right:
        direction = Point2(1, 0);
        break;
    default:
        direction = Point2(0, -1);
        break;
    }
    direction = prefs->ApplyMirroring(direction);
    const Qt::KeyboardModifiers held = Core_Keys::KeyboardModifiers();
    const bool control = held & Qt::ControlModifier;
    const bool shift = held & Qt::ShiftModifier;
    float distance = prefs->NormalMoveIncrement;
    if (control && shift)
        distance = prefs->ControlMoveIncrement / 10;
    else if (control)
        distance = prefs->ControlMoveIncrement;
    else if (shift)
        distance = prefs->ShiftMoveIncrement;
    undo->AddUndo(
        new UndoMoveShapes(selected, Point2(direction.x * distance, direction.y * distance)));
    if (Selection *selection = Core_MainSelection::Get())
        UpdateCoordinates(selection->GetBounds().GetCenter());
}

void EditWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    event->accept();
    if (m_editToolCode == EditTool_ViewDrag && dialogLock && key != Qt::Key_Plus
        && key != Qt::Key_Minus && key != Qt::Key_Equal)
        return;
    if (m_tool && m_tool->KeyDown(event))
        return;
    MainWindow *main = Globs::MainWnd();
    switch (key) {
    case Qt::Key_Escape:
        if (!m_tool)
            return;
        if (m_editToolCode == EditTool_Select && !Core_MainSelection::Shapes().isEmpty()) {
            if (UndoSystem *undo = Globs::Undo())
                undo->AddUndo(new UndoChangeSelection(QList<Shape *>()));
        } else if (!m_tool->Escape() && main) {
            main->SetEditMode(EditTool_Select);
        }
        update();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!m_backspaceDisabled && main)
            main->DeleteSelection(false);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        NudgeSelection(key);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomRelative(1.25f);
        return;
    case Qt::Key_Minus:
        ZoomRelative(0.8f);
        return;
    case Qt::Key_Space:
        if (DoLogging)
            qDebug() << "Space pressed";
        if (event->isAutoRepeat() || m_editToolCode == EditTool_ViewDrag || !m_tool
            || m_tool->IsDragging())
            return;
        if (DoLogging)
            qDebug() << "Capturing keyboard";
        grabKeyboard();
        m_keyboardGrabbed = true;
        m_toolBeforeSpace = m_editToolCode;
        if (main)
            main->SetEditMode(EditTool_ViewDrag);
        else
            SetEditTool(EditTool_ViewDrag);
        return;
    default:
        break;
    }
    if (IsModifierKey(key)) {
        PostLaserEvent(LE_DRAG_TOOL_UPDATE);
        event->ignore();
        return;
    }
    if (DoLogging)
        qDebug() << QStringLiteral("key press: 0x%1 (%2)")
                        .arg(key, 0, 16)
                        .arg(QKeySequence(key).toString(QKeySequence::NativeText));
    event->ignore();
}

void EditWindow::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    event->accept();
    if (m_editToolCode == EditTool_ViewDrag && dialogLock)
        return;
    MainWindow *main = Globs::MainWnd();
    if (m_tool && m_tool->KeyUp(event)) {
        if (main && m_editToolCode == EditTool_TangentCircle && TangentCirclesSaved())
            main->SetEditMode(EditTool_Select);
        return;
    }
    if (IsModifierKey(key)) {
        PostLaserEvent(LE_DRAG_TOOL_UPDATE);
        event->ignore();
        return;
    }
    if (key != Qt::Key_Space) {
        event->ignore();
        return;
    }
    if (DoLogging)
        qDebug() << "Space released";
    if (event->isAutoRepeat())
        return;
    if (m_keyboardGrabbed) {
        if (DoLogging)
            qDebug() << "Keyboard released";
        releaseKeyboard();
        m_keyboardGrabbed = false;
    }
    if (m_editToolCode == EditTool_ViewDrag) {
        if (main)
            main->SetEditMode(m_toolBeforeSpace);
        else
            SetEditTool(m_toolBeforeSpace);
    }
}

bool EditWindow::event(QEvent *event)
{
    if (event->type() == QEvent::InputMethod) {
        auto *input = static_cast<QInputMethodEvent *>(event);
        if (DoLogging)
            qDebug() << "Input method:" << input->commitString();
        if (!input->commitString().isEmpty() && m_tool
            && m_tool->PasteText(input->commitString())) {
            event->accept();
            return true;
        }
    } else if (m_gesturesEnabled && event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (QGesture *pinch = gestures->gesture(Qt::PinchGesture)) {
            gestures->accept(pinch);
            pinchTriggered(static_cast<QPinchGesture *>(pinch));
        }
        if (QGesture *pan = gestures->gesture(Qt::PanGesture))
            panTriggered(static_cast<QPanGesture *>(pan));
        return true;
    } else if (m_gesturesEnabled && event->type() == QEvent::GestureOverride) {
        event->accept();
    }
    return QWidget::event(event);
}

bool EditWindow::focusNextPrevChild(bool next)
{
    // With Backspace handled by a tool, Tab stays in the view too.
    if (m_backspaceDisabled)
        return false;
    return QWidget::focusNextPrevChild(next);
}

void EditWindow::pinchTriggered(QPinchGesture *gesture)
{
    if (gesture->changeFlags() & QPinchGesture::ScaleFactorChanged)
        ZoomRelative(Point2(gesture->centerPoint()), float(gesture->scaleFactor()));
    update();
}

void EditWindow::panTriggered(QPanGesture *gesture)
{
    const Qt::GestureState state = gesture->state();
    setCursor(state == Qt::GestureStarted || state == Qt::GestureUpdated ? Qt::SizeAllCursor
                                                                         : Qt::ArrowCursor);
    if (DoLogging)
        qDebug() << "Pan" << gesture->delta();
    Point2 delta(gesture->delta());
    if (const Preferences *prefs = Globs::Prefs())
        delta = prefs->ApplyMirroring(delta);
    PanView(delta);
}
