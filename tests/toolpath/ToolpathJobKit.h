#pragma once

// Generated toolpaths as a job LinuxCNC's interpreter reads.

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/UserDeviceDef.h"
#include "toolpath/CutBuilder.h"

#include <QByteArray>

namespace ToolpathTestKit {

// The "linuxcnc" job of the builder's toolpaths in millimetres per minute
// with absolute coordinates; empty when writing failed. Sets the device
// units, which the calling fixture restores.
inline QByteArray LinuxCncJob(CutBuilder &builder)
{
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    UserDeviceDef device;
    device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("linuxcnc"));
    Protocol_GCode_Custom protocol(
        UserGCodeBlockManager::StringToFlavor(QStringLiteral("linuxcnc")));
    protocol.SetDevicePointer(&device);
    protocol.CacheSettings();
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_ABSOLUTE;
    QByteArray program;
    if (!protocol.GenerateCuts(builder, settings, program, false))
        return {};
    return program;
}

} // namespace ToolpathTestKit
