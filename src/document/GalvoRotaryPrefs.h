#pragma once

#include <QJsonObject>

#include <cstdint>

class QXmlStreamReader;
class QXmlStreamWriter;

// Rotary set-up of a galvo machine ("GalvoRotaryConfig" element). Read from older project files and
// handed to the machine protocol; no save path writes it any more.
class GalvoRotaryPrefs {
public:
    bool operator==(const GalvoRotaryPrefs &other) const;
    bool WriteTo(QXmlStreamWriter &writer) const;
    bool ReadFrom(QXmlStreamReader &reader);

    bool enabled = false;
    QJsonObject settings; // belongs to the protocol; carried, not compared
    int32_t axis = 0;
    int32_t axisExtra = 0;
    float stepsPerUnit = 5000.0f;
    float stepsExtra = 1.0f; // not compared
    int32_t minSpeed = 500;
    int32_t maxSpeed = 3000;
    int32_t accelTimeMs = 100;
    int32_t returnSpeed = 3000;
    int32_t homeSpeed = 500;
    int32_t homeTimeout = 10;
    bool isRotary = true;
    bool reverseDirection = false;
    bool doReturn = true;
    bool doHome = false;
    int32_t homeExtra = 0; // not compared
    float diameter = 50.0f;
    float objDiameter = 50.0f;
    bool isChuck = true;
    bool splitByShape = false;
    bool runWholeSlice = false;
    float splitSize = 5.0f;
    float splitOverlap = 0.0f;
    float maxShapeSize = 20.0f;
    float outputCenter = -1.0f;
};
