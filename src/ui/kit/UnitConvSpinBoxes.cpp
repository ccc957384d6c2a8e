// The spin-box helpers of UnitConv: the one part of the unit systems that
// needs widgets.

#include "core/UnitConv.h"

#include "core/Check.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

void UnitConv::configure(QDoubleSpinBox *box, float value, float min, float max, float step,
                         int decimals)
{
    CORE_CHECK(box, return);
    const QSignalBlocker blocker(box);
    // Decimals first: QDoubleSpinBox rounds the range to the decimals it has
    // at the time, which would lose a small inch maximum such as 0.0394.
    box->setDecimals(std::max(0, decimals));
    box->setRange(min, max);
    box->setSingleStep(step);
    float clamped = value;
    if (value > max)
        clamped = max;
    else if (value < min)
        clamped = min;
    box->setValue(clamped);
}

void UnitConv::configureScaled(QDoubleSpinBox *box, float min, float max, float step, int decimals,
                               float factor) const
{
    CORE_CHECK(box, return);
    // Precision wanted in mm, expressed in display units: 2 decimals of a mm
    // need 4 decimals of an inch.
    const float displayDecimals = std::ceil(std::log10(std::pow(10.0f, float(decimals)) / factor));
    configure(box, float(box->value()), min * factor, max * factor, step * factor,
              int(displayDecimals));
}

void UnitConv::ConfigureDist(QDoubleSpinBox *box, float min, float max, float step,
                             int decimals) const
{
    configureScaled(box, min, max, step, decimals, distFactor);
}

void UnitConv::ConfigureVel(QDoubleSpinBox *box, float min, float max, float step,
                            int decimals) const
{
    configureScaled(box, min, max, step, decimals, speedFactor);
}

void UnitConv::Configure(QDoubleSpinBox *box, float min, float max, float step, int decimals) const
{
    CORE_CHECK(box, return);
    configure(box, float(box->value()), min, max, step, decimals);
}
