#include "JobControlWidget.h"

#include <QWidget>

JobControlWidget::JobControlWidget(QWidget *mainWindow)
    : QDockWidget(mainWindow)
{
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("jobControlContents"));
    setWidget(contents);
}
