#include "LayersPanel.h"

#include <QWidget>

LayersPanel::LayersPanel(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("LayersPanel"));
    setWindowTitle(tr("Layers"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
