#include "MotionPlannerParams.h"

#include "core/SettingsObject.h"

#include <QLatin1StringView>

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
}

void MotionPlannerParams::WriteToDeviceProfile(SettingsObject &profile) const
{
    for (const PlannerKey &entry : kPlannerKeys)
        profile.Set(QLatin1StringView(entry.key), this->*entry.member);
    profile.Set(QLatin1StringView("Sim_FastWhiteScan"), fastWhiteScan);
}
