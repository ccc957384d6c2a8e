#pragma once

#include <QDockWidget>

class QWidget;

// The machine console dock: the controller's replies and the commands typed to it. Today it holds
// an empty panel.
class ConsoleWidget : public QDockWidget {
    Q_OBJECT

public:
    explicit ConsoleWidget(QWidget *parent = nullptr);
};
