#include "OutputTolerance.h"

#include "app/Preferences.h"
#include "core/GeometryTolerances.h"
#include "core/Globs.h"

#include <cmath>

float OutputToleranceMm()
{
    const Preferences *prefs = Globs::Prefs();
    const float tolerance = prefs ? prefs->OutputTolerance : DefaultOutputToleranceMm;
    if (!(tolerance >= MinFlattenToleranceMm)) // NaN fails too
        return MinFlattenToleranceMm;
    return tolerance;
}
