#include "AnimToolTipEventFilter.h"

#include "ui/kit/AnimToolTip.h"

#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

AnimToolTipEventFilter::AnimToolTipEventFilter(QWidget *host, QWidget *target,
                                               const QString &animationPath, const QString &text,
                                               int delayMs)
    : QObject(host ? static_cast<QObject *>(host) : target)
    , m_host(host)
    , m_animationPath(animationPath)
    , m_text(text)
    , m_target(target)
    , m_delayMs(delayMs)
{
    if (m_target)
        m_target->installEventFilter(this);
}

AnimToolTipEventFilter::~AnimToolTipEventFilter() { closeTip(); }

bool AnimToolTipEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target)
        return false;
    if (event->type() == QEvent::Enter) {
        if (m_timerId == -1 && m_host)
            m_timerId = startTimer(m_delayMs, Qt::CoarseTimer);
    } else if (event->type() == QEvent::Leave) {
        if (m_timerId != -1) {
            killTimer(m_timerId);
            m_timerId = -1;
        }
        closeTip();
    }
    return false;
}

void AnimToolTipEventFilter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = -1;
    showTip();
}

void AnimToolTipEventFilter::showTip()
{
    if (m_tip) {
        m_tip->show();
        return;
    }
    if (!m_host || !m_target)
        return;
    auto *tip = new AnimToolTip(m_host, m_animationPath, m_text);
    m_tip = tip;

    const QPoint global = m_target->parentWidget()
        ? m_target->parentWidget()->mapToGlobal(m_target->pos())
        : m_target->pos();
    const QPoint corner = m_host->mapFromGlobal(global);
    const int right = corner.x() + m_target->width();
    const QSize size = tip->size();
    const QSize hostSize = m_host->size();
    // Beside the target on the right, else on its left; lifted when it
    // would cross the bottom.
    const int x = right + size.width() <= hostSize.width() ? right : corner.x() - size.width();
    const int y
        = corner.y() + size.height() <= hostSize.height() ? corner.y() : corner.y() - size.height();
    tip->move(x, y);
    tip->show();
}

void AnimToolTipEventFilter::closeTip()
{
    if (m_tip)
        m_tip->close();
    m_tip = nullptr;
}
