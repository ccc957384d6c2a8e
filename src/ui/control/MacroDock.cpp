#include "MacroDock.h"

#include <QWidget>

MacroDock::MacroDock(QWidget *parent)
    : QDockWidget(parent)
{
    // The main window saves and restores the dock layout by object name.
    setObjectName(QStringLiteral("MacroDock"));
    setWindowTitle(tr("Macros"));
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    setWidget(contents);
}
