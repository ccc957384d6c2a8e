#include "ToolState.h"

#include <QDebug>
#include <QMutexLocker>

ToolState::ToolState(QObject *parent)
    : QObject(parent)
{
}

ToolPosition ToolState::getPosition(OriginType origin) const
{
    QMutexLocker locker(&m_lock);
    switch (origin) {
    case OriginMachine:
        return m_machinePosition;
    case OriginWorkpiece:
        return m_workpiecePosition;
    default:
        return ToolPosition(0, 0, 0, 0);
    }
}

void ToolState::updatePosition(const ToolPosition &position, OriginType origin, void *sender)
{
    QMutexLocker locker(&m_lock);
    bool changed = false;
    if (origin == OriginMachine)
        changed = m_machinePosition.update(position);
    else if (origin == OriginWorkpiece)
        changed = m_workpiecePosition.update(position);
    if (changed)
        emit updated(sender);
}

void ToolState::updateAllPositions(const ToolPosition &position, void *sender)
{
    QMutexLocker locker(&m_lock);
    const bool machineChanged = m_machinePosition.update(position);
    const bool workpieceChanged = m_workpiecePosition.update(position);
    if (machineChanged || workpieceChanged)
        emit updated(sender);
}

ToolPosition ToolState::getWCO() const
{
    QMutexLocker locker(&m_lock);
    return m_wco;
}

void ToolState::updateWCO(const ToolPosition &offset, void *sender)
{
    QMutexLocker locker(&m_lock);
    if (m_wco.update(offset))
        emit updated(sender);
}

ToolPosition ToolState::getProbe() const
{
    QMutexLocker locker(&m_lock);
    return m_lastProbe;
}

ToolPosition ToolState::getReferenceProbe() const
{
    QMutexLocker locker(&m_lock);
    return m_firstProbe;
}

void ToolState::updateProbe(const ToolPosition &probe, void *sender)
{
    QMutexLocker locker(&m_lock);
    bool changed = false;
    // The first probe after a reset is the reference the tool length offset
    // of every later tool is measured against.
    if (!m_firstProbe.z) {
        qDebug() << "Set First Probe:" << probe.z.value_or(0.0f);
        changed = m_firstProbe.update(probe);
    }
    changed |= m_lastProbe.update(probe);
    if (changed)
        emit updated(sender);
}

void ToolState::resetProbe(void *sender)
{
    QMutexLocker locker(&m_lock);
    m_lastProbe.reset();
    m_firstProbe.reset();
    m_wcoZDone = false;
    m_tloDone = false;
    if (sender)
        emit updated(sender);
}

float ToolState::getTLO() const
{
    QMutexLocker locker(&m_lock);
    if (!m_firstProbe.z || !m_lastProbe.z)
        return 0;
    qDebug() << "FPV:" << *m_firstProbe.z;
    qDebug() << "LPV:" << *m_lastProbe.z;
    return *m_lastProbe.z - *m_firstProbe.z;
}

bool ToolState::HasDoneWCO_Z() const
{
    QMutexLocker locker(&m_lock);
    return m_wcoZDone;
}

void ToolState::SetHasDoneWCO_Z(bool done)
{
    QMutexLocker locker(&m_lock);
    m_wcoZDone = done;
}

bool ToolState::HasDoneTLO() const
{
    QMutexLocker locker(&m_lock);
    return m_tloDone;
}

void ToolState::SetHasDoneTLO(bool done)
{
    QMutexLocker locker(&m_lock);
    m_tloDone = done;
}

bool ToolState::getToolEnabled() const
{
    QMutexLocker locker(&m_lock);
    return m_toolEnabled;
}

void ToolState::setToolEnabled(bool enabled, void *sender)
{
    QMutexLocker locker(&m_lock);
    if (m_toolEnabled == enabled)
        return;
    m_toolEnabled = enabled;
    emit updated(sender);
}

float ToolState::getToolPower() const
{
    QMutexLocker locker(&m_lock);
    return m_toolPower;
}

void ToolState::setToolPower(float power, void *sender)
{
    QMutexLocker locker(&m_lock);
    // Exact comparison: a NaN always counts as a change.
    if (m_toolPower == power)
        return;
    m_toolPower = power;
    emit updated(sender);
}

bool ToolState::getVacuumEnabled() const
{
    QMutexLocker locker(&m_lock);
    return m_vacuumEnabled;
}

void ToolState::setVacuumEnabled(bool enabled, void *sender)
{
    QMutexLocker locker(&m_lock);
    if (m_vacuumEnabled == enabled)
        return;
    m_vacuumEnabled = enabled;
    emit updated(sender);
}

bool ToolState::getCoolantEnabled() const
{
    QMutexLocker locker(&m_lock);
    return m_coolantEnabled;
}

void ToolState::setCoolantEnabled(bool enabled, void *sender)
{
    QMutexLocker locker(&m_lock);
    if (m_coolantEnabled == enabled)
        return;
    m_coolantEnabled = enabled;
    emit updated(sender);
}

ToolPosition ToolState::convert(const ToolPosition &position, OriginType from, OriginType to) const
{
    QMutexLocker locker(&m_lock);
    if (from == to)
        return position;
    switch (to) {
    case OriginMachine:
        if (from == OriginWorkpiece)
            return position + m_wco;
        if (from == OriginRelative)
            return position + m_machinePosition;
        return position;
    case OriginWorkpiece:
        if (from == OriginMachine)
            return position - m_wco;
        if (from == OriginRelative)
            return position + m_workpiecePosition;
        return position;
    case OriginRelative:
        if (from == OriginMachine)
            return position - m_machinePosition;
        if (from == OriginWorkpiece)
            return position - m_workpiecePosition;
        return position;
    default:
        return position;
    }
}

std::optional<float> ToolState::convert(std::optional<float> value, char axis, OriginType from,
                                        OriginType to) const
{
    if (from == to || !value)
        return value;
    // The locker releases the lock if the axis lookup throws.
    QMutexLocker locker(&m_lock);
    switch (to) {
    case OriginMachine:
        if (from == OriginWorkpiece)
            return optionalSum(value, m_wco[axis]);
        if (from == OriginRelative)
            return optionalSum(value, m_machinePosition[axis]);
        return value;
    case OriginWorkpiece:
        if (from == OriginMachine)
            return optionalDifference(value, m_wco[axis]);
        if (from == OriginRelative)
            return optionalSum(value, m_workpiecePosition[axis]);
        return value;
    case OriginRelative:
        if (from == OriginMachine)
            return optionalDifference(value, m_machinePosition[axis]);
        if (from == OriginWorkpiece)
            return optionalDifference(value, m_workpiecePosition[axis]);
        return value;
    default:
        return value;
    }
}

void ToolState::Reset()
{
    QMutexLocker locker(&m_lock);
    m_machinePosition = ToolPosition(0, 0, 0, 0);
    m_workpiecePosition = ToolPosition(0, 0, 0, 0);
    m_wco = ToolPosition(0, 0, 0, 0);
    m_lastProbe.reset();
    m_firstProbe.reset();
    m_toolEnabled = false;
    m_toolPower = 0;
    m_vacuumEnabled = false;
    m_coolantEnabled = false;
    m_wcoZDone = false;
    m_tloDone = false;
}
