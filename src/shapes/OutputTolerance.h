#pragma once

#include "core/GeometryTolerances.h"

// The flattening tolerance of path geometry (mm). One function, so the value
// comes from the preferences ("OutputTolerance", the default without them); never below the
// flattening floor, so a zero or NaN setting cannot make curves split without end.
float OutputToleranceMm();
