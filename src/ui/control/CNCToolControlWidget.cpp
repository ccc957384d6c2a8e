#include "CNCToolControlWidget.h"

#include "ControlUnitsChoice.h"

#include "core/Globs.h"
#include "core/ToolModel.h"
#include "machine/control/Core_MachineControl.h"
#include "machine/device/UserDeviceDef.h"
#include "settings/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpinBox>

namespace {

bool isMetricUnits(UNITS code) { return code == UNITS_MM_SEC || code == UNITS_MM_MIN; }

} // namespace

CNCToolControlWidget::CNCToolControlWidget(QWidget *parent)
    : QWidget(parent)
    , m_probing(new QPushButton(QIcon(QStringLiteral(":res/icons/focus.png")), QString(), this))
    , m_coolant(new QPushButton(this))
    , m_vacuum(new QPushButton(this))
    , m_spindle(new QPushButton(this))
    , m_spindleSpeed(new QSpinBox(this))
    , m_units(new QComboBox(this))
    , m_link(new QCheckBox(this))
{
    for (QPushButton *button : { m_coolant, m_vacuum, m_spindle })
        button->setCheckable(true);
    m_spindleSpeed->setRange(0, MaxSpindleSpeed);
    m_units->setFocusPolicy(Qt::NoFocus);
    m_link->setFocusPolicy(Qt::NoFocus);
    m_units->setToolTip(
        tr("<html><head/><body><p>Units to display for control of device.<br/>Does not actually "
           "affect units used when sending to device.<br/>You can still change device units "
           "separately in the Device Settings.</p></body></html>"));
    m_link->setText(tr("Link"));
    m_link->setToolTip(tr("Keep control units and design units in sync"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_probing, 0, 0);
    grid->addWidget(m_coolant, 0, 1);
    grid->addWidget(m_vacuum, 0, 2);
    grid->addWidget(m_spindle, 1, 0);
    grid->addWidget(m_spindleSpeed, 1, 1);
    grid->addWidget(m_units, 2, 0);
    grid->addWidget(m_link, 2, 1, 1, 2);
    m_units->installEventFilter(this);
    retranslate();
}

void CNCToolControlWidget::retranslate()
{
    m_spindle->setText(tr("Spindle"));
    m_coolant->setText(tr("Coolant"));
    m_vacuum->setText(tr("Vacuum"));
    m_probing->setText(tr("Probing"));
    m_spindleSpeed->setSuffix(tr(" RPM"));
    SetupControlUnits();
}

void CNCToolControlWidget::setupControl()
{
    SetupControlUnits();
    connect(m_spindleSpeed, &QSpinBox::valueChanged, this,
            &CNCToolControlWidget::_onSbSpindleSpeedValueChanged);
    connect(m_spindle, &QPushButton::clicked, this, &CNCToolControlWidget::_onPbSpindleClicked);
    connect(m_probing, &QPushButton::clicked, this, &CNCToolControlWidget::_onPbProbingClicked);
    if (Core_MachineControl *control = Globs::MachineControl()) {
        connect(m_coolant, &QPushButton::clicked, control, &Core_MachineControl::Coolant_clicked);
        connect(m_vacuum, &QPushButton::clicked, control, &Core_MachineControl::Vacuum_clicked);
    }
    connect(m_units, &QComboBox::currentIndexChanged, this,
            &CNCToolControlWidget::_onCmbControlUnitsChanged);
    connect(m_link, &QCheckBox::clicked, this, &CNCToolControlWidget::_onChkLinkUnitsClicked);
}

void CNCToolControlWidget::SetupControlUnits()
{
    m_updating = true;
    m_link->setChecked(ControlUnitsChoice::Linked(Globs::UserDevice()));
    ControlUnitsChoice::Fill(m_units);
    m_updating = false;
}

void CNCToolControlWidget::setCurrentDevice(UserDeviceDef *device)
{
    m_probing->setVisible(device != nullptr);
    if (device)
        m_probing->setEnabled(true);
}

void CNCToolControlWidget::updateFrom(const ToolSettings &settings, void *sender)
{
    if (sender != this)
        m_spindleSpeed->setValue(int(settings.getToolPower()));
}

void CNCToolControlWidget::refreshSizing(QSize iconSize) { m_probing->setIconSize(iconSize); }

bool CNCToolControlWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_units && event->type() == QEvent::Wheel)
        return true; // scrolling over the panel never changes the units
    return QWidget::eventFilter(watched, event);
}

void CNCToolControlWidget::_onSbSpindleSpeedValueChanged(int value)
{
    if (value >= 0)
        Globs::Tool()->settings()->setToolPower(float(value), this);
}

void CNCToolControlWidget::_onPbSpindleClicked()
{
    if (Core_MachineControl *control = Globs::MachineControl())
        control->ToolEnable_clicked();
    // The request shows, also when the machine refused it.
    m_spindle->setChecked(Globs::Tool()->settings()->getToolEnabled());
}

void CNCToolControlWidget::_onPbProbingClicked()
{
    if (Core_MachineControl *control = Globs::MachineControl())
        control->LaunchCNCProbeWizard(this);
}

void CNCToolControlWidget::_onCmbControlUnitsChanged(int index)
{
    if (m_updating || index < 0)
        return;
    ControlUnitsChoice::Apply(UNITS(m_units->itemData(index).toInt()));
}

void CNCToolControlWidget::_onChkLinkUnitsClicked(bool on)
{
    UserDeviceDef *device = Globs::UserDevice();
    if (m_updating || !device)
        return;
    device->Set(QLatin1StringView("LinkDesignAndControlUnits"), on);
    const UNITS control = Globs::ContUnits()->type;
    if (!on || isMetricUnits(Globs::DesignUnits()->type) == isMetricUnits(control))
        return;
    Globs::DesignUnits()->SetUnits(control);
    if (Preferences *prefs = Globs::Prefs())
        prefs->design_units(control);
    ControlUnitsChoice::Notify();
}
