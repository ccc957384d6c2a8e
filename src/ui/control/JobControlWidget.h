#pragma once

#include <QDockWidget>
#include <QSize>

class QWidget;

// The job control dock of the main window. Today it holds an empty panel;
// the main window's form names it "dwBottom" and docks it below the
// operations dock.
class JobControlWidget : public QDockWidget {
    Q_OBJECT

public:
    explicit JobControlWidget(QWidget *mainWindow);

    // Lays the dock out again for the dock icon size in pixels.
    void RefreshSizing(QSize iconSize);
    QSize iconSize() const { return m_iconSize; }

private:
    QSize m_iconSize;
};
