#pragma once

#include <QDockWidget>

class QWidget;

// The pages dock: a thumbnail per page of the project. Today it holds an empty panel.
class PagesPanel : public QDockWidget {
    Q_OBJECT

public:
    explicit PagesPanel(QWidget *parent = nullptr);
};
