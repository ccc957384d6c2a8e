#include "RefitShapesWidget.h"

RefitShapesWidget::RefitShapesWidget(QWidget *parent)
    : QWidget(parent)
    , m_throttle(this)
{
    setObjectName(QStringLiteral("RefitShapesWidget"));
    m_throttle.setObjectName(QStringLiteral("RefitThrottle"));
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(ThrottleMs);
    connect(&m_throttle, &QTimer::timeout, this, &RefitShapesWidget::onThrottleTimeout);
}

void RefitShapesWidget::onSettingChanged()
{
    if (m_throttle.isActive()) {
        m_pending = true;
        return;
    }
    emit optionsChanged();
    m_throttle.start();
}

void RefitShapesWidget::onThrottleTimeout()
{
    if (!m_pending)
        return;
    m_pending = false;
    emit optionsChanged();
    // Changes arriving meanwhile wait for the next period again.
    m_throttle.start();
}
