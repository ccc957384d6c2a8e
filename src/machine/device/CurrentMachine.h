#pragma once

#include <optional>

class CylinderCorrectionPrefs;
class GalvoRotaryPrefs;
class GantryRotaryPrefs;

// What an opened project hands to the machine selected now: the cylinder
// correction and rotary set-ups older project files carry. Declared here for
// the document, which never reaches the protocol; defined by the machine tier
// (machine/protocol/CurrentMachine.cpp), which drives it. Without a selected
// machine, or on one that lacks the feature, nothing happens.
namespace CurrentMachine {

void ApplyCylinderCorrection(const CylinderCorrectionPrefs &record);
// Takes a gantry machine's rotary set-up into the device settings and the
// protocol. Answers whether the rotary was on or off against the record, when
// the protocol can tell.
std::optional<bool> ApplyGantryRotary(const GantryRotaryPrefs &record);
// The same for the rotary of a galvo machine.
std::optional<bool> ApplyGalvoRotary(const GalvoRotaryPrefs &record);

} // namespace CurrentMachine
