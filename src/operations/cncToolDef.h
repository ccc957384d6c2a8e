#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;
class ToolMap;

// What the 3D views draw a tool from.
class IToolProfile {
public:
    virtual ~IToolProfile() = default;
    virtual float GetProfileLength() const = 0;
    virtual float GetProfileRadiusAtHeight(float height) const = 0;
    virtual QByteArray GetProfileKey() const = 0;
    virtual float GetProfilePitch() const = 0;
};

// One CNC cutting tool: its shape and sizes, the cutting values an operation
// takes over from it, descriptive text, a content hash and a GUID. A value
// type: every operation embeds its own copy; the cached tool map is never
// shared between copies. Lengths are millimetres (whatever the metric flag
// says), speeds millimetres per second, angles degrees.
class cncToolDef : public IToolProfile {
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
    // Copies everything but the tool map, recomputes the hash and makes sure
    // the target has a GUID.
    cncToolDef &operator=(const cncToolDef &other);
    ~cncToolDef() override;
    // The copy without hashing again, for a source whose hash is current
    // (read or hashed just before); the GUID is made sure as by assignment.
    void CopyWithCurrentHash(const cncToolDef &other);

    // Recomputes `hash` from the type name and the defining fields, so that
    // two tools with the same cutting geometry and values share it.
    void CalculateHash();
    // The GUID, drawn (and checked against the tool library) when empty.
    QString Guid();

    // The stored English name of a type code; empty outside 0 to 8.
    static QString GetTypeName(TYPE type);
    static TYPE GetTypeFromName(const QString &name);
    static QString GetTranslatedTypeName(TYPE type);
    // "3 mm", "1/4 in", "0.3937 in".
    QString GetDiameterAsString(bool forceMetric) const;
    QString GetLengthAsString() const;
    QString GetDisplayName() const;
    // A V-bit's length follows the height of its cone.
    void RecomputeToolLength();
    // Whether the tool's data-sheet link may be opened: http or https only.
    bool HasOpenableSpecUrl() const;

    // The "ToolDef" element, and the flat JSON object of tool libraries.
    void WriteTo(QXmlStreamWriter &writer) const;
    cncToolDef &ReadFrom(QXmlStreamReader &reader);
    void WriteTo(QJsonObject &object) const;
    // Appends the JSON object exactly as QJsonDocument's indented form writes
    // it at that depth. False, with nothing appended, when a text holds a
    // control character or a surrogate: the caller then goes the toolkit's way.
    bool AppendJsonText(QByteArray &out, int indent) const;
    // A JSON string as that form writes it; false for the same texts.
    static bool AppendJsonString(QByteArray &out, QStringView text);
    cncToolDef &ReadFrom(const QJsonObject &object);

    // Half the cutting diameter (mm); radiusMm is the corner or profile radius.
    float GetToolRadiusMm() const { return diameterMm * 0.5f; }
    // The cutting radius at a height above the tip (mm), within the tool's
    // length; and the edge's distance from the axis without that limit.
    float GetRadiusAtHeight(float height) const;
    float GetVOffsetAtHeight(float height) const;
    // Fills the height look-up table (radius² × 1000 → lowest height).
    void BuildHeightLUT();
    // The same, sampling up to projectMaxDepthMm (the tool's diameter when not above 0).
    void BuildHeightLUT(float projectMaxDepthMm);
    // Where the maximum depth comes from instead of the open project's CNC
    // setup (tests, tools edited without a project).
    static void SetProjectMaxDepthProvider(std::function<float()> provider);
    float FindClosestHeightForRadius(float radius) const;
    // The tool's inverse profile, rebuilt when the profile changed; owned here.
    ToolMap *toolMap();

    float GetProfileLength() const override { return lengthMm; }
    float GetProfileRadiusAtHeight(float height) const override
    {
        return GetRadiusAtHeight(height);
    }
    QByteArray GetProfileKey() const override { return hash; }
    float GetProfilePitch() const override { return type == ThreadMill ? threadPitchMm : 0.0f; }

    // Upper bounds the look-up table honours whatever a file says, so a
    // crafted tool cannot exhaust memory or hang the sampling loop.
    static constexpr float MaxLookupDiameterMm = 100.0f;
    static constexpr float MaxLookupDepthMm = 500.0f;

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
    bool projectTool = true; // belongs to the project rather than a library
    bool profileChanged = true; // the cached tool map must be rebuilt
    QString guid;
    // Implicitly shared: copies of a tool (one per operation, map and
    // refresh) share one table until it is rebuilt.
    QList<float> heightLUT;

private:
    void CopyFields(const cncToolDef &other);
    void AfterReadShape();
    std::unique_ptr<ToolMap> m_toolMap;
};

Q_DECLARE_METATYPE(cncToolDef)
