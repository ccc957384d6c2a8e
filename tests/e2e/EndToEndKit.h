#pragma once

// The sample projects of the end-to-end tests, kept in tests/data/e2e, and
// the path a user's job takes: open the file, generate the toolpaths, write
// the job for a controller flavour, read it back with LinuxCNC's interpreter.

#include "../machine/protocol/Rs274Runner.h"
#include "../toolpath/ToolpathTestKit.h"

#include "core/UnitConv.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/UserDeviceDef.h"
#include "shapes/TextShape.h"
#include "text/CZFont.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace EndToEnd {

using namespace ToolpathTestKit;

inline QString SampleFolder()
{
    return QDir(QStringLiteral(OSTRANE_TEST_SOURCE_DIR)).filePath(QStringLiteral("../data/e2e"));
}

inline QString SamplePath(const char *name)
{
    return QDir(SampleFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".rane"));
}

// What the interpreter did with a job.
struct Canon {
    struct Move {
        bool feed;
        double x, y, z; // millimetres
        int tool; // the tool loaded when the move ran, 0 before any
    };
    QList<Move> moves;
    QList<int> toolChanges; // tools in the order they were loaded
    QString text;
};

// The canonical moves of an interpreter run, in millimetres.
inline Canon ReadCanon(const QString &output)
{
    static const QRegularExpression motion(
        QStringLiteral(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(([-\d.]+), ([-\d.]+), ([-\d.]+),)"));
    static const QRegularExpression arc(
        QStringLiteral(R"(ARC_FEED\(([-\d.]+), ([-\d.]+), [-\d.]+, [-\d.]+, -?\d+, ([-\d.]+),)"));
    static const QRegularExpression change(QStringLiteral(R"(CHANGE_TOOL\((\d+)\))"));
    Canon canon;
    canon.text = output;
    double unit = 1.0;
    int tool = 0;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("USE_LENGTH_UNITS(CANON_UNITS_INCHES)")))
            unit = 25.4;
        else if (line.contains(QLatin1String("USE_LENGTH_UNITS(CANON_UNITS_MM)")))
            unit = 1.0;
        if (const auto c = change.match(line); c.hasMatch()) {
            tool = c.captured(1).toInt();
            canon.toolChanges.append(tool);
        } else if (const auto m = motion.match(line); m.hasMatch()) {
            canon.moves.append({ m.captured(1) == QLatin1String("STRAIGHT_FEED"),
                                 m.captured(2).toDouble() * unit, m.captured(3).toDouble() * unit,
                                 m.captured(4).toDouble() * unit, tool });
        } else if (const auto a = arc.match(line); a.hasMatch()) {
            canon.moves.append({ true, a.captured(1).toDouble() * unit,
                                 a.captured(2).toDouble() * unit, a.captured(3).toDouble() * unit,
                                 tool });
        }
    }
    return canon;
}

// The job of the generated toolpaths for one flavour, with absolute
// coordinates and the tool change written as a real change.
inline QByteArray WriteJob(CutBuilder &builder, const char *flavor, const char *commentChars = "()")
{
    UserDeviceDef device;
    device.Set(QLatin1StringView("GCodeFlavor"), QString::fromLatin1(flavor));
    device.Set(QLatin1StringView("CommentChars"), QString::fromLatin1(commentChars));
    device.Set(QLatin1StringView("OutputToolChange"), true);
    Protocol_GCode_Custom protocol(
        UserGCodeBlockManager::StringToFlavor(QString::fromLatin1(flavor)));
    protocol.SetDevicePointer(&device);
    protocol.CacheSettings();
    protocol.UpdateGCodeBlocks(QStringLiteral("tool_change"), QStringLiteral("T{tool} M6"));
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_ABSOLUTE;
    QByteArray program;
    if (!protocol.GenerateCuts(builder, settings, program, false))
        return {};
    return program;
}

} // namespace EndToEnd
