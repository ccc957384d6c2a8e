#include "EasyFloatWidget.h"

#include "core/Globs.h"
#include "core/UnitConv.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

EasyFloatWidget::EasyFloatWidget(const QString &label, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_spin(new QDoubleSpinBox(this))
    , m_presets(new QToolButton(this))
{
    m_presets->setPopupMode(QToolButton::InstantPopup);
    m_presets->setArrowType(Qt::DownArrow);
    m_presets->setMenu(new QMenu(m_presets));
    m_spin->setKeyboardTracking(false);
    auto *layout = new QBoxLayout(
        orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(m_spin, 1);
    row->addWidget(m_presets);
    layout->addLayout(row, 1);
    connect(m_spin, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { emit valueChanged(float(value)); });
}

float EasyFloatWidget::value() const { return float(m_spin->value()); }

void EasyFloatWidget::setValue(float value)
{
    const QSignalBlocker block(m_spin);
    m_spin->setValue(value);
}

void EasyFloatWidget::retranslate(const QString &label) { m_label->setText(label); }

void EasyFloatWidget::setShowUnitSuffix(bool show)
{
    m_showSuffix = show;
    m_spin->setSuffix(show && !m_suffix.isEmpty() ? QLatin1Char(' ') + m_suffix : QString());
}

void EasyFloatWidget::applyConfiguration(const QList<float> &presets, float min, float max,
                                         float step, int decimals, const QString &suffix)
{
    m_presetValues = presets;
    m_suffix = suffix;
    {
        const QSignalBlocker block(m_spin);
        m_spin->setDecimals(decimals);
        m_spin->setRange(min, max);
        m_spin->setSingleStep(step);
    }
    setShowUnitSuffix(m_showSuffix);
    QMenu *menu = m_presets->menu();
    menu->clear();
    for (float preset : presets) {
        // A preset is a user's choice: it sets the value as typing would.
        menu->addAction(QString::number(double(preset)), this,
                        [this, preset] { m_spin->setValue(preset); });
    }
}

namespace {

int speedListIndex(UNITS units)
{
    switch (units) {
    case UNITS_MM_MIN:
    case UNITS_IN_MM_MIN:
        return 1;
    case UNITS_IN_SEC:
        return 2;
    case UNITS_IN_MIN:
        return 3;
    default:
        return 0; // mm/s, also for the inch display with mm/s speeds
    }
}

} // namespace

EasySpeedWidget::EasySpeedWidget(const QString &label, const QList<float> &mmPerSec,
                                 const QList<float> &mmPerMin, const QList<float> &inPerSec,
                                 const QList<float> &inPerMin, Qt::Orientation orientation,
                                 QWidget *parent)
    : EasyFloatWidget(label, orientation, parent)
    , m_lists { mmPerSec, mmPerMin, inPerSec, inPerMin }
{
    configureUnits();
}

void EasySpeedWidget::configureUnits()
{
    const UnitConv *units = Globs::ContUnits();
    applyConfiguration(m_lists[speedListIndex(units->type)], 0, 99999, 1, 1, units->speedShort);
}

EasyDistanceWidget::EasyDistanceWidget(const QString &label, const QList<float> &metric,
                                       const QList<float> &inch, Qt::Orientation orientation,
                                       QWidget *parent)
    : EasyFloatWidget(label, orientation, parent)
    , m_metric(metric)
    , m_inch(inch)
{
    configureUnits();
}

void EasyDistanceWidget::configureUnits()
{
    const UnitConv *units = Globs::ContUnits();
    if (units->type == UNITS_MM_SEC || units->type == UNITS_MM_MIN)
        applyConfiguration(m_metric, 0.1f, 10000, 1, 1, units->distAbbrev);
    else
        applyConfiguration(m_inch, 0.001f, 1000, 0.25f, 3, units->distAbbrev);
}
