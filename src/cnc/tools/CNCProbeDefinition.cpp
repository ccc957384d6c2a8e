#include "CNCProbeDefinition.h"

#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

QLatin1StringView probeKey(const char *key) { return QLatin1StringView(key); }

// Every member this class reads or writes; anything else is kept as read.
const QStringList &probeKnownKeys()
{
    static const QStringList s_keys = {
        "Name",
        "id",
        "ProbeType",
        "FixedPosition",
        "ProbeOffset",
        "AxesSelection",
        "XYThreshold",
        "ZThreshold",
        "XSearch",
        "YSearch",
        "ZSearch",
        "ProbeDepth",
        "GoToSpeed",
        "RapidProbeSpeed",
        "PreciseProbeSpeed",
        "PreciseProbeDistance",
        "BackoffDistance",
        "TLOZLiftOffset",
    };
    return s_keys;
}

// A number beyond the float range (1e39) cannot be converted: it counts as
// not being a number.
bool probeFitsFloat(const QJsonValue &value)
{
    const double v = value.toDouble();
    return value.isDouble() && std::isfinite(v)
        && std::fabs(v) <= std::numeric_limits<float>::max();
}

bool probeHasXYZ(const ToolPosition &p) { return p.x || p.y || p.z; }

std::optional<float> probeReadOptional(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(probeKey(key));
    if (!probeFitsFloat(value))
        return std::nullopt;
    return float(value.toDouble());
}

void probeReadFloat(const QJsonObject &object, const char *key, float &out)
{
    const QJsonValue value = object.value(probeKey(key));
    if (probeFitsFloat(value))
        out = float(value.toDouble());
}

void probeMergePosition(const QJsonObject &object, const char *key, ToolPosition &out)
{
    if (!object.contains(probeKey(key)))
        return;
    const QJsonValue value = object.value(probeKey(key));
    out.update(toolPositionFromJson(value.isObject() ? value.toObject() : QJsonObject()));
}

void probeWriteOptional(QJsonObject &object, const char *key, const std::optional<float> &value)
{
    if (value)
        object.insert(probeKey(key), double(*value));
}

} // namespace

CNCProbeDefinition::CNCProbeDefinition() { makeId(); }

CNCProbeDefinition::CNCProbeDefinition(
    PROBE_TYPE kind, const ToolPosition &fixedPosition, const ToolPosition &probeOffset,
    std::optional<float> searchX, std::optional<float> searchY, std::optional<float> searchZ,
    std::optional<float> xyThreshold, std::optional<float> zThreshold,
    std::optional<float> xyProbeDepth, float goToSpeed, float fastProbeSpeed,
    float preciseProbeSpeed, std::optional<float> preciseProbeDistance,
    std::optional<float> backoffDistance, std::optional<float> zLift,
    const ToolPosition &axesSelection, const QString &name)
    : m_name(name)
    , m_type(kind)
    , m_fixedPosition(fixedPosition)
    , m_probeOffset(probeOffset)
    , m_selectedAxes(axesSelection)
    , m_xyThreshold(xyThreshold)
    , m_zThreshold(zThreshold)
    , m_searchX(searchX)
    , m_searchY(searchY)
    , m_searchZ(searchZ)
    , m_probeDepth(xyProbeDepth)
    , m_goToSpeed(goToSpeed)
    , m_fastProbeSpeed(fastProbeSpeed)
    , m_preciseProbeSpeed(preciseProbeSpeed)
    , m_preciseDistance(preciseProbeDistance)
    , m_backoffDistance(backoffDistance)
    , m_zLift(zLift)
{
    makeId();
}

void CNCProbeDefinition::makeId()
{
    static const char *const kWords[] = { "NONE", "3D", "Block", "Tool", "ZBlock" };
    m_id = m_name + QLatin1Char(':');
    if (m_type >= PROBE_NONE && m_type <= PROBE_ZBLOCK)
        m_id += QLatin1StringView(kWords[m_type + 1]);
}

void CNCProbeDefinition::SetName(const QString &name)
{
    m_name = name;
    makeId();
}

void CNCProbeDefinition::SetSelectedAxes(const ToolPosition &axes)
{
    m_selectedAxes.x = axes.x.value_or(0.0f);
    m_selectedAxes.y = axes.y.value_or(0.0f);
    m_selectedAxes.z = axes.z.value_or(0.0f);
}

bool CNCProbeDefinition::ReadFrom(const QJsonObject *object) { return object && ReadFrom(*object); }

bool CNCProbeDefinition::ReadFrom(const QJsonObject &object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (!probeKnownKeys().contains(it.key()))
            m_unknown.insert(it.key(), it.value());
    if (const QJsonValue id = object.value(probeKey("id")); id.isString())
        m_id = id.toString();
    if (const QJsonValue name = object.value(probeKey("Name")); name.isString())
        m_name = name.toString();
    if (const QJsonValue type = object.value(probeKey("ProbeType")); type.isDouble()) {
        const double code = std::trunc(type.toDouble());
        if (code >= double(PROBE_3D) && code <= double(PROBE_ZBLOCK))
            m_type = PROBE_TYPE(int(code));
    }
    probeMergePosition(object, "FixedPosition", m_fixedPosition);
    probeMergePosition(object, "ProbeOffset", m_probeOffset);
    probeMergePosition(object, "AxesSelection", m_selectedAxes);
    m_xyThreshold = probeReadOptional(object, "XYThreshold");
    m_zThreshold = probeReadOptional(object, "ZThreshold");
    m_searchX = probeReadOptional(object, "XSearch");
    m_searchY = probeReadOptional(object, "YSearch");
    m_searchZ = probeReadOptional(object, "ZSearch");
    m_probeDepth = probeReadOptional(object, "ProbeDepth");
    m_preciseDistance = probeReadOptional(object, "PreciseProbeDistance");
    m_backoffDistance = probeReadOptional(object, "BackoffDistance");
    m_zLift = probeReadOptional(object, "TLOZLiftOffset");
    probeReadFloat(object, "GoToSpeed", m_goToSpeed);
    probeReadFloat(object, "RapidProbeSpeed", m_fastProbeSpeed);
    probeReadFloat(object, "PreciseProbeSpeed", m_preciseProbeSpeed);
    return IsValid();
}

void CNCProbeDefinition::WriteTo(QJsonObject &object) const
{
    for (auto it = m_unknown.constBegin(); it != m_unknown.constEnd(); ++it)
        object.insert(it.key(), it.value());
    object.insert(probeKey("Name"), m_name);
    object.insert(probeKey("id"), m_id);
    object.insert(probeKey("ProbeType"), int(m_type));
    if (probeHasXYZ(m_fixedPosition))
        object.insert(probeKey("FixedPosition"), toolPositionToJson(m_fixedPosition));
    if (probeHasXYZ(m_probeOffset))
        object.insert(probeKey("ProbeOffset"), toolPositionToJson(m_probeOffset));
    probeWriteOptional(object, "XYThreshold", m_xyThreshold);
    probeWriteOptional(object, "ZThreshold", m_zThreshold);
    probeWriteOptional(object, "XSearch", m_searchX);
    probeWriteOptional(object, "YSearch", m_searchY);
    probeWriteOptional(object, "ZSearch", m_searchZ);
    probeWriteOptional(object, "ProbeDepth", m_probeDepth);
    object.insert(probeKey("GoToSpeed"), double(m_goToSpeed));
    object.insert(probeKey("RapidProbeSpeed"), double(m_fastProbeSpeed));
    object.insert(probeKey("PreciseProbeSpeed"), double(m_preciseProbeSpeed));
    if (probeHasXYZ(m_selectedAxes))
        object.insert(probeKey("AxesSelection"), toolPositionToJson(m_selectedAxes));
    probeWriteOptional(object, "PreciseProbeDistance", m_preciseDistance);
    probeWriteOptional(object, "BackoffDistance", m_backoffDistance);
    probeWriteOptional(object, "TLOZLiftOffset", m_zLift);
}

bool CNCProbeDefinition::IsValid() const
{
    const bool anyFixed = probeHasXYZ(m_fixedPosition);
    const bool thresholds = m_xyThreshold && m_zThreshold;
    const bool diameter = m_toolDiameter.has_value();
    switch (m_type) {
    case PROBE_ZBLOCK:
        return true;
    case PROBE_3D:
        return !anyFixed || (m_probeOffset.x && m_probeOffset.y && m_probeOffset.z)
            || (m_searchX && m_searchY && m_searchZ) || thresholds || diameter;
    case PROBE_BLOCK:
        return !anyFixed
            || !(!probeHasXYZ(m_probeOffset) && !m_searchX && !m_searchY && !m_searchZ && thresholds
                 && diameter);
    case PROBE_TOOL:
        if (m_fixedPosition.x && m_fixedPosition.y && m_fixedPosition.z)
            return true;
        return !((m_probeOffset.x || m_probeOffset.y) && !m_probeOffset.z && m_searchX && m_searchY
                 && !m_searchZ && thresholds && !diameter);
    default:
        return false;
    }
}
