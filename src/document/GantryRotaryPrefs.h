#pragma once

#include <QJsonObject>

#include <cstdint>

class QXmlStreamReader;
class QXmlStreamWriter;

// Rotary set-up of a gantry machine ("GantryRotaryConfig" element). Read from older project files
// and handed to the machine protocol; no save path writes it any more.
class GantryRotaryPrefs {
public:
    bool operator==(const GantryRotaryPrefs &other) const;
    bool WriteTo(QXmlStreamWriter &writer) const;
    bool ReadFrom(QXmlStreamReader &reader);

    bool Enabled = false;
    int32_t Axis = 1;
    float Diameter = 50.0f;
    float StepsPerRotation = 360.0f;
    bool MirrorOutput = false;
    bool IsChuck = true;
    float ObjectDiameter = 50.0f;
};
