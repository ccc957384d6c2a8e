// The profiles the application registers. One file, so the registrars are
// constructed in this order and the list reads newest first.
#include "BeaconFalcon.h"
#include "BeaconRegistry.h"
#include "BeaconXTool.h"

namespace {
const Beacon::ProfileRegistrar s_beaconFalconRegistrar("creality.falcon", &Beacon::falcon::profile);
const Beacon::ProfileRegistrar s_beaconXToolV1Registrar("xtool.v1", &Beacon::xtool::profileV1);
const Beacon::ProfileRegistrar s_beaconXToolV2Registrar("xtool.v2", &Beacon::xtool::profileV2);
} // namespace
