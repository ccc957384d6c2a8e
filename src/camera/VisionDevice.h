#pragma once

#include <QString>

// A camera: a USB or network camera, or one that a machine provides. The
// capture and calibration services build on this.
class VisionDevice {
public:
    virtual ~VisionDevice() = default;

    // Ends capturing and lets go of the device; safe to call twice.
    virtual void Stop() { m_stopped = true; }
    bool IsStopped() const { return m_stopped; }

    QString name;

private:
    bool m_stopped = false;
};
