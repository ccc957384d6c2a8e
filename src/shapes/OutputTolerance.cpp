#include "OutputTolerance.h"

#include "core/GeometryTolerances.h"

#include <cmath>

float OutputToleranceMm()
{
    const float tolerance = DefaultOutputToleranceMm;
    if (!(tolerance >= MinFlattenToleranceMm)) // NaN fails too
        return MinFlattenToleranceMm;
    return tolerance;
}
