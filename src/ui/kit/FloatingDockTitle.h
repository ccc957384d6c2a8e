#pragma once

#include <QWidget>

class QDockWidget;
class QLabel;

// The themed title bar of a floating dock: its title, which drags the
// window, and buttons to dock it again and to close it, as the dock's
// features allow.
class FloatingDockTitle : public QWidget {
    Q_OBJECT

public:
    explicit FloatingDockTitle(QDockWidget *dock);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QDockWidget *m_dock = nullptr;
    QLabel *m_title = nullptr;
};
