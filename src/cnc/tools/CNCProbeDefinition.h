#pragma once

#include <QJsonObject>
#include <QString>

// One touch-probe definition of a device (search distances, speeds,
// back-off, tool-length-offset lift). The probing wizard and the G-code
// protocol give the fields their meaning; until they do, the definition
// keeps its JSON object whole so nothing a file holds is lost.
class CNCProbeDefinition {
public:
    // The probe's name, the key under which a device keeps it ("Name").
    QString GetName() const;
    void ReadFrom(const QJsonObject &object);
    void WriteTo(QJsonObject &object) const;

    bool operator==(const CNCProbeDefinition &) const = default;

private:
    QJsonObject m_json;
};
