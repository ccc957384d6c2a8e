#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// One CNC cutting tool: its shape and sizes, the cutting values an operation
// takes over from it, descriptive text and a content hash. A value type:
// every operation embeds its own copy. Lengths are millimetres (whatever the
// metric flag says), speeds millimetres per second, angles degrees.
class cncToolDef
{
public:
    enum TYPE : int32_t {
        EndMill = 0,
        BallMill = 1,
        VBit = 2,
        TaperedBallMill = 3,
        TaperedEndMill = 4,
        Drill = 5,
        RoundOver = 6,
        Scribe = 7,
        ThreadMill = 8,
    };

    cncToolDef();
    cncToolDef(const cncToolDef &other);
    cncToolDef &operator=(const cncToolDef &other);
    virtual ~cncToolDef();

    // Recomputes `hash` from the type name and the defining fields, so that
    // two tools with the same cutting geometry and values share it.
    void CalculateHash();

    // The stored English name of a type code; empty outside 0 to 8.
    static QString GetTypeName(TYPE type);

    // What the 3D views draw a tool from.
    virtual float GetProfileLength() const { return lengthMm; }
    virtual QByteArray GetProfileKey() const { return hash; }
    virtual float GetProfilePitch() const { return type == ThreadMill ? threadPitchMm : 0.0f; }

    QByteArray hash; // 32 lower-case hexadecimal characters
    QString name;
    QString vendor;
    QString specUrl;
    QString notes;
    QString category;
    int32_t index = 0; // the user's tool number
    TYPE type = EndMill;
    bool metric = true; // shown in millimetres (true) or inches
    float diameterMm = 3.0f;
    float feedRateMmPerSec = 10.0f;
    float plungeRateMmPerSec = 2.0f;
    float rampRateMmPerSec = 2.0f;
    float rampAngleDegrees = 22.5f;
    float spindleSpeedRpm = 0.0f;
    float lengthMm = 12.0f;
    int32_t fluteCount = 2;
    float includedAngleDegrees = 0.0f;
    float radiusMm = 0.0f;
    float tipLengthMm = 0.0f;
    float tipDiameterMm = 0.0f;
    float minorDiameterMm = 2.0f;
    float threadPitchMm = 2.0f;
    int32_t teethNumber = 1;
    float passDepthMm = 1.0f;
    float stepoverMm = 0.0f;
    bool projectTool = true;    // belongs to the project rather than a library
    bool profileChanged = true; // the cached tool map must be rebuilt
    QString guid;
};
