#include "GraphicsViewZoom.h"

#include "core/Core_Keys.h"

#include <QGraphicsView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// Moves of this many pixels or less keep the zoom centre, so jitter does not shift it.
constexpr double ZoomCentreJitterPixels = 5.0;

// Halves away from zero, as std::round does.
QPoint zoomRoundedPixel(const QPointF &point)
{
    return QPoint(int(std::round(point.x())), int(std::round(point.y())));
}

} // namespace

GraphicsViewZoom::GraphicsViewZoom(QGraphicsView *view, Qt::KeyboardModifiers modifiers,
                                   double zoomFactorBase)
    : QObject(view)
    , m_view(view)
    , m_modifiers(modifiers)
    , m_zoomFactorBase(zoomFactorBase)
{
    if (view)
        view->viewport()->installEventFilter(this);
}

QGraphicsView *GraphicsViewZoom::liveView() const
{
    // qobject_cast asks the object for its class: during the view's base
    // destructors it answers with the base, never with QGraphicsView.
    return qobject_cast<QGraphicsView *>(m_view.data());
}

void GraphicsViewZoom::zoomBy(double factor)
{
    QGraphicsView *view = liveView();
    if (!view)
        return;
    view->scale(factor, factor);
    view->centerOn(m_targetScenePos);
    const QPointF viewportCentre(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
    const QPointF offset = viewportCentre - m_targetViewportPos;
    const QPointF centreInView = QPointF(view->mapFromScene(m_targetScenePos)) + offset;
    view->centerOn(view->mapToScene(zoomRoundedPixel(centreInView)));
    emit zoomed();
}

bool GraphicsViewZoom::eventFilter(QObject *watched, QEvent *event)
{
    QGraphicsView *view = liveView();
    if (!view) {
        // The view is going: stop filtering its viewport for good.
        if (watched)
            watched->removeEventFilter(this);
        m_view.clear();
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        const QPoint pixel = zoomRoundedPixel(move->position());
        const QPointF delta = QPointF(pixel) - m_targetViewportPos;
        if (std::abs(delta.x()) > ZoomCentreJitterPixels
            || std::abs(delta.y()) > ZoomCentreJitterPixels) {
            m_targetViewportPos = QPointF(pixel);
            m_targetScenePos = view->mapToScene(pixel);
        }
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (Core_Keys::KeyboardModifiers() != m_modifiers)
            return false;
        zoomBy(std::pow(m_zoomFactorBase, double(wheel->angleDelta().y())));
        return true;
    }
    return false;
}
