#pragma once

#include <QDockWidget>

class QWidget;

// The operations dock of the main window. Today it holds an empty panel;
// the main window's form names it "dwTop" and docks it at the right.
class OperationsView : public QDockWidget {
    Q_OBJECT

public:
    explicit OperationsView(QWidget *mainWindow);
};
