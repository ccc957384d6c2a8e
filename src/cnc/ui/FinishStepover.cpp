#include "cnc/ui/FinishStepover.h"

#include "cnc/ui/CNCOperationWidget.h"
#include "cnc/ui/FieldWarning.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "ui/kit/SmartDoubleSpinBox.h"
#include "ui/widgets/QNumEntry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>

#include <algorithm>

void FinishStepover::create(CNCOperationWidget *owner, int kind)
{
    page = owner;
    distance = new QNumEntry(page);
    distance->setObjectName(QStringLiteral("neFinishStepover"));
    percent = new SmartDoubleSpinBox(page);
    percent->setObjectName(QStringLiteral("sbFinishStepoverPercent"));
    warning = new FieldWarning(page);
    page->addFieldPair(CNCOperationWidget::tr("Finish Stepover"), distance, percent,
                       page->gridDepthsAndEntry, CutMaskOf(kind), QString(), warning);
}

void FinishStepover::configure()
{
    CNCWidgetHelper::ConfigureAsDist(distance, 0.0f, 100.0f, 0.0f, 4.0f, 2);
    Globs::ContUnits()->Configure(percent, 0.1f, 100.0f, 5.0f, 2);
    percent->setSuffix(QStringLiteral(" %"));
}

double FinishStepover::cap() const
{
    const double diameter = double(page->tool().diameterMm);
    return CNCOperationWidget::getEnum(page->cbClearingPattern) == 0 ? diameter / 2 : diameter;
}

void FinishStepover::percentChanged(double value)
{
    double d = double(page->tool().diameterMm) * value / 100.0;
    d = std::max(std::min(d, cap()), 0.01);
    {
        const QSignalBlocker blocker(distance);
        CNCWidgetHelper::SetDist(distance, float(d));
    }
    refreshWarning();
}

void FinishStepover::distanceChanged()
{
    double d = double(CNCWidgetHelper::GetDist(distance));
    if (d > cap()) {
        d = cap();
        const QSignalBlocker blocker(distance);
        CNCWidgetHelper::SetDist(distance, float(d));
    }
    const double diameter = double(page->tool().diameterMm);
    double pct = diameter > 0.0 ? d / diameter * 100.0 : 100.0;
    pct = std::max(std::min(pct, 100.0), 0.1);
    {
        const QSignalBlocker blocker(percent);
        percent->setValue(pct);
    }
    refreshWarning();
}

void FinishStepover::refreshWarning()
{
    warning->setWarningType(false);
    warning->setMessage(QString());
    warning->setWarningVisible(percent->value() <= 0.100001
                               || CNCWidgetHelper::GetDist(distance) <= 0.0f);
}
