#include "OperationsView.h"

#include <QWidget>

OperationsView::OperationsView(QWidget *mainWindow)
    : QDockWidget(mainWindow)
{
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("operationsContents"));
    setWidget(contents);
}

void OperationsView::RefreshSizing(QSize iconSize)
{
    m_iconSize = iconSize;
    updateGeometry();
}
