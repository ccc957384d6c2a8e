#include "OperationsLibrary.h"

#include <QWidget>

OperationsLibrary::OperationsLibrary(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("OperationsLibrary"));
    setWindowTitle(tr("Operations Library"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
