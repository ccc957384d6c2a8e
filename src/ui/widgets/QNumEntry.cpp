#include "QNumEntry.h"

#include <QSignalBlocker>

QNumEntry::QNumEntry(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    connect(this, &QDoubleSpinBox::textChanged, this, &QNumEntry::textChanged);
}

double QNumEntry::factor(Unit from, Unit to)
{
    const bool length
        = (from == Millimetres || from == Inches) && (to == Millimetres || to == Inches);
    if (!length || from == to)
        return 1.0;
    return from == Millimetres ? 1.0 / 25.4 : 25.4;
}

void QNumEntry::setMinMax(float minimum, float maximum, float step, int decimals, Unit unit)
{
    m_unit = unit;
    setDecimals(decimals);
    setRange(minimum, maximum);
    setSingleStep(step);
}

void QNumEntry::setValue(float value, Unit unit)
{
    QDoubleSpinBox::setValue(value * factor(unit, m_unit));
}

void QNumEntry::setUnits(Unit unit, const QString *suffix)
{
    if (unit != m_unit) {
        const double f = factor(m_unit, unit);
        const double shown = QDoubleSpinBox::value() * f;
        {
            const QSignalBlocker blocker(this);
            setRange(minimum() * f, maximum() * f);
            setSingleStep(singleStep() * f);
        }
        m_unit = unit;
        QDoubleSpinBox::setValue(shown);
    }
    if (suffix)
        setSuffix(*suffix);
}

float QNumEntry::value(Unit unit, bool) const
{
    return float(QDoubleSpinBox::value() * factor(m_unit, unit));
}
