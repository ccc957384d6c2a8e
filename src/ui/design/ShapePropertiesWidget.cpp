#include "ShapePropertiesWidget.h"

#include <QWidget>

ShapePropertiesWidget::ShapePropertiesWidget(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("ShapePropertiesWidget"));
    setWindowTitle(tr("Shape Properties"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
