#include "HoverPushButton.h"

#include <QEnterEvent>
#include <QTimerEvent>

namespace {

constexpr int HoverTriggerMs = 200;

} // namespace

HoverPushButton::HoverPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

HoverPushButton::~HoverPushButton()
{
    if (m_hoverTimer)
        killTimer(m_hoverTimer);
}

void HoverPushButton::enterEvent(QEnterEvent *event)
{
    // A second Enter without a Leave restarts the wait rather than leaking a timer.
    if (m_hoverTimer)
        killTimer(m_hoverTimer);
    m_hoverTimer = startTimer(HoverTriggerMs, Qt::CoarseTimer);
    QPushButton::enterEvent(event);
    emit HoverEnter();
}

void HoverPushButton::leaveEvent(QEvent *event)
{
    if (m_hoverTimer) {
        killTimer(m_hoverTimer);
        m_hoverTimer = 0;
    }
    QPushButton::leaveEvent(event);
    emit HoverLeave();
}

void HoverPushButton::timerEvent(QTimerEvent *event)
{
    if (m_hoverTimer == 0 || event->timerId() != m_hoverTimer) {
        QPushButton::timerEvent(event);
        return;
    }
    killTimer(m_hoverTimer);
    m_hoverTimer = 0;
    emit HoverTrigger();
}
