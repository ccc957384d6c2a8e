#include "StaticSimulationWidget.h"

StaticSimulationWidget::StaticSimulationWidget(QWidget *parent)
    : QWidget(parent)
{
}
