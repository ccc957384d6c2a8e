#pragma once

// Drives the real design view as a user would: mouse, wheel and key events at
// page millimetres, mapped to pixels through the view's own FromPage, and
// the keyboard modifiers the canvas and its tools read through Core_Keys.

#include "core/Point2.h"

#include <Qt>

class EditWindow;

class CanvasDriver {
public:
    explicit CanvasDriver(EditWindow *canvas);
    ~CanvasDriver();

    CanvasDriver(const CanvasDriver &) = delete;
    CanvasDriver &operator=(const CanvasDriver &) = delete;

    EditWindow *canvas() const { return m_canvas; }
    // The widget pixel of a page point under the current view.
    QPointF PixelAt(const Point2 &mm) const;

    // Modifiers held from now on (for the events and for Core_Keys).
    void Hold(Qt::KeyboardModifiers modifiers);

    void Press(const Point2 &mm, Qt::MouseButton button = Qt::LeftButton);
    void Move(const Point2 &mm);
    void Release(const Point2 &mm, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(const Point2 &mm, Qt::MouseButton button = Qt::LeftButton);
    void Click(const Point2 &mm, Qt::MouseButton button = Qt::LeftButton);
    // Press, moves in even steps, release.
    void Drag(const Point2 &from, const Point2 &to, Qt::MouseButton button = Qt::LeftButton,
              int steps = 4);
    // The same in pixels, for panning checks.
    void PressPixel(const QPointF &pixel, Qt::MouseButton button);
    void MovePixel(const QPointF &pixel);
    void ReleasePixel(const QPointF &pixel, Qt::MouseButton button);

    void Wheel(const Point2 &mm, int angleDeltaY);
    void KeyPress(int key, bool autoRepeat = false, const QString &text = QString());
    void KeyRelease(int key, bool autoRepeat = false);
    void KeyClick(int key, const QString &text = QString());

private:
    EditWindow *m_canvas;
    Qt::MouseButtons m_buttons;
    QPointF m_lastPixel;
};
