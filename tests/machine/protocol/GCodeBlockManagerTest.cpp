#include "machine/protocol/GCodeBlockManager.h"

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct SubSpec {
    QByteArray text;
    int var = GV_NONE;
    bool optional = false;
    int modal = GM_NONE;
    bool comment = false;
    bool newline = false;
    bool starred = false;
    int line = 0;
};

struct ParseCase {
    const char *name;
    QByteArray text;
    QString error; // empty: the text must parse to subs
    std::vector<SubSpec> subs;
};

QString at(const char *message, int line, int column)
{
    return QString::fromLatin1(message).arg(line).arg(column);
}

const std::vector<ParseCase> &parseCases()
{
    static const std::vector<ParseCase> cases = {
        { "Empty", "", {}, {} },
        { "RapidWithOptionals",
          "G0 [X]{x}[Y]{y}",
          {},
          { { "G0 ", GV_NONE, false, GM_G0 }, { "X%1", GV_X, true }, { "Y%1", GV_Y, true } } },
        { "PlainVariable", "M3 S{spindlespeed}", {}, { { "M3 " }, { "S%1", GV_POWER } } },
        { "RawByte", "\\x18", {}, { { QByteArray(1, '\x18') } } },
        { "RawByteTooShort",
          "\\x1",
          at("Malformed hex code entry @ Line %1, Column %2", 1, 1),
          {} },
        { "RawByteNotHex", "G0\n\\xZZ", at("Invalid hex value @ Line %1, Column %2", 2, 1), {} },
        { "TwoCommandLetters",
          "[XY]{x}",
          at("Commands may only be 1 character @ Line %1, Column %2", 1, 3),
          {} },
        { "CommandNotALetter",
          "G0 [1]{x}",
          at("Invalid command character @ Line %1, Column %2", 1, 5),
          {} },
        { "CapitalVariable",
          "{X}",
          at("Invalid variable character @ Line %1, Column %2", 1, 2),
          {} },
        { "UnknownVariable",
          "{foo}",
          "Unknown variable provided: {foo}\nPlease see the documentation for valid variables.",
          {} },
        { "TwoVariablesJoin",
          "{x}{y}",
          "Unknown variable provided: {xy}\nPlease see the documentation for valid variables.",
          {} },
        { "OptionalNotClosed", "[X", "Failed to escape command: X\nMust be end with a ]", {} },
        { "VariableNotClosed", "X{x", "Failed to escape variable: x\nMust be end with a ]", {} },
        { "VariableInsideOptional",
          "[X{x}]",
          at("Failed to close optional command @ Line %1, Column %2", 1, 3),
          {} },
        { "ModeMarker", "|REL|", at("Invalid mode specified @ Line %1, Column %2", 1, 1), {} },
        { "Starred", "{*x}", {}, { { "%1", GV_X, false, GM_NONE, false, false, true } } },
        { "EscapedIsLiteral", "^[X]{x}^", {}, { { "[X]{x}" } } },
        { "CommentVariable",
          "(Tool {tool})",
          {},
          { { "(Tool ", GV_NONE, false, GM_NONE, true },
            { "%1", GV_TOOL, false, GM_NONE, true },
            { ")", GV_NONE, false, GM_NONE, true } } },
        { "LineCommentVariable",
          "G4 P{dwell} ; wait {dwell}",
          {},
          { { "G4 " },
            { "P%1", GV_DWELL },
            { " " },
            { "; wait ", GV_NONE, false, GM_NONE, true },
            { "%1", GV_DWELL, false, GM_NONE, true } } },
        // A variable alone on its line is glued to the line break and
        // written literally.
        { "VariableAfterBreak",
          "G0\n  {x}",
          {},
          { { "G0", GV_NONE, false, GM_G0 },
            { "\n  {x}", GV_NONE, false, GM_NONE, false, true } } },
        { "LinesNumbered",
          "G1\r\nX{x}",
          {},
          { { "G1", GV_NONE, false, GM_G1 },
            { "\r", GV_NONE, false, GM_NONE, false, true, false, 0 },
            { "\n", GV_NONE, false, GM_NONE, false, true, false, 1 },
            { "X%1", GV_X, false, GM_NONE, false, false, false, 2 } } },
        { "ErrorOnThirdLine",
          "G0\nG1\n  X{q}",
          "Unknown variable provided: {q}\nPlease see the documentation for valid variables.",
          {} },
        { "ColumnAfterUtf8",
          "(Fräse)\n[XY]",
          at("Commands may only be 1 character @ Line %1, Column %2", 2, 3),
          {} },
    };
    return cases;
}

class GCodeParseTest : public testing::TestWithParam<ParseCase> { };

TEST_P(GCodeParseTest, ParsesOrNamesTheFault)
{
    const ParseCase &c = GetParam();
    GCodeBlockManager engine;
    const GCodeBlock block = engine.ParseBlock(c.text);
    EXPECT_EQ(block.text, c.text);
    if (!c.error.isEmpty()) {
        EXPECT_FALSE(block.valid);
        EXPECT_EQ(block.error, c.error);
        return;
    }
    ASSERT_TRUE(block.valid) << block.error.toStdString();
    ASSERT_EQ(block.subs.size(), qsizetype(c.subs.size()));
    for (size_t i = 0; i < c.subs.size(); ++i) {
        SCOPED_TRACE(i);
        const GCodeSub &sub = block.subs[qsizetype(i)];
        const SubSpec &want = c.subs[i];
        EXPECT_EQ(sub.text, want.text);
        EXPECT_EQ(sub.var, want.var);
        EXPECT_EQ(sub.hasVar, want.var != GV_NONE);
        EXPECT_EQ(sub.optional, want.optional);
        EXPECT_EQ(sub.modal, want.modal);
        EXPECT_EQ(sub.comment, want.comment);
        EXPECT_EQ(sub.newline, want.newline);
        EXPECT_EQ(sub.starred, want.starred);
        if (want.line) {
            EXPECT_EQ(sub.line, want.line);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, GCodeParseTest, testing::ValuesIn(parseCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// The comment characters of the device change what starts a comment.
TEST(GCodeParseCommentsTest, DeviceCommentCharacters)
{
    GCodeBlockManager engine;
    engine.SetOptions('#', QChar(), false, false, false);
    GCodeBlock block = engine.ParseBlock("G0 #to end ^x^\nG1");
    ASSERT_TRUE(block.valid);
    ASSERT_EQ(block.subs.size(), 4);
    EXPECT_TRUE(block.subs[1].comment);
    EXPECT_EQ(block.subs[1].text, "#to end x"); // escapes still apply in the comment text
    EXPECT_TRUE(block.subs[2].newline);

    engine.SetOptions('#', '!', false, false, false);
    EXPECT_TRUE(engine.commentPairAdded);
    block = engine.ParseBlock("#a^b!G1");
    ASSERT_TRUE(block.valid);
    ASSERT_EQ(block.subs.size(), 2);
    EXPECT_TRUE(block.subs[0].comment);
    EXPECT_EQ(block.subs[0].text, "#a^b!"); // an escape inside a bracketed comment is text
    EXPECT_EQ(block.subs[1].modal, GM_G1);
}

// The device's "EscapeChar" replaces the escape characters of every engine.
TEST(GCodeParseCommentsTest, DeviceEscapeCharacters)
{
    UserDeviceDef device;
    device.Set(QLatin1String("EscapeChar"), QString());
    UserDeviceDef *previous = ENG.userDevice;
    ENG.userDevice = &device;
    GCodeBlockManager engine;
    const GCodeBlock block = engine.ParseBlock("^[X]{x}^");
    device.Set(QLatin1String("EscapeChar"), QStringLiteral("^"));
    GCodeBlockManager restore;
    ENG.userDevice = previous;

    ASSERT_TRUE(block.valid);
    ASSERT_EQ(block.subs.size(), 3);
    EXPECT_EQ(block.subs[0].text, "^");
    EXPECT_EQ(block.subs[1].text, "X%1");
    EXPECT_TRUE(block.subs[1].optional);
    EXPECT_EQ(block.subs[2].text, "^");
    EXPECT_EQ(GCodeBlockManager::EscapeStarts(), QStringLiteral("^"));
}

// Device units are global; every emission test leaves them in millimetres.
class GCodeEmitTest : public testing::Test {
protected:
    void SetUp() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        engine.SetOptions(';', QChar(), false, false, false);
        engine.LoadBlocks({ { "move_rapid", "G0 [X]{x}[Y]{y}[Z]{z}[A]{rot}" },
                            { "move_cut", "G1 [X]{x}[Y]{y}[F]{speed}" },
                            { "tool_on", "M3 S{spindlespeed}" },
                            { "progress", "{*progress_pcnt}" },
                            { "raster", "" },
                            { "dwell", "G4 P{dwell}" },
                            { "abort", "\\x18" },
                            { "relative", "G91\nG0 [X]{x}" },
                            { "metric_modal", "G21" },
                            { "imperial_modal", "G20" },
                            { "broken", "[XY]" } },
                          {});
        vars.verbose = false;
    }
    void TearDown() override { ENG.deviceUnits.SetUnits(UNITS_MM_SEC); }

    QByteArray expand(const QString &key, bool force = false)
    {
        QByteArray out;
        EXPECT_TRUE(engine.Emit(key, out, &vars, force)) << key.toStdString();
        return out;
    }

    GCodeBlockManager engine;
    VarStates vars;
};

// One stream of emissions; each step sets values and expects the bytes.
TEST_F(GCodeEmitTest, OptionalWordsAndModalSuppression)
{
    struct Step {
        const char *what;
        std::function<void(VarStates &)> set;
        QString key;
        QByteArray expected;
    };
    const std::vector<Step> steps = {
        { "first rapid",
          [](VarStates &v) {
              v.SetValue(GV_X, false, 10);
              v.SetValue(GV_Y, false, 20);
          },
          "move_rapid", "G0 X10Y20\n" },
        { "unchanged rapid writes nothing", [](VarStates &) {}, "move_rapid", "" },
        { "one axis moved", [](VarStates &v) { v.SetValue(GV_X, false, 11); }, "move_rapid",
          "X11\n" },
        { "cut switches the motion word", [](VarStates &v) { v.SetValue(GV_SPEED, false, 25); },
          "move_cut", "G1 F1500\n" },
        { "a 0.0001 change below precision is still new",
          [](VarStates &v) { v.SetValue(GV_X, false, 11.0001f); }, "move_cut", "X11\n" },
        { "relative value once", [](VarStates &v) { v.SetValue(GV_Y, true, 5); }, "move_cut",
          "Y5\n" },
        { "axis without coordinate dropped once",
          [](VarStates &v) {
              v.SetValue(GV_X, false, 3);
              v.vars[GV_X].emitNext = false;
          },
          "move_cut", "Y20\n" },
        { "unset plain variable writes its letters only", [](VarStates &) {}, "tool_on", "M3 \n" },
        { "power list",
          [](VarStates &v) {
              v.powerValues = { 10, 20.25f };
          },
          "tool_on", "M3 S10:20.3\n" },
        { "empty raster falls back to the cut move",
          [](VarStates &v) {
              v.powerValues.clear();
              v.SetValue(GV_X, false, 4);
          },
          "raster", "X4\n" },
    };
    int ran = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.set(vars);
        EXPECT_EQ(expand(step.key), step.expected);
        ++ran;
    }
    EXPECT_EQ(ran, int(steps.size()));
}

TEST_F(GCodeEmitTest, StarredProgressLine)
{
    vars.SetValue(GV_PROGRESS, false, 50);
    EXPECT_EQ(expand("progress"), "50\n");
    EXPECT_EQ(expand("progress"), ""); // unchanged: the whole line is dropped
    vars.SetValue(GV_PROGRESS, false, 150);
    EXPECT_EQ(expand("progress"), "100\n");
    // 100 is what was remembered, so 150 stays new at every emission.
    EXPECT_EQ(expand("progress"), "100\n");
    EXPECT_EQ(expand("progress", true), "100\n");
}

TEST_F(GCodeEmitTest, ForceWritesEveryVariable)
{
    EXPECT_EQ(expand("move_cut", true), "G1 X0Y0F0\n");
    vars.vars[GV_Y].emitNext = false;
    EXPECT_EQ(expand("move_cut", true), "G1 X0F0\n");
    EXPECT_EQ(expand("move_cut", true), "G1 X0Y0F0\n");
}

TEST_F(GCodeEmitTest, MissingOrBrokenBlocksWriteNothing)
{
    QByteArray out = "kept";
    EXPECT_FALSE(engine.Emit(QStringLiteral("nope"), out, &vars, false));
    EXPECT_FALSE(engine.Emit(QStringLiteral("broken"), out, &vars, false));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(engine.allBlocksValid);
    EXPECT_EQ(engine.blockErrors.value("broken"),
              at("Commands may only be 1 character @ Line %1, Column %2", 1, 3));
}

TEST_F(GCodeEmitTest, UnitsAndPrecision)
{
    vars.SetValue(GV_SPEED, false, 25);
    vars.SetValue(GV_X, false, 25.4f);
    vars.SetValue(GV_DWELL, false, 1);
    EXPECT_EQ(expand("move_cut"), "G1 X25.4F1500\n");
    EXPECT_EQ(expand("dwell"), "G4 P1\n");

    ENG.deviceUnits.SetUnits(UNITS_IN_MIN);
    vars.Reset();
    vars.verbose = false;
    QByteArray out;
    EXPECT_TRUE(engine.EmitModal(GM_IMPERIAL, out, &vars));
    EXPECT_EQ(out, "G20;Restore imperial mode\n");
    EXPECT_EQ(engine.coordPrecision, 4);
    vars.SetValue(GV_SPEED, false, 25);
    vars.SetValue(GV_X, false, 25.4f);
    vars.SetValue(GV_DWELL, false, 1);
    EXPECT_EQ(expand("move_cut"), "G1 X1F59.055\n");
    EXPECT_EQ(expand("dwell"), "G4 P1\n"); // a time, not a distance

    ENG.deviceUnits.SetUnits(UNITS_IN_MM_MIN);
    vars.SetValue(GV_SPEED, false, 50);
    EXPECT_EQ(expand("move_cut"), "F118.11\n");

    ENG.deviceUnits.SetUnits(UNITS_IN_MIN);
    // The rotary axis counts degrees (or the rotary's own units): no inch
    // factor, while X beside it is converted.
    engine.LoadBlocks({ { "turn", "G1 [X]{x}[A]{rot}" } }, {});
    vars.Reset();
    vars.SetValue(GV_X, false, 50.8f);
    vars.SetValue(GV_ROT, false, 90);
    EXPECT_EQ(expand("turn"), "G1 X2A90\n");
    vars.SetValue(GV_ROT, true, -45);
    EXPECT_EQ(expand("turn"), "G1 A-45\n");
}

TEST_F(GCodeEmitTest, WorkspaceSignAndSwap)
{
    engine.SetOptions(';', QChar(), false, true, false);
    engine.LoadBlocks({ { "move_rapid", "G0 [X]{x}[Y]{y}" } }, {});
    vars.SetValue(GV_X, false, 10);
    vars.SetValue(GV_Y, false, 2);
    EXPECT_EQ(expand("move_rapid"), "G0 X-10Y-2\n");

    engine.SetOptions(';', QChar(), false, false, true);
    vars.Reset();
    vars.SetValue(GV_X, false, 10);
    vars.SetValue(GV_Y, false, 2);
    EXPECT_EQ(expand("move_rapid"), "G0 X2Y10\n");
}

TEST_F(GCodeEmitTest, DistanceModeIsRestored)
{
    vars.SetValue(GV_X, false, 5);
    EXPECT_EQ(expand("relative"), "G91\nG0 X5\n");
    EXPECT_FALSE(engine.absoluteCurrent);
    EXPECT_TRUE(engine.absoluteWanted);
    vars.SetValue(GV_X, false, 6);
    EXPECT_EQ(expand("move_rapid"), "G90;Restore absolute mode\nX6\n");
    EXPECT_TRUE(engine.absoluteCurrent);

    engine.SetOptions(';', QChar(), true, false, false);
    QByteArray out;
    EXPECT_TRUE(engine.EmitModal(GM_G91, out, &vars));
    EXPECT_TRUE(engine.EmitModal(GM_G0, out, &vars));
    EXPECT_FALSE(engine.EmitModal(GM_NONE, out, &vars));
    EXPECT_EQ(out, "G91\nG0 ");
    EXPECT_EQ(vars.vars[GV_DISTANCE_MODE].value, 0);
}

TEST_F(GCodeEmitTest, RealtimeBytesOnGrbl)
{
    EXPECT_EQ(expand("abort"), "\x18\n");
    engine.flavor = GCodeFlavor_Grbl;
    EXPECT_EQ(expand("abort"), "\x18");
    engine.flavor = GCodeFlavor_UCCNC;
    engine.coordPrecision = 4;
    QByteArray out;
    EXPECT_TRUE(engine.EmitModal(GM_METRIC, out, &vars));
    EXPECT_EQ(out, "");
    EXPECT_EQ(engine.coordPrecision, 4);
}

// Names from projects and libraries must not end their comment and run as
// G-code; user templates stay as written, UTF-8 included.
TEST_F(GCodeEmitTest, NamesStayInsideComments)
{
    EXPECT_EQ(engine.CommentLine(QStringLiteral("Pocket\nG0 Z-30")), ";Pocket G0 Z-30\n");

    engine.SetOptions('(', ')', false, false, false);
    EXPECT_EQ(engine.CommentLine(QStringLiteral("Pocket\r\nG0 Z-30")), "(Pocket  G0 Z-30)\n");
    EXPECT_EQ(engine.CommentLine(QStringLiteral("a(b)c\x01\td")), "(a b cd)\n");
    engine.LoadBlocks({ { "tool_change", "(Tool {tool_name}) M6 T{tool}" } }, {});
    vars.SetToolName(QStringLiteral("End)\nG0"));
    vars.SetValue(GV_TOOL, false, 2);
    EXPECT_EQ(expand("tool_change"), "(Tool End  G0) M6 T2\n");

    engine.LoadBlocks({ { "start_user", "(Fräse {tool_name})\nG0 X1 (ok)" } }, {});
    vars.SetToolName(QStringLiteral("Ø6 mm"));
    EXPECT_EQ(expand("start_user"), QStringLiteral("(Fräse Ø6 mm)\nG0 X1 (ok)\n").toUtf8());

    engine.SetOptions(QChar(), QChar(), false, false, false);
    EXPECT_EQ(engine.CommentLine(QStringLiteral("nothing")), QByteArray());
    engine.SetOptions(';', QChar(), true, false, false);
    EXPECT_EQ(engine.CommentLine(QStringLiteral("nothing")), QByteArray());
}

TEST(GCodeCatalogueTest, KeysAndTitles)
{
    GCodeBlockManager engine;
    ASSERT_EQ(engine.blockKeys.size(), 42);
    EXPECT_EQ(engine.blockKeys.mid(0, 4),
              QList<QString>({ "header", "header_rotary", "header_plane", "home" }));
    EXPECT_EQ(engine.blockKeys.mid(39),
              QList<QString>({ "metric_modal", "imperial_modal", "work_offset" }));
    EXPECT_EQ(engine.blockInfo.size(), 39);
    EXPECT_FALSE(engine.blockInfo.contains("print_progress"));
    EXPECT_FALSE(engine.blockInfo.contains("raster"));
    EXPECT_EQ(engine.blockInfo.value("get_status").first, QStringLiteral("Get Status"));
}

struct NumCase {
    float value;
    int decimals;
    const char *text;
};

TEST(GCodeNumPrintTest, Examples)
{
    const NumCase cases[] = {
        { 1.5f, 3, "1.5" },
        { 2, 3, "2" },
        { 0.05f, 3, "0.05" },
        { 0.9996f, 3, "1" },
        { 1234.5678f, 3, "1234.568" },
        { -1.5f, 3, "-1.5" },
        { -0.0001f, 3, "-0" },
        { -1.25f, 1, "-1.3" },
        { 0.4f, 0, "0" },
        { -0.5f, 0, "-1" },
        { 0.5f, 0, "1" },
        { 10.25f, -1, "10.3" },
        { 0, 3, "0" },
        { 1e12f, 2, "2147483520" },
        { NAN, 3, "0" },
        { 123.000001f, 9, "123" },
    };
    int ran = 0;
    for (const NumCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GCodeBlockManager::Number(c.value, c.decimals), QByteArray(c.text));
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

// Against exact decimal rounding of the float, read back without the locale.
TEST(GCodeNumPrintTest, RandomValuesReadBackRounded)
{
    std::mt19937 random(20261217);
    std::uniform_real_distribution<float> values(-1e6f, 1e6f);
    std::uniform_int_distribution<int> precisions(0, 6);
    const int count = 1000000;
    int failures = 0;
    for (int i = 0; i < count && failures < 10; ++i) {
        const float value = values(random);
        const int decimals = precisions(random);
        char text[32];
        const int length = GCodeBlockManager::NumPrint(text, value, decimals);
        const std::string s(text, size_t(length));
        double parsed = 0;
        const auto result = std::from_chars(text, text + length, parsed);
        const double scale = std::pow(10.0, decimals);
        const double expected = std::round(double(value) * scale) / scale;
        const bool ok = result.ec == std::errc() && result.ptr == text + length
            && s.find_first_of("eE,") == std::string::npos
            && (s.find('.') == std::string::npos || s.back() != '0') && parsed == expected;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << value << " at " << decimals << " gave " << s;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(GCodeNumPrintTest, PrecisionFixAndRealtimeBytes)
{
    GCodeBlockManager engine;
    EXPECT_FLOAT_EQ(engine.PrecisionFix(1.23456f, false), 1.235f);
    EXPECT_FLOAT_EQ(engine.PrecisionFix(-1.25f, true), -1.3f);
    int realtime = 0;
    for (int byte = 0; byte < 256; ++byte)
        realtime += GCodeBlockManager::IsGrblRealtimeCommand(static_cast<unsigned char>(byte));
    EXPECT_EQ(realtime, 4 + 2 + 8 + 6 + 2);
    EXPECT_TRUE(GCodeBlockManager::IsGrblRealtimeCommand('?'));
    EXPECT_FALSE(GCodeBlockManager::IsGrblRealtimeCommand(0x98));
}

} // namespace
