#include "CNCJogWidget.h"

#include "core/Core_Keys.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/UnitConv.h"
#include "machine/control/Core_MachineControl.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol.h"
#include "machine/protocol/Protocol_GCode_Base.h"
#include "ui/widgets/EasyFloatWidget.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

CNCJogWidget::ExternalStop &externalStop()
{
    static CNCJogWidget::ExternalStop handler;
    return handler;
}

QPushButton *jogIconButton(const char *icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    return button;
}

int roundedSize(double value) { return int(std::lround(value)); }

} // namespace

void CNCJogWidget::SetExternalStopHandler(ExternalStop handler)
{
    externalStop() = std::move(handler);
}

CNCJogWidget::CNCJogWidget(QWidget *parent)
    : QWidget(parent)
    , m_xyDistance(new EasyDistanceWidget(tr("XY:"), { 0.1f, 0.5f, 1, 10, 100 },
                                          { 0.01f, 0.1f, 0.5f, 1, 4 }, Qt::Horizontal, this))
    , m_zDistance(new EasyDistanceWidget(tr("Z:"), { 0.1f, 0.5f, 1, 10, 25 },
                                         { 0.001f, 0.01f, 0.1f, 0.5f, 1 }, Qt::Horizontal, this))
    , m_distanceLabel(new QLabel(QStringLiteral("Distance"), this))
    , m_yPos(jogIconButton(":res/icons/arrow-141-up-128.png", this))
    , m_yNeg(jogIconButton(":res/icons/arrow-203-down-128.png", this))
    , m_xPos(jogIconButton(":res/icons/arrow-24-right-128.png", this))
    , m_xNeg(jogIconButton(":res/icons/arrow-88-left-128.png", this))
    , m_zPos(jogIconButton(":res/icons/ZUp-Tall_256.png", this))
    , m_zNeg(jogIconButton(":res/icons/ZDown-Tall_256.png", this))
    , m_xNegYPos(jogIconButton(":res/icons/arrow-24-45LeftUp-128.png", this))
    , m_xPosYPos(jogIconButton(":res/icons/arrow-24-45rightUp-128.png", this))
    , m_xNegYNeg(jogIconButton(":res/icons/arrow-24-45LeftDown-128.png", this))
    , m_xPosYNeg(jogIconButton(":res/icons/arrow-24-45rightDown-128.png", this))
    , m_stop(jogIconButton(":res/icons/Stop_256.png", this))
    , m_home(jogIconButton(":res/icons/Home_256.png", this))
    , m_continuous(new QCheckBox(this))
    , m_fast(new QCheckBox(this))
{
    m_pad = {
        m_yPos, m_yNeg, m_xPos, m_xNeg, m_xNegYPos, m_xPosYPos, m_xNegYNeg, m_xPosYNeg, m_stop
    };
    for (QPushButton *button : std::as_const(m_pad)) {
        button->setFixedSize(52, 52);
        button->setIconSize(QSize(32, 32));
    }
    for (QPushButton *button : { m_zPos, m_zNeg }) {
        button->setFixedSize(52, 78);
        button->setIconSize(QSize(32, 48));
    }
    m_xyDistance->configureUnits();
    m_zDistance->configureUnits();

    auto *grid = new QGridLayout;
    grid->addWidget(m_xNegYPos, 0, 0);
    grid->addWidget(m_yPos, 0, 1);
    grid->addWidget(m_xPosYPos, 0, 2);
    grid->addWidget(m_xNeg, 1, 0);
    grid->addWidget(m_stop, 1, 1);
    grid->addWidget(m_xPos, 1, 2);
    grid->addWidget(m_xNegYNeg, 2, 0);
    grid->addWidget(m_yNeg, 2, 1);
    grid->addWidget(m_xPosYNeg, 2, 2);
    auto *middle = new QVBoxLayout;
    middle->setAlignment(Qt::AlignCenter);
    middle->addWidget(m_distanceLabel);
    middle->addWidget(m_xyDistance);
    middle->addWidget(m_zDistance);
    middle->addWidget(m_continuous);
    middle->addWidget(m_home);
    middle->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_zPos);
    right->addWidget(m_zNeg);
    auto *row = new QHBoxLayout;
    row->addLayout(grid);
    row->addLayout(middle);
    row->addLayout(right);
    auto *top = new QHBoxLayout;
    top->addWidget(m_fast);
    top->addStretch(0);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(row);

    m_xyDistance->setShowUnitSuffix(false);
    m_zDistance->setShowUnitSuffix(false);
    connect(m_xyDistance, &EasyFloatWidget::valueChanged, this,
            &CNCJogWidget::_onXYDistanceChanged);
    connect(m_zDistance, &EasyFloatWidget::valueChanged, this, &CNCJogWidget::_onZDistanceChanged);
    retranslate();
    m_fast->hide();
}

void CNCJogWidget::retranslate()
{
    m_xyDistance->retranslate(QStringLiteral("XY:"));
    m_zDistance->retranslate(QStringLiteral("Z:"));
    m_fast->setText(tr("Fast Jog"));
    m_continuous->setText(tr("Continuous"));
    m_home->setText(QStringLiteral("XYZ"));
    using Core_Keys::KeyMod;
    auto percent = [](KeyMod mod) {
        return QString::number(double(Core_Keys::getKeyMultiplier(mod)) * 100, 'g', 6);
    };
    const QString note = QStringLiteral("(Ctrl: %1%, Shift: %2%, Ctrl+Shift: %3%, Alt: %4%)")
                             .arg(percent(KeyMod::Ctrl), percent(KeyMod::Shift),
                                  percent(KeyMod::CtrlShift), percent(KeyMod::Alt));
    m_yNeg->setToolTip(tr("Jog Y-") + note);
    m_yPos->setToolTip(tr("Jog Y+") + note);
    m_xNeg->setToolTip(tr("Jog X-") + note);
    m_xPos->setToolTip(tr("Jog X+") + note);
    m_zNeg->setToolTip(tr("Jog Z-"));
    m_zPos->setToolTip(tr("Jog Z+"));
    m_xNegYNeg->setToolTip(tr("Jog Diagonal X-/Y-"));
    m_xPosYNeg->setToolTip(tr("Jog Diagonal X+/Y-"));
    m_xNegYPos->setToolTip(tr("Jog Diagonal X-/Y+"));
    m_xPosYPos->setToolTip(tr("Jog Diagonal X+/Y+"));
    m_home->setToolTip(tr("Move the toolhead to the Home position"));
}

void CNCJogWidget::setupControl()
{
    Core_MachineControl *control = Globs::MachineControl();
    if (!control)
        return;
    using C = Core_MachineControl;
    struct Wiring {
        QPushButton *button;
        void (C::*clicked)();
        void (C::*pressed)();
        void (C::*released)();
    };
    const Wiring wiring[] = {
        { m_xPos, &C::JogXPos_clicked, &C::JogXPos_pressed, &C::JogXPos_released },
        { m_xNeg, &C::JogXNeg_clicked, &C::JogXNeg_pressed, &C::JogXNeg_released },
        { m_yPos, &C::JogYPos_clicked, &C::JogYPos_pressed, &C::JogYPos_released },
        { m_yNeg, &C::JogYNeg_clicked, &C::JogYNeg_pressed, &C::JogYNeg_released },
        { m_zPos, &C::JogZPos_clicked, &C::JogZPos_pressed, &C::JogZPos_released },
        { m_zNeg, &C::JogZNeg_clicked, &C::JogZNeg_pressed, &C::JogZNeg_released },
        { m_xNegYPos, &C::JogXNegYPos_clicked, nullptr, nullptr },
        { m_xPosYPos, &C::JogXPosYPos_clicked, nullptr, nullptr },
        { m_xPosYNeg, &C::JogXPosYNeg_clicked, nullptr, nullptr },
        { m_xNegYNeg, &C::JogXNegYNeg_clicked, nullptr, nullptr },
        { m_home, &C::HomeXY_clicked, nullptr, nullptr },
    };
    for (const Wiring &w : wiring) {
        connect(w.button, &QPushButton::clicked, control, w.clicked);
        if (w.pressed)
            connect(w.button, &QPushButton::pressed, control, w.pressed);
        if (w.released)
            connect(w.button, &QPushButton::released, control, w.released);
    }
    connect(m_fast, &QCheckBox::clicked, this, &CNCJogWidget::_onCbFastToggled);
    connect(m_continuous, &QCheckBox::clicked, control, &C::ContinuousJog_clicked);
    connect(m_stop, &QPushButton::clicked, this, &CNCJogWidget::_onPbStopClicked);
}

void CNCJogWidget::updateFrom(const ToolSettings &settings, void *sender)
{
    if (sender == this)
        return;
    const float factor = Globs::ContUnits()->distFactor;
    m_xyDistance->setValue(settings.getXYDistance() * factor);
    m_zDistance->setValue(settings.getZDistance() * factor);
    m_continuous->setChecked(settings.getContinuousJog());
    _updateButtonStates(m_continuousAvailable && settings.getContinuousJog());
}

void CNCJogWidget::setCurrentDevice(UserDeviceDef *device)
{
    if (!device) {
        m_continuous->hide();
        return;
    }
    Protocol *protocol = ENG.protocol;
    if (!protocol)
        return;
    m_zPos->setEnabled(protocol->SupportsZ());
    m_zNeg->setEnabled(protocol->SupportsZ());
    auto *gcode = dynamic_cast<Protocol_GCode_Base *>(protocol);
    if (gcode) {
        // Continuous jogs go through the controller's jog command.
        bool enabled = true;
        device->Get(QLatin1StringView("EnableGrblJCommand"), enabled);
        m_continuousAvailable
            = gcode->SupportsNewJog() && enabled && protocol->SupportsContinuousJog();
    } else {
        m_continuousAvailable = protocol->SupportsContinuousJog();
    }
    m_continuous->setVisible(m_continuousAvailable);
    const bool flag = Globs::Tool()->settings()->getContinuousJog();
    m_continuous->setChecked(flag);
    _updateButtonStates(flag && m_continuousAvailable);
}

void CNCJogWidget::configureUnits()
{
    m_xyDistance->configureUnits();
    m_zDistance->configureUnits();
}

void CNCJogWidget::refreshSizing(QSize iconSize)
{
    if (iconSize == m_lastIconSize)
        return;
    const double w = iconSize.width();
    const double h = iconSize.height();
    const QSize pad(roundedSize(w * 1.625), roundedSize(h * 1.625));
    for (QPushButton *button : std::as_const(m_pad)) {
        button->setMinimumSize(pad);
        button->setMaximumSize(pad);
        button->setIconSize(iconSize);
    }
    const QSize zButton(int(w * 1.625), int(h * 1.625 * 1.5));
    for (QPushButton *button : { m_zPos, m_zNeg }) {
        button->setMinimumSize(zButton);
        button->setMaximumSize(zButton);
        button->setIconSize(QSize(int(w), int(h * 1.5)));
    }
    m_home->setMinimumHeight(roundedSize(h * 1.625));
    m_home->setMaximumHeight(roundedSize(h * 1.625));
    m_home->setIconSize(iconSize);
    m_lastIconSize = iconSize;
}

void CNCJogWidget::_onXYDistanceChanged(float value)
{
    Globs::Tool()->settings()->setXYDistance(value / Globs::ContUnits()->distFactor, this);
}

void CNCJogWidget::_onZDistanceChanged(float value)
{
    Globs::Tool()->settings()->setZDistance(value / Globs::ContUnits()->distFactor, this);
}

void CNCJogWidget::_updateButtonStates(bool continuous)
{
    Protocol *protocol = ENG.protocol;
    if (!protocol)
        return;
    const QList<QPushButton *> straight = { m_xPos, m_xNeg, m_yPos, m_yNeg };
    const QList<QPushButton *> diagonals = { m_xNegYPos, m_xPosYPos, m_xNegYNeg, m_xPosYNeg };
    if (continuous) {
        const bool xy = protocol->SupportsContinuousJogXY();
        const bool z = protocol->SupportsContinuousJogZ();
        for (QPushButton *button : straight)
            button->setEnabled(xy);
        for (QPushButton *button : diagonals)
            button->setEnabled(false);
        m_xyDistance->setEnabled(false);
        m_zPos->setEnabled(z);
        m_zNeg->setEnabled(z);
        m_zDistance->setEnabled(false);
    } else {
        // Stepped jogs: every protocol jogs X and Y; Z where it has one.
        const bool z = protocol->SupportsZJog();
        for (QPushButton *button : straight + diagonals)
            button->setEnabled(true);
        m_xyDistance->setEnabled(true);
        m_zPos->setEnabled(z);
        m_zNeg->setEnabled(z);
        m_zDistance->setEnabled(z);
    }
}

void CNCJogWidget::_onCbContinuousToggled(bool on)
{
    Globs::Tool()->settings()->setContinuousJog(on, this);
}

void CNCJogWidget::_onCbFastToggled(bool on) { Globs::Tool()->settings()->setJogFast(on, this); }

void CNCJogWidget::_onPbStopClicked()
{
    qDebug() << "Stop clicked (Jog Widget)";
    if (externalStop() && externalStop()())
        return;
    Protocol *protocol = ENG.protocol;
    if (protocol && protocol->IsConnected())
        protocol->Stop();
}
