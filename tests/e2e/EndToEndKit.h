#pragma once

// The sample projects of the end-to-end tests, kept in tests/data/e2e, and
// the path a user's job takes: open the file, generate the toolpaths, write
// the job for a controller flavour, read it back with LinuxCNC's interpreter.

#include "../toolpath/ToolpathJobKit.h"
#include "../toolpath/ToolpathTestKit.h"

#include "Rs274Runner.h"

#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "shapes/TextShape.h"
#include "core/CZFont.h"

#include <QDir>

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

using Canon = OstraneTest::Rs274Canon;
using OstraneTest::ReadRs274Canon;

// The job of the generated toolpaths for one flavour, with absolute
// coordinates and the tool change written as a real change.
inline QByteArray WriteJob(CutBuilder &builder, const char *flavor, const char *commentChars = "()")
{
    return GenerateJob(builder, flavor, JobToolChange::Written, commentChars);
}

} // namespace EndToEnd
