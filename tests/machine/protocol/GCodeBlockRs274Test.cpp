// The default blocks of the flavours a stand-alone interpreter understands,
// expanded into a small job and run through LinuxCNC's rs274: it must accept
// the program, and its canonical moves must be exactly the ones we meant.
// Names holding line breaks or comment ends must stay comments.
#include "machine/protocol/GCodeBlockManager.h"
#include "machine/protocol/UserGCodeBlockManager.h"

#include "Rs274Runner.h"
#include "TestSupport.h"
#include "core/Engine.h"
#include "core/UnitConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Rs274Case {
    const char *flavor;
    bool inch;
    bool parenComments; // "()" device comments, else ";"
};

const Rs274Case kRs274Cases[] = {
    { "linuxcnc", false, true }, { "linuxcnc", true, false },    { "generic", false, false },
    { "generic", true, true },   { "mach", false, true },        { "mach", true, false },
    { "masso", false, true },    { "masso", true, false },       { "centroid", false, false },
    { "centroid", true, true },  { "buildbotics", false, true }, { "redline", true, false },
};

void PrintTo(const Rs274Case &c, std::ostream *os)
{
    *os << c.flavor << (c.inch ? " inch" : " mm") << (c.parenComments ? " ()" : " ;");
}

struct Move {
    bool feed;
    double x, y, z; // millimetres
    double a; // degrees
};

class GCodeBlockRs274Test : public OstraneTest::TempFolderTest,
                            public testing::WithParamInterface<Rs274Case> {
protected:
    void TearDown() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        TempFolderTest::TearDown();
    }
};

TEST_P(GCodeBlockRs274Test, InterpreterRunsTheDefaultBlocks)
{
    const Rs274Case &c = GetParam();
    ENG.deviceUnits.SetUnits(c.inch ? UNITS_IN_MIN : UNITS_MM_MIN);
    GCodeBlockManager engine;
    engine.SetOptions(c.parenComments ? '(' : ';', c.parenComments ? ')' : QChar(), false, false,
                      false);
    UserGCodeBlockManager flavours(&engine);
    flavours.SetFlavor(UserGCodeBlockManager::StringToFlavor(c.flavor));
    // A user block that puts a library's tool name into a template comment.
    flavours.userBlocks = { { "op_start", QStringLiteral("(Op {tool_name})") } };
    flavours.LoadDefaultGCode();
    flavours.ReconcileGCodeBlocks(false);
    ASSERT_TRUE(engine.allBlocksValid);

    VarStates vars;
    vars.verbose = false;
    QByteArray job;
    ASSERT_TRUE(engine.EmitModal(c.inch ? GM_IMPERIAL : GM_METRIC, job, &vars));
    job += engine.CommentLine(QStringLiteral("Pocket\nG0 Z-30"));
    vars.SetToolName(QStringLiteral("End)\nG0 X99 (x"));
    vars.SetValue(GV_TOOL, false, 2);
    vars.SetValue(GV_POWER, false, 1000);
    for (const char *key : { "op_start", "tool_change", "tool_on" })
        ASSERT_TRUE(engine.Emit(QString::fromLatin1(key), job, &vars, false)) << key;

    // The rotary axis turns in degrees in inch jobs too.
    const Move moves[]
        = { { false, 10, 20, 5, 0 }, { true, 11, 20, -1, 0 }, { false, 11, 20, 5, 22.918 } };
    vars.SetValue(GV_SPEED, false, 25); // mm/s
    for (const Move &m : moves) {
        vars.SetValue(GV_X, false, float(m.x));
        vars.SetValue(GV_Y, false, float(m.y));
        vars.SetValue(GV_Z, false, float(m.z));
        vars.SetValue(GV_ROT, false, float(m.a));
        ASSERT_TRUE(engine.Emit(m.feed ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"),
                                job, &vars, false));
        if (&m == &moves[1]) {
            vars.SetValue(GV_DWELL, false, 1);
            ASSERT_TRUE(engine.Emit(QStringLiteral("dwell"), job, &vars, false));
        }
    }
    for (const char *key : { "tool_off", "zero_all", "end_cmd" })
        ASSERT_TRUE(engine.Emit(QString::fromLatin1(key), job, &vars, false)) << key;

    const QString program = writeFile("job.ngc", job);
    const QString tools = writeFile("tool.tbl", "T1 P1 D6 Z0 ;\nT2 P2 D3 Z0 ;\n");
    const QString output = OstraneTest::RunRs274(path(), program, tools);
    ASSERT_FALSE(output.isEmpty()) << job.toStdString();

    // The moves are written in program units.
    const double unit = c.inch ? 25.4 : 1.0;
    const double tolerance = c.inch ? 0.00006 : 0.0006;
    int index = 0;
    for (const OstraneTest::Rs274Canon::Move &move : OstraneTest::ReadRs274Canon(output).moves) {
        if (move.arc)
            continue;
        ASSERT_LT(index, int(std::size(moves))) << output.toStdString();
        const Move &want = moves[index];
        SCOPED_TRACE(move.line.toStdString());
        EXPECT_EQ(move.feed, want.feed);
        EXPECT_NEAR(move.x / unit, want.x / unit, tolerance);
        EXPECT_NEAR(move.y / unit, want.y / unit, tolerance);
        EXPECT_NEAR(move.z / unit, want.z / unit, tolerance);
        EXPECT_NEAR(move.a, want.a, 0.0006);
        ++index;
    }
    EXPECT_EQ(index, int(std::size(moves))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("DWELL(1.0000)"))) << output.toStdString();
    const QString feed = c.inch ? QStringLiteral("SET_FEED_RATE(59.0550)")
                                : QStringLiteral("SET_FEED_RATE(1500.0000)");
    EXPECT_TRUE(output.contains(feed)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("SET_SPINDLE_SPEED(0, 1000.0000)")))
        << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Flavours, GCodeBlockRs274Test, testing::ValuesIn(kRs274Cases),
                         [](const auto &info) {
                             return std::string(info.param.flavor)
                                 + (info.param.inch ? "Inch" : "Metric")
                                 + (info.param.parenComments ? "Paren" : "Semicolon");
                         });

} // namespace
