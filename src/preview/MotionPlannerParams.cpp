#include "MotionPlannerParams.h"

#include "core/SettingsObject.h"
#include "machine/protocol/Protocol.h"

#include <QLatin1StringView>

#include <cmath>

namespace {

// Key and member of every float limit, in profile order.
struct PlannerKey {
    const char *key;
    float MotionPlannerParams::*member;
};

constexpr PlannerKey kPlannerKeys[] = {
    { "Sim_MaxSpeedX", &MotionPlannerParams::maxSpeedX },
    { "Sim_MaxSpeedY", &MotionPlannerParams::maxSpeedY },
    { "Sim_MaxSpeedZ", &MotionPlannerParams::maxSpeedZ },
    { "Sim_MaxAccelX", &MotionPlannerParams::maxAccelX },
    { "Sim_MaxAccelY", &MotionPlannerParams::maxAccelY },
    { "Sim_MaxAccelZ", &MotionPlannerParams::maxAccelZ },
    { "Sim_ScanAccelX", &MotionPlannerParams::scanAccelX },
    { "Sim_ScanAccelY", &MotionPlannerParams::scanAccelY },
    { "Sim_ScanAccelZ", &MotionPlannerParams::scanAccelZ },
    { "Sim_CornerTolerance", &MotionPlannerParams::cornerTolerance },
    { "Sim_MinCornerSpeed", &MotionPlannerParams::minCornerSpeed },
    { "Sim_RapidSpeed", &MotionPlannerParams::rapidSpeed },
    { "Sim_FastWhiteScanSpeed", &MotionPlannerParams::fastWhiteScanSpeed },
    { "Sim_SpeedFactor", &MotionPlannerParams::speedFactor },
    { "Sim_GlobalFactor", &MotionPlannerParams::globalFactor },
};

} // namespace

void MotionPlannerParams::ReadFromDeviceProfile(const SettingsObject &profile)
{
    for (const PlannerKey &entry : kPlannerKeys)
        profile.Get(QLatin1StringView(entry.key), this->*entry.member);
    profile.Get(QLatin1StringView("Sim_FastWhiteScan"), fastWhiteScan);
    RaiseToUsableLimits();
}

void MotionPlannerParams::RaiseToUsableLimits()
{
    for (const PlannerKey &entry : kPlannerKeys) {
        float &value = this->*entry.member;
        const bool usable = std::isfinite(value) && value >= MinimumMotionLimit;
        // Two limits have a meaning at 0: exact stops at corners, and "use
        // the rapid speed" for the fast scan.
        if (entry.member == &MotionPlannerParams::cornerTolerance
            || entry.member == &MotionPlannerParams::fastWhiteScanSpeed) {
            if (!std::isfinite(value) || value < 0.0f)
                value = 0.0f;
        } else if (!usable) {
            value = MinimumMotionLimit;
        }
    }
}

bool MotionPlannerParams::UpdateFromController(Protocol *protocol)
{
    if (!protocol || !protocol->ReadSimulationValues(*this))
        return false;
    RaiseToUsableLimits();
    return true;
}

void MotionPlannerParams::WriteToDeviceProfile(SettingsObject &profile) const
{
    for (const PlannerKey &entry : kPlannerKeys)
        profile.Set(QLatin1StringView(entry.key), this->*entry.member);
    profile.Set(QLatin1StringView("Sim_FastWhiteScan"), fastWhiteScan);
}
