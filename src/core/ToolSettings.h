#pragma once

// The user's jog and go-to settings, as the jog panel edits them. The
// persistent ones are copied from and to the current device definition.

#include "DeviceJogSettings.h"
#include "ToolPosition.h"

#include <QObject>

class ToolSettings : public QObject {
    Q_OBJECT

public:
    explicit ToolSettings(QObject *parent = nullptr);

    ToolPosition getGotoPosition() const { return m_gotoPosition; }
    float getXYDistance() const { return m_xyDistance; }
    float getZDistance() const { return m_zDistance; }
    // Fast jog lets the controller use its own rate, so no speed is sent.
    float getXYSpeed() const { return m_jogFast ? 0.0f : m_xySpeed; }
    float getZSpeed() const { return m_jogFast ? 0.0f : m_zSpeed; }
    bool getContinuousJog() const { return m_continuousJog; }
    bool getJogFast() const { return m_jogFast; }
    OriginType getFromOrigin() const { return m_fromOrigin; }
    bool getToolEnabled() const { return m_toolEnabled; }
    bool getCoolantEnabled() const { return m_coolantEnabled; }
    bool getVacuumEnabled() const { return m_vacuumEnabled; }
    float getToolPower() const { return m_toolPower; }
    bool isLoaded() const { return m_loaded; }

    // Each setter emits updated(sender) only when the stored value changed;
    // floats compare exactly, so a NaN always counts as a change.
    void setGotoX(float value, void *sender);
    void setGotoY(float value, void *sender);
    void setGotoZ(float value, void *sender);
    void setGotoU(float value, void *sender);
    void updateGotoPosition(const ToolPosition &position, void *sender);
    void setXYDistance(float value, void *sender);
    void setZDistance(float value, void *sender);
    void setXYSpeed(float value, void *sender);
    void setZSpeed(float value, void *sender);
    void setToolPower(float value, void *sender);
    void setContinuousJog(bool value, void *sender);
    void setJogFast(bool value, void *sender);
    void setToolEnabled(bool value, void *sender);
    void setCoolantEnabled(bool value, void *sender);
    void setVacuumEnabled(bool value, void *sender);
    void setFromOrigin(OriginType value, void *sender);

    // Copies the device's jog values without signalling and marks the
    // settings loaded.
    void ReadFrom(const DeviceJogSettings &device);
    // Writes the stored values back (the real speeds, not fast jog's zeros);
    // does nothing and returns false until ReadFrom has run.
    bool WriteTo(DeviceJogSettings &device) const;
    void Reset();

signals:
    void updated(void *sender);

private:
    void setGotoAxis(int index, float value, void *sender);
    void setFloat(float &member, float value, void *sender);
    void setBool(bool &member, bool value, void *sender);

    ToolPosition m_gotoPosition { 0, 0, 0, 0 };
    float m_xyDistance = 0;
    float m_zDistance = 0;
    float m_xySpeed = 0;
    float m_zSpeed = 0;
    bool m_continuousJog = false;
    bool m_jogFast = false;
    OriginType m_fromOrigin = OriginMachine;
    bool m_toolEnabled = false;
    float m_toolPower = 0;
    bool m_coolantEnabled = false;
    bool m_vacuumEnabled = false;
    bool m_loaded = false;
};
