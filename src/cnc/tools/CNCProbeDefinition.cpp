#include "CNCProbeDefinition.h"

QString CNCProbeDefinition::GetName() const
{
    const QJsonValue name = m_json.value(QLatin1StringView("Name"));
    return name.isString() ? name.toString() : QString();
}

void CNCProbeDefinition::ReadFrom(const QJsonObject &object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        m_json.insert(it.key(), it.value());
}

void CNCProbeDefinition::WriteTo(QJsonObject &object) const
{
    for (auto it = m_json.constBegin(); it != m_json.constEnd(); ++it)
        object.insert(it.key(), it.value());
}
