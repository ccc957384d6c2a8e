#include "VarStates.h"

#include <cmath>

VarStates::VarStates()
    : vars(GV_NUMERIC_COUNT)
    , strings(GV_TEXT_COUNT)
{
}

void VarStates::Reset()
{
    for (VarState &slot : vars) {
        slot.value = 0;
        slot.relValue = 0;
        slot.lastValue = 0;
        slot.isSet = false;
        slot.hasRel = false;
        slot.hasLast = false;
    }
    powerValues.clear();
    modalKnown = false;
    verbose = true;
}

void VarStates::SetValue(int slot, bool relative, float value)
{
    if (slot < 0 || slot >= vars.size())
        return;
    VarState &state = vars[slot];
    if (relative) {
        state.relValue = value;
        state.hasRel = true;
    } else {
        state.value = value;
        state.isSet = true;
    }
}

float VarStates::GetValue(int slot, bool relative) const
{
    if (slot < 0 || slot >= vars.size())
        return 0;
    const VarState &state = vars[slot];
    if (relative)
        return state.hasRel ? state.relValue : 0;
    return state.isSet ? state.value : 0;
}

bool VarStates::IsNear(int slot, float v) const
{
    if (slot < 0 || slot >= vars.size())
        return false;
    const VarState &state = vars[slot];
    return state.isSet && std::fabs(v - state.value) < 0.0025f;
}

void VarStates::SetToolName(const QString &name) { strings[0] = name; }
