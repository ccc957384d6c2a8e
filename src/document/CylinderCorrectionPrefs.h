#pragma once

#include <QJsonObject>

#include <cstdint>

class QXmlStreamReader;
class QXmlStreamWriter;

// Cylinder correction of a project ("CylinderCorrection" element). Read from older project files
// and handed to the machine protocol; no save path writes it any more.
class CylinderCorrectionPrefs {
public:
    bool operator==(const CylinderCorrectionPrefs &other) const;
    bool WriteTo(QXmlStreamWriter &writer) const;
    bool ReadFrom(QXmlStreamReader &reader);

    bool Enabled = false;
    int32_t Axis = 0;
    float Diameter = 50.0f;
    float Focus = 100.0f;
    bool Convex = true;
};
