#pragma once

#include <QDockWidget>

class QWidget;

// The layers dock: the palette layers the design uses. Today it holds an empty panel.
class LayersPanel : public QDockWidget {
    Q_OBJECT

public:
    explicit LayersPanel(QWidget *parent = nullptr);
};
