#include "VariableTextWidget.h"

#include <QWidget>

VariableTextWidget::VariableTextWidget(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("VariableTextWidget"));
    setWindowTitle(tr("Variable Text"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
