#pragma once

#include "machine/protocol/GCodeFlavor.h"

class QComboBox;

// Appends the flavours offered to the user (display name, flavour number as
// item data) and selects one; a flavour not offered is appended as
// "(unknown)" and selected. Emits no signal of the box.
void FillFlavorComboBox(QComboBox *box, GCodeFlavor selected);
