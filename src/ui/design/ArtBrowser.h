#pragma once

#include <QDockWidget>

class QWidget;

// The art library dock: drawings kept in art libraries for reuse. Today it holds an empty panel.
class ArtBrowser : public QDockWidget {
    Q_OBJECT

public:
    explicit ArtBrowser(QWidget *parent = nullptr);
};
