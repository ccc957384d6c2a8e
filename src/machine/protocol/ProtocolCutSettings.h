#pragma once

#include "core/Point2.h"
#include "core/CutOrigin.h"

// The job parameters the main window fills before each generation.
struct PROTOCOL_CUTSETTINGS {
    Point2 origin; // job origin, mm
    Point2 projectOrigin; // project origin coordinate, mm
    CUT_ORIGIN originType = CUT_ORIGIN_ABSOLUTE;
    int hAlign = 0;
    int vAlign = 0;
    bool rotaryEnabled = false;
    int rotaryAxis = 1;
    float rotaryUnitsPerRev = 360.0f;
    float rotaryDiameter = 0.0f; // mm
    bool startFromEnabled = false;
    int startFromOperation = 0;
    int startFromPath = 0;
    int startFromPrimitive = 0;
};
