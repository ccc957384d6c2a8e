#pragma once

class Protocol;
class SettingsObject;

// The motion limits the job-time simulation assumes for a device: speeds in
// mm/s, accelerations in mm/s². Stored in the device profile under the
// "Sim_" keys; a key that is absent keeps its default.
struct MotionPlannerParams {
    float maxSpeedX = 120; // "Sim_MaxSpeedX"
    float maxSpeedY = 120; // "Sim_MaxSpeedY"
    float maxSpeedZ = 30; // "Sim_MaxSpeedZ"
    float maxAccelX = 300; // "Sim_MaxAccelX"
    float maxAccelY = 300; // "Sim_MaxAccelY"
    float maxAccelZ = 150; // "Sim_MaxAccelZ"
    float scanAccelX = 300; // "Sim_ScanAccelX"
    float scanAccelY = 300; // "Sim_ScanAccelY"
    float scanAccelZ = 150; // "Sim_ScanAccelZ"
    float cornerTolerance = 0.01f; // "Sim_CornerTolerance"
    float minCornerSpeed = 1.0f; // "Sim_MinCornerSpeed"
    float rapidSpeed = 120; // "Sim_RapidSpeed"
    bool fastWhiteScan = false; // "Sim_FastWhiteScan"
    float fastWhiteScanSpeed = 120; // "Sim_FastWhiteScanSpeed"
    float speedFactor = 1.0f; // "Sim_SpeedFactor"
    float globalFactor = 1.0f; // "Sim_GlobalFactor"

    // Reading raises limits that are 0, negative or not finite to
    // MinimumMotionLimit, so no estimate is infinite and replay advances.
    void ReadFromDeviceProfile(const SettingsObject &profile);
    void WriteToDeviceProfile(SettingsObject &profile) const;
    // Fills the record from the connected controller's settings; true when
    // the protocol filled it.
    bool UpdateFromController(Protocol *protocol);
    void RaiseToUsableLimits();
};

// The smallest speed (mm/s), acceleration (mm/s²) or factor a limit may hold.
constexpr float MinimumMotionLimit = 0.001f;
