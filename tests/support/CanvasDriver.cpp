#include "CanvasDriver.h"

#include "core/Core_Keys.h"
#include "ui/mainwindow/EditWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

Qt::KeyboardModifiers s_heldModifiers;

Qt::KeyboardModifiers HeldModifiers() { return s_heldModifiers; }

} // namespace

CanvasDriver::CanvasDriver(EditWindow *canvas)
    : m_canvas(canvas)
{
    s_heldModifiers = Qt::NoModifier;
    Core_Keys::SetKeyboardModifiersSource(HeldModifiers);
}

CanvasDriver::~CanvasDriver()
{
    Core_Keys::SetKeyboardModifiersSource(nullptr);
    s_heldModifiers = Qt::NoModifier;
}

QPointF CanvasDriver::PixelAt(const Point2 &mm) const
{
    m_canvas->BuildViewMatrices();
    const Point2 p = m_canvas->FromPage(mm);
    return QPointF(p.x, p.y);
}

void CanvasDriver::Hold(Qt::KeyboardModifiers modifiers) { s_heldModifiers = modifiers; }

void CanvasDriver::PressPixel(const QPointF &pixel, Qt::MouseButton button)
{
    m_buttons |= button;
    m_lastPixel = pixel;
    QMouseEvent event(QEvent::MouseButtonPress, pixel, m_canvas->mapToGlobal(pixel), button,
                      m_buttons, s_heldModifiers);
    QCoreApplication::sendEvent(m_canvas, &event);
}

void CanvasDriver::MovePixel(const QPointF &pixel)
{
    m_lastPixel = pixel;
    QMouseEvent event(QEvent::MouseMove, pixel, m_canvas->mapToGlobal(pixel), Qt::NoButton,
                      m_buttons, s_heldModifiers);
    QCoreApplication::sendEvent(m_canvas, &event);
}

void CanvasDriver::ReleasePixel(const QPointF &pixel, Qt::MouseButton button)
{
    m_buttons &= ~button;
    m_lastPixel = pixel;
    QMouseEvent event(QEvent::MouseButtonRelease, pixel, m_canvas->mapToGlobal(pixel), button,
                      m_buttons, s_heldModifiers);
    QCoreApplication::sendEvent(m_canvas, &event);
}

void CanvasDriver::Press(const Point2 &mm, Qt::MouseButton button)
{
    PressPixel(PixelAt(mm), button);
}

void CanvasDriver::Move(const Point2 &mm) { MovePixel(PixelAt(mm)); }

void CanvasDriver::Release(const Point2 &mm, Qt::MouseButton button)
{
    ReleasePixel(PixelAt(mm), button);
}

void CanvasDriver::DoubleClick(const Point2 &mm, Qt::MouseButton button)
{
    const QPointF pixel = PixelAt(mm);
    QMouseEvent event(QEvent::MouseButtonDblClick, pixel, m_canvas->mapToGlobal(pixel), button,
                      m_buttons | button, s_heldModifiers);
    QCoreApplication::sendEvent(m_canvas, &event);
}

void CanvasDriver::Click(const Point2 &mm, Qt::MouseButton button)
{
    Press(mm, button);
    Release(mm, button);
}

void CanvasDriver::Drag(const Point2 &from, const Point2 &to, Qt::MouseButton button, int steps)
{
    // Pixels are fixed at the press, so a drag that pans still moves the
    // pointer where the user's hand goes.
    const QPointF a = PixelAt(from);
    const QPointF b = PixelAt(to);
    PressPixel(a, button);
    for (int i = 1; i <= steps; ++i)
        MovePixel(a + (b - a) * (double(i) / steps));
    ReleasePixel(b, button);
}

void CanvasDriver::Wheel(const Point2 &mm, int angleDeltaY)
{
    const QPointF pixel = PixelAt(mm);
    QWheelEvent event(pixel, m_canvas->mapToGlobal(pixel), QPoint(), QPoint(0, angleDeltaY),
                      m_buttons, s_heldModifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_canvas, &event);
}

void CanvasDriver::KeyPress(int key, bool autoRepeat, const QString &text)
{
    QKeyEvent event(QEvent::KeyPress, key, s_heldModifiers, text, autoRepeat);
    QCoreApplication::sendEvent(m_canvas, &event);
}

void CanvasDriver::KeyRelease(int key, bool autoRepeat)
{
    QKeyEvent event(QEvent::KeyRelease, key, s_heldModifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_canvas, &event);
}

void CanvasDriver::KeyClick(int key, const QString &text)
{
    KeyPress(key, false, text);
    KeyRelease(key);
}
