#include "ToolSettings.h"

ToolSettings::ToolSettings(QObject *parent)
    : QObject(parent)
{
}

void ToolSettings::setGotoAxis(int index, float value, void *sender)
{
    std::optional<float> &axis = m_gotoPosition[index];
    // An absent axis counts as a change; NaN != NaN does too.
    if (axis && *axis == value)
        return;
    axis = value;
    emit updated(sender);
}

void ToolSettings::setFloat(float &member, float value, void *sender)
{
    if (member == value)
        return;
    member = value;
    emit updated(sender);
}

void ToolSettings::setBool(bool &member, bool value, void *sender)
{
    if (member == value)
        return;
    member = value;
    emit updated(sender);
}

void ToolSettings::setGotoX(float value, void *sender) { setGotoAxis(0, value, sender); }
void ToolSettings::setGotoY(float value, void *sender) { setGotoAxis(1, value, sender); }
void ToolSettings::setGotoZ(float value, void *sender) { setGotoAxis(2, value, sender); }
void ToolSettings::setGotoU(float value, void *sender) { setGotoAxis(3, value, sender); }

void ToolSettings::updateGotoPosition(const ToolPosition &position, void *sender)
{
    if (m_gotoPosition.update(position))
        emit updated(sender);
}

void ToolSettings::setXYDistance(float value, void *sender)
{
    setFloat(m_xyDistance, value, sender);
}
void ToolSettings::setZDistance(float value, void *sender) { setFloat(m_zDistance, value, sender); }
void ToolSettings::setXYSpeed(float value, void *sender) { setFloat(m_xySpeed, value, sender); }
void ToolSettings::setZSpeed(float value, void *sender) { setFloat(m_zSpeed, value, sender); }
void ToolSettings::setToolPower(float value, void *sender) { setFloat(m_toolPower, value, sender); }

void ToolSettings::setContinuousJog(bool value, void *sender)
{
    setBool(m_continuousJog, value, sender);
}
void ToolSettings::setJogFast(bool value, void *sender) { setBool(m_jogFast, value, sender); }
void ToolSettings::setToolEnabled(bool value, void *sender)
{
    setBool(m_toolEnabled, value, sender);
}
void ToolSettings::setCoolantEnabled(bool value, void *sender)
{
    setBool(m_coolantEnabled, value, sender);
}
void ToolSettings::setVacuumEnabled(bool value, void *sender)
{
    setBool(m_vacuumEnabled, value, sender);
}

void ToolSettings::setFromOrigin(OriginType value, void *sender)
{
    if (m_fromOrigin == value)
        return;
    m_fromOrigin = value;
    emit updated(sender);
}

void ToolSettings::ReadFrom(const DeviceJogSettings &device)
{
    m_xyDistance = device.moveJogDistance;
    m_zDistance = device.moveJogZDistance;
    m_xySpeed = device.moveJogSpeed;
    m_zSpeed = device.moveJogZSpeed;
    m_toolPower = device.toolPower;
    m_fromOrigin = device.moveJogFromOrigin ? OriginMachine : OriginRelative;
    m_continuousJog = device.jogContinuous;
    m_loaded = true;
}

bool ToolSettings::WriteTo(DeviceJogSettings &device) const
{
    // Before a device was read, these are defaults that would wipe its values.
    if (!m_loaded)
        return false;
    device.moveJogDistance = m_xyDistance;
    device.moveJogZDistance = m_zDistance;
    device.moveJogSpeed = m_xySpeed;
    device.moveJogZSpeed = m_zSpeed;
    device.toolPower = m_toolPower;
    device.moveJogFromOrigin = m_fromOrigin != OriginRelative;
    device.jogContinuous = m_continuousJog;
    return true;
}

void ToolSettings::Reset()
{
    m_gotoPosition = ToolPosition(0, 0, 0, 0);
    m_xyDistance = 0;
    m_zDistance = 0;
    m_xySpeed = 0;
    m_zSpeed = 0;
    m_continuousJog = false;
    m_jogFast = false;
    m_fromOrigin = OriginMachine;
    m_toolEnabled = false;
    m_toolPower = 0;
    m_coolantEnabled = false;
    m_vacuumEnabled = false;
    m_loaded = false;
}
