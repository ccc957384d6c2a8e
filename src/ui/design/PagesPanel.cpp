#include "PagesPanel.h"

#include <QWidget>

PagesPanel::PagesPanel(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("PagesPanel"));
    setWindowTitle(tr("Pages"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
