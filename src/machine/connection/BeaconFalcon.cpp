#include "BeaconFalcon.h"

#include "machine/device/UserDeviceDef.h"

#include <QCoreApplication>

namespace Beacon::falcon {

namespace {

struct FalconRow {
    const char *code;
    const char *displayName;
    double width;
    double height;
};

constexpr FalconRow FalconModels[] = {
    { "cv_laser_40pro", "Creality Falcon A1 Pro", 358, 268 },
    { "cv_laser_40mini", "Creality Falcon A1C", 150, 150 },
    { "cv_laser_60", "Creality Falcon T1", 175, 175 },
};

bool falconAccept(const Packet &, Device &device)
{
    const QString code = device.properties.value(QStringLiteral("model")).toString();
    device.properties.insert(QStringLiteral("name"), model(code).displayName);
    return true;
}

bool falconDefinition(const Endpoint &endpoint, UserDeviceDef &device)
{
    const FalconModel chosen = model(endpoint.properties.value(QStringLiteral("model")).toString());
    device.Name = QStringLiteral("Custom GCode");
    device.ProfilePath = device.Name;
    device.SplitProfilePath();
    device.Type = ConnectionTypes::TCP;
    device.Info = endpoint.address.toString();
    device.DisplayName = endpoint.properties.value(QStringLiteral("name")).toString();
    device.HomeOnStartup = false;
    device.Width = float(chosen.width);
    device.Height = float(chosen.height);
    device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("creality_falcon"));
    device.Set(QLatin1StringView("NetworkPort"), int(endpoint.port));
    return true;
}

} // namespace

FalconModel model(const QString &code)
{
    for (const FalconRow &row : FalconModels) {
        if (code == QLatin1StringView(row.code))
            return { QString::fromLatin1(row.displayName), row.width, row.height };
    }
    return { QStringLiteral("Creality Falcon (%1)").arg(code), 400, 300 };
}

Profile profile()
{
    Profile p;
    p.family = QStringLiteral("creality.falcon");
    p.displayName = QStringLiteral("Creality Falcon");
    p.ports = { 12345 };
    p.match = { {
        { QStringLiteral("version"), QStringLiteral("1") },
        { QStringLiteral("devName"), QStringLiteral("*") },
        { QStringLiteral("ip"), QStringLiteral("*") },
        { QStringLiteral("port"), QStringLiteral("*") },
    } };
    p.fields = {
        { QStringLiteral("port"), QStringLiteral("port") },
        { QStringLiteral("model"), QStringLiteral("devName") },
    };
    p.accept = &falconAccept;
    p.definition = &falconDefinition;
    return p;
}

} // namespace Beacon::falcon
