#pragma once

// A fixed tool setter for rigs that measure tool lengths against the
// scripted controller: its definition, the controller's answers to the
// probing moves, and a rig set up to run the cycle ("tool_probe" block).

#include "FakeGrbl.h"
#include "GrblRig.h"

#include "cnc/tools/CNCProbeDefinition.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include <QList>
#include <QString>

#include <memory>

namespace OstraneTest {

inline CNCProbeDefinition RigToolSetter()
{
    return CNCProbeDefinition(PROBE_TOOL, ToolPosition(-10, -20, -30), ToolPosition(), std::nullopt,
                              std::nullopt, 25.0f, std::nullopt, std::nullopt, std::nullopt, 40,
                              2.5f, 0.5f, std::nullopt, std::nullopt, 5.0f, ToolPosition(),
                              QStringLiteral("Setter"));
}

// Answers each probing move with a report: touched ("…:1") at the given
// heights, in turn, or missed (":0") once they run out.
inline FakeGrbl::Script ToolSetterReports(QList<float> heights)
{
    auto remaining = std::make_shared<QList<float>>(std::move(heights));
    return [remaining](const QByteArray &line, int) -> QByteArray {
        if (!line.startsWith("G38.2"))
            return {};
        if (remaining->isEmpty())
            return "[PRB:-10.000,-20.000,0.000:0]\r\nok";
        const float z = remaining->takeFirst();
        return "[PRB:-10.000,-20.000," + QByteArray::number(z, 'f', 3) + ":1]\r\nok";
    };
}

// Gives the rig's device the tool setter and makes its cycle the
// protocol's "tool_probe" block; call it once the rig has started.
inline void InstallToolSetter(GrblRig &rig)
{
    rig.device.Probes.insert(QStringLiteral("Setter"), RigToolSetter());
    Protocol_GCode_Custom &protocol = *rig.protocol;
    protocol.UpdateGCodeBlocks(
        QStringLiteral("tool_probe"),
        QString::fromLatin1(protocol.GetToolLengthProbeCommands(RigToolSetter())));
}

} // namespace OstraneTest
