#pragma once

#include <QDockWidget>

class QWidget;

// The macros dock: the user's command buttons for the current device. Today it holds an empty
// panel.
class MacroDock : public QDockWidget {
    Q_OBJECT

public:
    explicit MacroDock(QWidget *parent = nullptr);
};
