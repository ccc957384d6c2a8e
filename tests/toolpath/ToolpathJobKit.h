#pragma once

// Generated toolpaths as the job a controller flavour receives, for the
// tests (and benchmarks) that read jobs back.

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "toolpath/CutBuilder.h"

#include <QByteArray>

namespace ToolpathTestKit {

enum class JobToolChange {
    Comment, // the flavour's default: a comment naming the tool
    Written, // a real change, "T{tool} M6"
    Probed, // a real change, then a tool length probe point ("@T")
};

// The job of the builder's toolpaths for a flavour, in the device units
// set, with absolute coordinates; empty when writing failed. commentChars
// replaces the flavour's comment characters when given.
inline QByteArray GenerateJob(CutBuilder &builder, const char *flavor,
                              JobToolChange toolChange = JobToolChange::Comment,
                              const char *commentChars = nullptr)
{
    UserDeviceDef device;
    device.Set(QLatin1StringView("GCodeFlavor"), QString::fromLatin1(flavor));
    if (commentChars)
        device.Set(QLatin1StringView("CommentChars"), QString::fromLatin1(commentChars));
    if (toolChange != JobToolChange::Comment)
        device.Set(QLatin1StringView("OutputToolChange"), true);
    if (toolChange == JobToolChange::Probed)
        device.Set(QLatin1StringView("HasToolLengthProbe"), true);
    Protocol_GCode_Custom protocol(
        UserGCodeBlockManager::StringToFlavor(QString::fromLatin1(flavor)));
    protocol.SetDevicePointer(&device);
    protocol.CacheSettings();
    if (toolChange != JobToolChange::Comment)
        protocol.UpdateGCodeBlocks(QStringLiteral("tool_change"), QStringLiteral("T{tool} M6"));
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_ABSOLUTE;
    QByteArray program;
    if (!protocol.GenerateCuts(builder, settings, program, false))
        return {};
    return program;
}

// The "linuxcnc" job in millimetres per minute. Sets the device units,
// which the calling fixture restores.
inline QByteArray LinuxCncJob(CutBuilder &builder)
{
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    return GenerateJob(builder, "linuxcnc");
}

} // namespace ToolpathTestKit
