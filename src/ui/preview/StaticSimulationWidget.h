#pragma once

#include <QWidget>

// The 2D toolpath view of the control-mode panel. Today it shows an empty
// view; the main window's form names it "simulationPreview".
class StaticSimulationWidget : public QWidget {
    Q_OBJECT

public:
    explicit StaticSimulationWidget(QWidget *parent);
};
