#pragma once

#include <QDockWidget>
#include <QSize>

class QWidget;

// The operations dock of the main window. Today it holds an empty panel;
// the main window's form names it "dwTop" and docks it at the right.
class OperationsView : public QDockWidget {
    Q_OBJECT

public:
    explicit OperationsView(QWidget *mainWindow);

    // Lays the dock out again for the dock icon size in pixels.
    void RefreshSizing(QSize iconSize);
    QSize iconSize() const { return m_iconSize; }

private:
    QSize m_iconSize;
};
