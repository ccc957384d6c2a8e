#include "UnitConv.h"

#include <QObject>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr float UnitConvInchPerMm = 1.0f / 25.4f; // inches per mm
constexpr float UnitConvSecondsPerMinute = 60.0f; // mm/min per mm/s

} // namespace

UnitConv::UnitConv() { SetUnits(UNITS_MM_SEC); }

void UnitConv::SetUnits(UNITS code)
{
    type = code;
    if (code < UNITS_MM_SEC || code > UNITS_IN_MM_MIN)
        return;

    // Translated in the QObject context; the disambiguations are part of the
    // translation keys and keep their established spelling.
    const bool inchDistances = code != UNITS_MM_SEC && code != UNITS_MM_MIN;
    if (inchDistances) {
        distFactor = UnitConvInchPerMm;
        distAbbrev = QObject::tr("in", "abbreviation for inches");
        distName = QObject::tr("inches", "imperial unit of measurement");
    } else {
        distFactor = 1.0f;
        distAbbrev = QObject::tr("mm", "abbreviation for millimeters");
        distName = QObject::tr("millimeters", "metric unit of measurement");
    }

    switch (code) {
    case UNITS_MM_SEC:
    case UNITS_IN_MM_SEC:
        speedFactor = 1.0f;
        speedName = QObject::tr("mm/sec", "abbreviation for millmeters per second");
        speedShort = QObject::tr(
            "mm/s", "abbreviation for millimeters per second, but shorter than mm/sec");
        break;
    case UNITS_MM_MIN:
    case UNITS_IN_MM_MIN:
        speedFactor = UnitConvSecondsPerMinute;
        speedName = QObject::tr("mm/min", "abbreviation for millmeters per minute");
        speedShort = QObject::tr("mm/m",
                                 "abbreviation for millmeters per minute, but shorter than mm/min");
        break;
    case UNITS_IN_SEC:
        speedFactor = UnitConvInchPerMm;
        speedName = QObject::tr("in/sec", "abbreviation for inches per second");
        speedShort
            = QObject::tr("in/s", "abbreviation for inches per second, but shorter than in/sec");
        break;
    case UNITS_IN_MIN:
        speedFactor = UnitConvSecondsPerMinute * UnitConvInchPerMm;
        speedName = QObject::tr("in/min", "abbreviation for inches per minute");
        speedShort
            = QObject::tr("in/m", "abbreviation for inches per minute, but shorter than in/min");
        break;
    }
}

QString UnitConv::ChoiceName() const
{
    if (type == UNITS_IN_MM_SEC || type == UNITS_IN_MM_MIN)
        return QObject::tr("%1 / %2").arg(distAbbrev, speedName);
    return speedName;
}
