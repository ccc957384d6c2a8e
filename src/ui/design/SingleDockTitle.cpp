#include "SingleDockTitle.h"

#include "ui/design/SingleDockTabBar.h"

#include <QDockWidget>
#include <QHBoxLayout>

SingleDockTitle::SingleDockTitle(QDockWidget *dock)
    : QWidget(dock)
{
    setObjectName(QStringLiteral("SingleDockTitle"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new SingleDockTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("SingleDockTab"));
    m_tabBar->addTab(dock ? dock->windowTitle() : QString());
    m_tabBar->setTabData(0, QVariant::fromValue(quint64(reinterpret_cast<quintptr>(dock))));
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setElideMode(Qt::ElideRight);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tabBar);
    layout->addStretch();
}
