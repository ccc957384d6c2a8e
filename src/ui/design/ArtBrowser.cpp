#include "ArtBrowser.h"

#include <QWidget>

ArtBrowser::ArtBrowser(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("ArtBrowser"));
    setWindowTitle(tr("Art Library"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
