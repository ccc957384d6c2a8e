#pragma once

// Wheel zoom about the mouse cursor for a QGraphicsView: installed as an
// event filter on the view's viewport, it keeps the scene point under the
// cursor in place while the view scales.

#include <QObject>
#include <QPointF>
#include <QPointer>

class QGraphicsView;

class GraphicsViewZoom : public QObject {
    Q_OBJECT

public:
    // Installs itself on the view's viewport. A wheel event zooms only while
    // exactly `modifiers` are held; one event scales by zoomFactorBase to the
    // power of its vertical angle delta (120 per notch of a common wheel).
    explicit GraphicsViewZoom(QGraphicsView *view,
                              Qt::KeyboardModifiers modifiers = Qt::ControlModifier,
                              double zoomFactorBase = 1.0015);

    void setModifiers(Qt::KeyboardModifiers modifiers) { m_modifiers = modifiers; }
    void setZoomFactorBase(double base) { m_zoomFactorBase = base; }

    // Scales by `factor` and scrolls so the target scene point stays under
    // the target viewport pixel.
    void zoomBy(double factor);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void zoomed();

private:
    // The view, or null once it is being destroyed: its base destructors
    // still send events to the viewport, and the object is no view by then.
    QGraphicsView *liveView() const;

    QPointF m_targetScenePos;
    QPointF m_targetViewportPos;
    // Held as a plain object: a typed pointer would cast a half-destroyed view.
    QPointer<QObject> m_view;
    Qt::KeyboardModifiers m_modifiers;
    double m_zoomFactorBase;
};
