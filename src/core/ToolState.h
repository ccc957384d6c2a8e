#pragma once

// What the machine last reported: its position in the machine and workpiece
// frames, the work offset, touch-probe results and the tool, vacuum and
// coolant switches. Written on the GUI thread (the protocol applies what its
// stream thread reports there); the stream thread reads it, so every member
// sits behind one recursive mutex.

#include "ToolPosition.h"

#include <QObject>
#include <QRecursiveMutex>

#include <optional>

class ToolState : public QObject {
    Q_OBJECT

public:
    explicit ToolState(QObject *parent = nullptr);

    // Machine (1) or workpiece (2) position; anything else gives all zeros.
    ToolPosition getPosition(OriginType origin) const;
    void updatePosition(const ToolPosition &position, OriginType origin, void *sender);
    void updateAllPositions(const ToolPosition &position, void *sender);

    ToolPosition getWCO() const;
    void updateWCO(const ToolPosition &offset, void *sender);

    ToolPosition getProbe() const;
    // The first probe since the last reset: what getTLO measures against.
    ToolPosition getReferenceProbe() const;
    void updateProbe(const ToolPosition &probe, void *sender);
    // Forgets both probes and the two done flags; signals only with a sender.
    void resetProbe(void *sender);
    // Tool length offset: last probe z minus the first probe z since the last
    // reset, or 0 while either is unknown.
    float getTLO() const;

    bool HasDoneWCO_Z() const;
    void SetHasDoneWCO_Z(bool done);
    bool HasDoneTLO() const;
    void SetHasDoneTLO(bool done);

    bool getToolEnabled() const;
    void setToolEnabled(bool enabled, void *sender);
    float getToolPower() const;
    void setToolPower(float power, void *sender);
    bool getVacuumEnabled() const;
    void setVacuumEnabled(bool enabled, void *sender);
    bool getCoolantEnabled() const;
    void setCoolantEnabled(bool enabled, void *sender);

    ToolPosition convert(const ToolPosition &position, OriginType from, OriginType to) const;
    // Throws std::out_of_range ("Invalid axis requested") only when a
    // conversion is needed and axis is none of x, y, z, u.
    std::optional<float> convert(std::optional<float> value, char axis, OriginType from,
                                 OriginType to) const;

    void Reset();

signals:
    // Emitted with the lock held; the sender tag is passed through untouched
    // so receivers can skip their own changes.
    void updated(void *sender);

private:
    ToolPosition m_machinePosition { 0, 0, 0, 0 };
    ToolPosition m_workpiecePosition { 0, 0, 0, 0 };
    ToolPosition m_wco { 0, 0, 0, 0 };
    ToolPosition m_lastProbe;
    ToolPosition m_firstProbe;
    bool m_toolEnabled = false;
    float m_toolPower = 0;
    bool m_vacuumEnabled = false;
    bool m_coolantEnabled = false;
    bool m_wcoZDone = false;
    bool m_tloDone = false;
    mutable QRecursiveMutex m_lock;
};
