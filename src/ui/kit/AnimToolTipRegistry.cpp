#include "AnimToolTipRegistry.h"

#include "ui/kit/AnimToolTipEventFilter.h"

#include <QWidget>

AnimToolTipRegistry::AnimToolTipRegistry(QWidget *host, int delayMs)
    : QObject(host)
    , m_delayMs(delayMs)
{
}

AnimToolTipEventFilter *&
AnimToolTipRegistry::registerTip(QWidget *widget, const QString &animationPath, const QString &text)
{
    AnimToolTipEventFilter *&slot = m_filters[widget];
    slot = new AnimToolTipEventFilter(qobject_cast<QWidget *>(parent()), widget, animationPath,
                                      text, m_delayMs);
    return slot;
}
