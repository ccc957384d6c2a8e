#include "ConsoleWidget.h"

#include <QWidget>

ConsoleWidget::ConsoleWidget(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("ConsoleWidget"));
    setWindowTitle(tr("Console"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
