#pragma once

#include "ui/preview/SimulationWidget.h"

// The control-mode panel's toolpath view ("simulationPreview"): the
// simulation view under the name the main window's form knows it by.
class StaticSimulationWidget : public SimulationWidget {
    Q_OBJECT

public:
    using SimulationWidget::SimulationWidget;
};
