#include "JobControlWidget.h"

#include <QWidget>

JobControlWidget::JobControlWidget(QWidget *mainWindow)
    : QDockWidget(mainWindow)
{
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("jobControlContents"));
    setWidget(contents);
}

void JobControlWidget::RefreshSizing(QSize iconSize)
{
    m_iconSize = iconSize;
    updateGeometry();
}
