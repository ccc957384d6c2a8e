#include "OutputTolerance.h"

#include "core/GeometryTolerances.h"
#include "core/PrefsReader.h"

#include <cmath>

float OutputToleranceMm()
{
    const float tolerance = PrefsReader::OutputToleranceMm(DefaultOutputToleranceMm);
    if (!(tolerance >= MinFlattenToleranceMm)) // NaN fails too
        return MinFlattenToleranceMm;
    return tolerance;
}
