#pragma once

#include <QWidget>

class QDockWidget;
class QTabBar;

// The title bar of a docked panel that stands alone: one tab with the
// panel's title, so it looks like the tabs of tabified panels. The tab's
// data is the dock's address, as the main window's own dock tabs carry it.
// The dock tab titles update its text, icon, buttons and style sheet.
class SingleDockTitle : public QWidget {
    Q_OBJECT

public:
    explicit SingleDockTitle(QDockWidget *dock);

    QTabBar *tabBar() const { return m_tabBar; }

private:
    QTabBar *m_tabBar = nullptr;
};
