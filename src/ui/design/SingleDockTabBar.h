#pragma once

#include <QTabBar>

// The one-tab bar of a lone docked panel's title. It lets every mouse
// press, release, double-click and move through to the dock's title area,
// so the panel is dragged by its tab.
class SingleDockTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit SingleDockTabBar(QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
