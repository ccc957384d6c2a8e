#pragma once

#include <cstdint>

// The controller families the configurable G-code protocol serves. Devices
// store the key string ("grbl", "marlin", ...), never the number; the numbers
// only index the tables of UserGCodeBlockManager.
enum GCodeFlavor : int32_t {
    GCodeFlavor_Base = 0,
    GCodeFlavor_Grbl = 1,
    GCodeFlavor_GrblM3 = 2,
    GCodeFlavor_GrblHal = 3,
    GCodeFlavor_FluidNC = 4,
    GCodeFlavor_GerbilStm = 5,
    GCodeFlavor_WeCreat = 6,
    GCodeFlavor_WeCreatHttp = 7,
    GCodeFlavor_Smoothie = 8,
    GCodeFlavor_Marlin = 9,
    GCodeFlavor_LinuxCNC = 10,
    GCodeFlavor_UCCNC = 11,
    GCodeFlavor_RRF = 12,
    GCodeFlavor_RRFHttp = 13,
    GCodeFlavor_CrealityFalcon = 14,
    GCodeFlavor_Masso = 15,
    GCodeFlavor_Generic = 16,
    GCodeFlavor_Mach = 17,
    GCodeFlavor_BuildBotics = 18,
    GCodeFlavor_DDCS = 19,
    GCodeFlavor_Redline = 20,
    GCodeFlavor_RichAuto = 21,
    GCodeFlavor_NCStudio = 22,
    GCodeFlavor_Centroid = 23,
};

constexpr int GCodeFlavorCount = 24;
