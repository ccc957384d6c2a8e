#include "CNCControlWidget.h"

#include "CNCJogWidget.h"
#include "CNCPositionWidget.h"
#include "CNCZeroWidget.h"
#include "ControlUnitsChoice.h"
#include "PositionDisplayWidget.h"
#include "SpeedOverrideWidget.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/UnitConv.h"
#include "machine/control/Core_MachineControl.h"
#include "machine/protocol/Protocol.h"
#include "ui/kit/Core_Style.h"
#include "ui/widgets/EasyFloatWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

QPushButton *dockIconButton(const char *icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    return button;
}

float dockSpeedFactor() { return Globs::ContUnits()->speedFactor; }

} // namespace

CNCControlWidget::CNCControlWidget(QWidget *parent)
    : ControlWidgetBase(parent)
    , m_tabs(new QTabWidget)
    , m_overridePage(new QWidget(this))
    , m_feedOverride(new SpeedOverrideWidget(Qt::Vertical, tr("Feed:"), m_overridePage))
    , m_spindleOverride(new SpeedOverrideWidget(Qt::Vertical, tr("Spindle:"), m_overridePage))
    , m_machineDisplay(new PositionDisplayWidget(tr("Machine (mm):"), this))
    , m_workpieceDisplay(new PositionDisplayWidget(tr("Workpiece (mm):"), this))
    , m_xySpeed(new EasySpeedWidget(tr("Speed: XY"), { 4, 16, 25, 42 }, { 250, 800, 1500, 2500 },
                                    { 0.2f, 0.5f, 1, 16 }, { 10, 30, 60, 100 }, Qt::Horizontal,
                                    this))
    , m_zSpeed(new EasySpeedWidget(QStringLiteral("Z"), { 1, 4, 16, 25 }, { 100, 250, 800, 1500 },
                                   { 0.1f, 0.2f, 0.5f, 1 }, { 5, 10, 30, 60 }, Qt::Horizontal,
                                   this))
    , m_position(new CNCPositionWidget(this))
    , m_jog(new CNCJogWidget(this))
    , m_zero(new CNCZeroWidget(this))
    , m_units(new QComboBox(this))
    , m_probing(dockIconButton(":res/icons/Probing_256.png", this))
    , m_spindleSpeed(new QSpinBox(m_overridePage))
    , m_spindle(dockIconButton(":res/icons/SpindleOn_256.png", m_overridePage))
    , m_coolant(dockIconButton(":res/icons/CoolantOn_256.png", m_overridePage))
    , m_vacuum(dockIconButton(":res/icons/VacuumOn_256.png", m_overridePage))
    , m_allOff(dockIconButton(":res/icons/AllAuxOff_256.png", m_overridePage))
    , m_overrideColumn(new QVBoxLayout)
{
    m_spindleSpeed->setMaximum(MaxSpindleSpeed);
    const int fontHeight = int(Globs::Style()->fontHeight());
    m_overrideColumn->setContentsMargins(0, fontHeight, 0, 0);
    m_overrideColumn->addWidget(m_spindleSpeed);
    auto *outputs = new QHBoxLayout;
    outputs->addWidget(m_spindle, 1);
    outputs->addWidget(m_coolant, 1);
    outputs->addWidget(m_vacuum, 1);
    m_overrideColumn->addLayout(outputs);
    m_overrideColumn->addWidget(m_allOff);
    m_overrideColumn->addStretch(1);
    auto *overrideRow = new QHBoxLayout(m_overridePage);
    overrideRow->addWidget(m_feedOverride, 1);
    overrideRow->addWidget(m_spindleOverride, 1);
    overrideRow->addLayout(m_overrideColumn, 1);

    m_jogTab = m_tabs->addTab(m_jog, QIcon(QStringLiteral(":res/icons/move-128.png")), tr("Jog"));
    m_goToTab = m_tabs->addTab(m_position, QIcon(QStringLiteral(":res/icons/pin-5-128.png")),
                               tr("Go To"));
    m_overrideTab = m_tabs->addTab(m_overridePage, tr("Override"));

    m_units->setFocusPolicy(Qt::NoFocus);
    m_units->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_machineDisplay);
    layout->addWidget(m_workpieceDisplay);
    auto *zeroRow = new QHBoxLayout;
    zeroRow->addWidget(m_probing);
    zeroRow->addWidget(m_zero);
    layout->addLayout(zeroRow);
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(m_xySpeed);
    speedRow->addWidget(m_zSpeed);
    speedRow->addWidget(m_units);
    layout->addLayout(speedRow);
    layout->addWidget(m_tabs);
    layout->addStretch(1);
    m_xySpeed->setShowUnitSuffix(false);
    m_zSpeed->setShowUnitSuffix(false);
    Retranslate();
}

void CNCControlWidget::Retranslate()
{
    const QString abbreviation = Globs::ContUnits()->distAbbrev;
    m_machineDisplay->setTitle(tr("Machine (%1):").arg(abbreviation));
    m_workpieceDisplay->setTitle(tr("Workpiece (%1):").arg(abbreviation));
    m_xySpeed->retranslate(tr("Speed: XY:"));
    m_zSpeed->retranslate(QStringLiteral("Z:"));
    m_feedOverride->retranslate(tr("Feed:"));
    m_spindleOverride->retranslate(tr("Spindle:"));
    m_tabs->setTabText(m_jogTab, tr("Jog"));
    m_tabs->setTabText(m_goToTab, tr("Go To"));
    m_tabs->setTabText(m_overrideTab, tr("Override"));
    m_probing->setText(tr("Probing"));
    m_spindleSpeed->setSuffix(tr(" RPM"));
    m_units->setToolTip(
        tr("<html><head/><body><p>Units to display for control of device.<br/>Does not actually "
           "affect units used when sending to device.<br/>You can still change device units "
           "separately in the Device Settings.</p></body></html>"));
    m_spindle->setToolTip(tr("Toggle spindle on / off."));
    m_coolant->setToolTip(tr("Toggle coolant on / off."));
    m_vacuum->setToolTip(tr("Toggle vacuum on / off."));
    m_allOff->setToolTip(tr("Turn off spindle, coolant and vacuum outputs."));
    m_position->retranslate();
    m_jog->retranslate();
    m_zero->retranslate();
    setupControlUnits();
}

void CNCControlWidget::SetupControl()
{
    connect(m_xySpeed, &EasyFloatWidget::valueChanged, this,
            &CNCControlWidget::_onXYSpeedValueChanged);
    connect(m_zSpeed, &EasyFloatWidget::valueChanged, this,
            &CNCControlWidget::_onZSpeedValueChanged);
    if (Core_MachineControl *control = Globs::MachineControl()) {
        connect(m_feedOverride, &SpeedOverrideWidget::overrideRequested, control,
                &Core_MachineControl::OverrideSpeed_clicked);
        connect(m_spindleOverride, &SpeedOverrideWidget::overrideRequested, control,
                &Core_MachineControl::OverridePower_clicked);
        connect(control, &Core_MachineControl::powerOverridePercentUpdated, m_spindleOverride,
                &SpeedOverrideWidget::setPercent);
        connect(control, &Core_MachineControl::speedOverridePercentUpdated, m_feedOverride,
                &SpeedOverrideWidget::setPercent);
        connect(m_spindle, &QPushButton::clicked, control,
                &Core_MachineControl::OverrideSpindle_clicked);
        connect(m_coolant, &QPushButton::clicked, control,
                &Core_MachineControl::OverrideCoolant_clicked);
        connect(m_vacuum, &QPushButton::clicked, control,
                &Core_MachineControl::OverrideVacuum_clicked);
    }
    connect(m_units, &QComboBox::currentIndexChanged, this,
            &CNCControlWidget::_onCboControlUnitsChanged);
    connect(m_probing, &QPushButton::clicked, this, &CNCControlWidget::_onPbProbingClicked);
    connect(m_spindleSpeed, &QSpinBox::valueChanged, this,
            &CNCControlWidget::_onSbSpindleSpeedValueChanged);
    connect(m_allOff, &QPushButton::clicked, this, &CNCControlWidget::_onPbAuxStopClicked);
    m_jog->setupControl();
    m_position->setupControl();
    m_zero->setupControl();
    setupControlUnits();
    m_timer.start(PositionRefreshMs, this);
}

void CNCControlWidget::UpdateToolSettings(void *sender)
{
    updateFrom(*Globs::Tool()->settings(), sender);
    setupControlUnits();
}

void CNCControlWidget::SetPositionDisplay(const ToolPosition &position)
{
    m_machineDisplay->setValue(position);
}

void CNCControlWidget::updateFrom(const ToolSettings &settings, void *sender)
{
    if (sender != this) {
        const bool fast = settings.getJogFast();
        if (!fast) {
            m_xySpeed->setValue(settings.getXYSpeed() * dockSpeedFactor());
            m_zSpeed->setValue(settings.getZSpeed() * dockSpeedFactor());
        }
        m_xySpeed->setEnabled(!fast);
        m_zSpeed->setEnabled(!fast);
    }
    m_jog->updateFrom(settings, sender);
    m_position->updateFrom(settings, sender);
}

void CNCControlWidget::setCurrentDevice(UserDeviceDef *device)
{
    const bool present = device != nullptr;
    // Enabling a tab enables its page: first the tab, then the page's state.
    m_tabs->setTabEnabled(m_overrideTab, true);
    m_zero->setEnabled(present);
    m_jog->setEnabled(present);
    m_position->setEnabled(present);
    m_overridePage->setEnabled(present);
    m_zero->setCurrentDevice(device);
    m_jog->setCurrentDevice(device);
    m_position->_updateStoredUserCoords();
    m_allOff->show();
    if (ENG.protocol) {
        RefreshOverrideDisplay();
    } else if (m_tabs->currentIndex() == m_overrideTab) {
        m_tabs->setCurrentIndex(m_jogTab);
    }
}

void CNCControlWidget::ConfigureUnits()
{
    m_xySpeed->configureUnits();
    m_zSpeed->configureUnits();
    m_jog->configureUnits();
    m_position->configureUnits();
    setupControlUnits();
    m_machineDisplay->configureUnits();
    m_workpieceDisplay->configureUnits();
    const QString abbreviation = Globs::ContUnits()->distAbbrev;
    m_machineDisplay->setTitle(tr("Machine (%1):").arg(abbreviation));
    m_workpieceDisplay->setTitle(tr("Workpiece (%1):").arg(abbreviation));
}

void CNCControlWidget::setupControlUnits()
{
    m_updating = true;
    ControlUnitsChoice::Fill(m_units);
    m_updating = false;
}

void CNCControlWidget::setIsJobRunning(bool running)
{
    if (running == m_jobRunning)
        return;
    m_jobRunning = running;
    Protocol *protocol = ENG.protocol;
    if (!protocol)
        return;
    if (protocol->SupportsOverrides())
        m_tabs->setCurrentIndex(running ? m_overrideTab : m_jogTab);
    if (protocol->IsGRBL())
        m_allOff->setVisible(!running);
}

void CNCControlWidget::RefreshOverrideDisplay()
{
    if (Core_MachineControl *control = Globs::MachineControl()) {
        m_feedOverride->setPercent(control->getSpeedOverridePercent());
        m_spindleOverride->setPercent(control->getPowerOverridePercent());
    }
}

void CNCControlWidget::SetToolButtonSize(const QSize &size)
{
    m_jog->refreshSizing(size);
    m_position->refreshSizing(size);
    m_tabs->setIconSize(size);
    m_feedOverride->refreshSizing(size);
    m_spindleOverride->refreshSizing(size);
}

void CNCControlWidget::SetToolButtonSize(const QSize &toolbarSize, const QSize &dockSize)
{
    m_jog->refreshSizing(toolbarSize);
    m_position->refreshSizing(dockSize);
    m_tabs->setIconSize(dockSize);
    m_feedOverride->refreshSizing(dockSize);
    m_spindleOverride->refreshSizing(dockSize);
    const int minimumHeight = int(dockSize.height() * 1.625);
    for (QPushButton *button : { m_spindle, m_coolant, m_vacuum }) {
        button->setIconSize(dockSize);
        button->setMinimumHeight(minimumHeight);
    }
    m_allOff->setIconSize(QSize(4 * dockSize.width(), dockSize.height()));
    m_allOff->setMinimumHeight(minimumHeight);
    m_overrideColumn->setContentsMargins(0, int(3 * Globs::Style()->fontHeight()), 0, 0);
}

float CNCControlWidget::xySpeed() const { return m_xySpeed->value() / dockSpeedFactor(); }

void CNCControlWidget::SetViewProbingWizard()
{
    m_zero->hide();
    m_probing->hide();
}

void CNCControlWidget::refreshPositionDisplays()
{
    // The tool state holds zeros until a controller reports: show "--".
    if (!ENG.protocol || !ENG.protocol->IsConnected())
        return;
    const ToolState *state = Globs::Tool()->state();
    m_workpieceDisplay->setValue(state->getPosition(OriginWorkpiece));
    m_machineDisplay->setValue(state->getPosition(OriginMachine));
    ++m_refreshes;
}

void CNCControlWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        refreshPositionDisplays();
    else
        ControlWidgetBase::timerEvent(event);
}

bool CNCControlWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_units && event->type() == QEvent::Wheel)
        return true; // scrolling over the panel never changes the units
    return ControlWidgetBase::eventFilter(watched, event);
}

void CNCControlWidget::_onXYSpeedValueChanged(float value)
{
    Globs::Tool()->settings()->setXYSpeed(value / dockSpeedFactor(), this);
}

void CNCControlWidget::_onZSpeedValueChanged(float value)
{
    Globs::Tool()->settings()->setZSpeed(value / dockSpeedFactor(), this);
}

void CNCControlWidget::_onCboControlUnitsChanged(int index)
{
    if (m_updating || index < 0)
        return;
    ControlUnitsChoice::Apply(UNITS(m_units->itemData(index).toInt()));
}

void CNCControlWidget::_onPbProbingClicked()
{
    if (Core_MachineControl *control = Globs::MachineControl())
        control->LaunchCNCProbeWizard(this);
}

void CNCControlWidget::_onPbAuxStopClicked()
{
    Core_MachineControl *control = Globs::MachineControl();
    if (!control)
        return;
    control->CoolantStop_clicked();
    control->VacuumStop_clicked();
    control->ToolDisable_clicked();
}

void CNCControlWidget::_onSbSpindleSpeedValueChanged(int value)
{
    if (value >= 0)
        Globs::Tool()->settings()->setToolPower(float(value), this);
}
