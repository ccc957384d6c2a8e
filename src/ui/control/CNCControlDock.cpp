#include "CNCControlDock.h"

#include "CNCControlWidget.h"

CNCControlDock::CNCControlDock(QWidget *parent)
    : QDockWidget(parent)
{
    auto *panel = new CNCControlWidget(this);
    setObjectName(QStringLiteral("Move"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    setWindowTitle(tr("Move"));
    setWidget(panel);
}

CNCControlWidget *CNCControlDock::widget() const
{
    return qobject_cast<CNCControlWidget *>(QDockWidget::widget());
}

QSize CNCControlDock::sizeHint() const
{
    const CNCControlWidget *panel = widget();
    return panel ? panel->minimumSizeHint() : QSize(200, 150);
}

void CNCControlDock::Retranslate()
{
    setWindowTitle(tr("Move"));
    if (CNCControlWidget *panel = widget())
        panel->Retranslate();
}
