#pragma once

// The control units choice of the machine panels: millimetres with mm/s,
// millimetres with mm/min and inches with in/min, and what a change does
// (control units, the linked design units, the preferences, the main
// window's notifications). Only the display changes; the units sent to the
// machine stay as the device says.

#include "core/UnitConv.h"

class QComboBox;
class UserDeviceDef;

namespace ControlUnitsChoice {

// Refills the choice without emitting a change and selects the current
// control units when they are offered.
void Fill(QComboBox *choice);
// Whether the device keeps design units with the control units (true
// without a device or without the setting).
bool Linked(const UserDeviceDef *device);
// Applies a chosen code and sends 1052, 1003, 1001 and 1050 in that order.
void Apply(UNITS code);
// Sends the four notifications of a units change.
void Notify();

} // namespace ControlUnitsChoice
