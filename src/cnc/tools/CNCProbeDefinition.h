#pragma once

#include "core/ToolPosition.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// Kinds of touch probe.
enum PROBE_TYPE : int32_t {
    PROBE_NONE = -1,
    PROBE_3D = 0,
    PROBE_BLOCK = 1, // XYZ block placed by hand
    PROBE_TOOL = 2, // tool length probe fixed on the machine
    PROBE_ZBLOCK = 3,
};

// One touch probe of a machine: its kind, where a fixed probe sits, how far
// and how fast to search and how far to back off. Lengths in millimetres,
// speeds in mm/s. A plain value; JSON members we do not know are kept, so
// nothing a newer file holds is lost on the way back.
class CNCProbeDefinition {
public:
    CNCProbeDefinition();
    CNCProbeDefinition(PROBE_TYPE kind, const ToolPosition &fixedPosition,
                       const ToolPosition &probeOffset, std::optional<float> searchX,
                       std::optional<float> searchY, std::optional<float> searchZ,
                       std::optional<float> xyThreshold, std::optional<float> zThreshold,
                       std::optional<float> xyProbeDepth, float goToSpeed, float fastProbeSpeed,
                       float preciseProbeSpeed, std::optional<float> preciseProbeDistance,
                       std::optional<float> backoffDistance, std::optional<float> zLift,
                       const ToolPosition &axesSelection, const QString &name);

    QString GetName() const { return m_name; }
    void SetName(const QString &name);
    PROBE_TYPE GetType() const { return m_type; }
    // Keeps the id as it was.
    void SetType(PROBE_TYPE type) { m_type = type; }
    QString GetProbeId() const { return m_id; }

    ToolPosition GetFixedPosition() const { return m_fixedPosition; }
    ToolPosition GetProbeOffset() const { return m_probeOffset; }
    ToolPosition GetSelectedAxes() const { return m_selectedAxes; }
    // x, y and z become present (0 where the argument lacks them); u stays.
    void SetSelectedAxes(const ToolPosition &axes);

    std::optional<float> GetXY_TriggerThreshold() const { return m_xyThreshold; }
    std::optional<float> GetZ_TriggerThreshold() const { return m_zThreshold; }
    std::optional<float> GetX_SearchDistance() const { return m_searchX; }
    std::optional<float> GetY_SearchDistance() const { return m_searchY; }
    std::optional<float> GetZ_SearchDistance() const { return m_searchZ; }
    std::optional<float> GetXY_ProbeDepth() const { return m_probeDepth; }
    std::optional<float> GetToolDiameter() const { return m_toolDiameter; }
    std::optional<float> GetPreciseProbeDistance() const { return m_preciseDistance; }
    std::optional<float> GetBackoffDistance() const { return m_backoffDistance; }
    std::optional<float> GetTLOZLiftOffset() const { return m_zLift; }
    float GetGoToSpeed() const { return m_goToSpeed; }
    float GetFastProbeSpeed() const { return m_fastProbeSpeed; }
    float GetPreciseProbeSpeed() const { return m_preciseProbeSpeed; }

    void SetToolDiameter(float value) { m_toolDiameter = value; }
    void SetSearchX(float value) { m_searchX = value; }
    void SetSearchY(float value) { m_searchY = value; }
    void SetSearchZ(float value) { m_searchZ = value; }
    void SetXYProbeDepth(float value) { m_probeDepth = value; }
    void SetPreciseProbeDistance(float value) { m_preciseDistance = value; }
    void SetBackoffDistance(float value) { m_backoffDistance = value; }
    void SetTLOZLiftOffset(float value) { m_zLift = value; }
    void SetGoToSpeed(float value) { m_goToSpeed = value; }
    void SetFastProbeSpeed(float value) { m_fastProbeSpeed = value; }
    void SetPreciseProbeSpeed(float value) { m_preciseProbeSpeed = value; }

    // Reads the members present over this definition (an optional length
    // that is missing or not a number becomes absent); returns IsValid().
    bool ReadFrom(const QJsonObject &object);
    // False, changing nothing, for a null object.
    bool ReadFrom(const QJsonObject *object);
    void WriteTo(QJsonObject &object) const;
    // Complete enough for its kind; looks only at which values are present.
    bool IsValid() const;

    bool operator==(const CNCProbeDefinition &) const = default;

private:
    void makeId();

    QString m_name;
    PROBE_TYPE m_type = PROBE_NONE;
    QString m_id;
    ToolPosition m_fixedPosition;
    ToolPosition m_probeOffset;
    ToolPosition m_selectedAxes;
    std::optional<float> m_xyThreshold;
    std::optional<float> m_zThreshold;
    std::optional<float> m_searchX = 30.0f;
    std::optional<float> m_searchY = 30.0f;
    std::optional<float> m_searchZ = 30.0f;
    std::optional<float> m_probeDepth;
    std::optional<float> m_toolDiameter; // set per run, never stored
    float m_goToSpeed = 40.0f;
    float m_fastProbeSpeed = 2.5f;
    float m_preciseProbeSpeed = 0.5f;
    std::optional<float> m_preciseDistance;
    std::optional<float> m_backoffDistance;
    std::optional<float> m_zLift = 0.0f;
    QJsonObject m_unknown; // members of the file we do not read
};
