#include "machine/protocol/UserGCodeBlockManager.h"

#include "CapturedLog.h"
#include "TestSupport.h"
#include "machine/protocol/GCodeBlockManager.h"

#include <gtest/gtest.h>

#include <QSet>

// Found by argument lookup, so failures print the values.
void PrintTo(const GCFValues &v, std::ostream *os)
{
    *os << v.AllowComms << v.DwellIsMilliseconds << v.UseHardwareFlow << v.EnableDTR
        << v.IsTextBased << " S" << v.S_Scale << " baud " << v.BaudRate << " mode "
        << v.TransferMode << " buffer " << v.TargetBufferSize << " ."
        << v.SaveFileExtension.toStdString();
}

namespace {

struct GCFRow {
    const char *key;
    GCFValues values;
};

// Flags: AllowComms, DwellIsMilliseconds, UseHardwareFlow, EnableDTR,
// IsTextBased; then S_Scale, BaudRate, TransferMode, TargetBufferSize,
// SaveFileExtension.
const GCFRow kGcfTable[] = {
    { "base", { false, false, false, false, true, 1, 115200, 0, 128, "" } },
    { "grbl", { true, false, false, false, true, 1000, 115200, 0, 127, "nc" } },
    { "grbl_m3", { true, false, false, false, true, 255, 115200, 0, 127, "nc" } },
    { "grblhal", { true, false, false, false, true, 1000, 115200, 0, 127, "nc" } },
    { "fluidnc", { true, false, false, false, true, 1000, 115200, 0, 127, "nc" } },
    { "gerbil_stm", { true, true, false, false, true, 1000, 230400, 0, 250, "nc" } },
    { "wecreat", { false, false, false, false, false, 0, 0, 0, 0, "" } },
    { "wecreat_http", { false, false, false, false, false, 0, 0, 0, 0, "" } },
    { "smoothie", { true, true, true, true, true, 1, 115200, 0, 248, "gcode" } },
    { "marlin", { true, true, false, false, true, 255, 250000, 0, 127, "gcode" } },
    { "linuxcnc", { false, false, false, false, true, 1, 115200, 0, 128, "ngc" } },
    { "uccnc", { false, false, false, false, true, 1, 115200, 0, 128, "nc" } },
    { "rrf", { true, true, false, true, true, 1, 9600, 0, 128, "gcode" } },
    { "rrf_http", { true, true, false, true, true, 1, 9600, 0, 128, "gcode" } },
    { "creality_falcon", { false, false, false, false, false, 0, 0, 0, 0, "" } },
    { "masso", { false, false, false, false, true, 1, 115200, 0, 128, "nc" } },
    { "generic", { false, false, false, false, true, 1, 115200, 0, 128, "" } },
    { "mach", { false, false, false, false, true, 1, 115200, 0, 128, "tap" } },
    { "buildbotics", { false, false, false, false, true, 1, 115200, 0, 128, "nc" } },
    { "ddcs", { false, false, false, false, true, 1, 115200, 0, 128, "tap" } },
    { "redline", { false, false, false, false, true, 1, 115200, 0, 128, "ngc" } },
    { "richauto", { false, false, false, false, true, 1, 115200, 0, 128, "nc" } },
    { "ncstudio", { false, false, false, false, true, 1, 115200, 0, 128, "nc" } },
    { "centroid", { false, false, false, false, true, 1, 115200, 0, 128, "cnc" } },
};

TEST(UserGCodeFlavorTest, ProfilesResolveToTheTable)
{
    GCodeBlockManager engine;
    UserGCodeBlockManager flavours(&engine);
    ASSERT_EQ(flavours.gcfValues.size(), GCodeFlavorCount);
    int row = 0;
    for (const GCFRow &expected : kGcfTable) {
        SCOPED_TRACE(expected.key);
        const GCodeFlavor flavor = UserGCodeBlockManager::StringToFlavor(expected.key);
        EXPECT_EQ(flavor, row);
        EXPECT_EQ(UserGCodeBlockManager::FlavorToString(flavor), QLatin1String(expected.key));
        EXPECT_EQ(flavours.GetGCFVal(flavor), expected.values);
        ++row;
    }
    EXPECT_EQ(row, GCodeFlavorCount);
    EXPECT_EQ(flavours.GetGCFVal(static_cast<GCodeFlavor>(99)), kGcfTable[0].values);
}

TEST(UserGCodeFlavorTest, NamesAndKeys)
{
    EXPECT_EQ(UserGCodeBlockManager::StringToFlavor("GRBL"), GCodeFlavor_Base);
    EXPECT_EQ(UserGCodeBlockManager::StringToFlavor(""), GCodeFlavor_Base);
    EXPECT_EQ(UserGCodeBlockManager::StringToFlavor("grbl_m3"), GCodeFlavor_GrblM3);
    EXPECT_EQ(UserGCodeBlockManager::FlavorToDisplayName(GCodeFlavor_Base), "ERROR");
    EXPECT_EQ(UserGCodeBlockManager::FlavorToDisplayName(GCodeFlavor_Centroid), "Centroid / Acorn");
    EXPECT_EQ(UserGCodeBlockManager::FlavorToString(static_cast<GCodeFlavor>(24)), QString());
    EXPECT_EQ(UserGCodeBlockManager::FlavorToDisplayName(static_cast<GCodeFlavor>(-1)), QString());
    EXPECT_EQ(UserGCodeBlockManager::FlavorTypes().size(), GCodeFlavorCount);
    const QList<GCodeFlavor> &offered = UserGCodeBlockManager::GCodeDisplayFlavors();
    EXPECT_EQ(offered.size(), 20);
    for (GCodeFlavor hidden : { GCodeFlavor_Base, GCodeFlavor_WeCreat, GCodeFlavor_WeCreatHttp,
                                GCodeFlavor_CrealityFalcon })
        EXPECT_FALSE(offered.contains(hidden)) << hidden;
}

struct MergeCase {
    const char *flavor;
    const char *key;
    QByteArray text; // the template the engine holds
};

TEST(UserGCodeFlavorTest, DefaultBlocksInherit)
{
    const MergeCase cases[] = {
        // an empty own text never clears an inherited block
        { "smoothie", "pierce", "M3\nG1 F100 S{power}\nG4 P{dwell}\nG1 S0\nG0\nM5" },
        { "smoothie", "fire_on", "fire {power}" },
        // a blank does
        { "masso", "home_x", " " },
        { "masso", "probe", "G38.2 [X]{x}[Y]{y}[Z]{z} F{speed}" },
        { "ddcs", "probe", "G38.2 [Z]{z} F{speed}" },
        { "ddcs", "zero_all", "G10 L20 P1 X0Y0Z0" },
        { "grbl_m3", "abort", "\\x18" },
        { "grbl_m3", "tool_on", "M3" },
        { "gerbil_stm", "home", "$H" },
        { "rrf_http", "header", "G00 G17" },
        { "mach", "raster", "" }, // inherits base's defaults, not linuxcnc's
        { "centroid", "raster", "S{power}\nG1 [X]{x}[Y]{y}[Z]{z}[A]{rot}[F]{speed}" },
    };
    int ran = 0;
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(std::string(c.flavor) + " " + c.key);
        GCodeBlockManager engine;
        UserGCodeBlockManager flavours(&engine);
        flavours.SetFlavor(UserGCodeBlockManager::StringToFlavor(c.flavor));
        flavours.LoadDefaultGCode();
        flavours.ReconcileGCodeBlocks(false);
        GCodeBlock block;
        ASSERT_TRUE(engine.GetBlock(c.key, block));
        EXPECT_EQ(block.text, c.text);
        EXPECT_EQ(block.defaultText, c.text);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(UserGCodeFlavorTest, GrblAbortIsOneRealtimeByte)
{
    GCodeBlockManager engine;
    UserGCodeBlockManager flavours(&engine);
    flavours.SetFlavor(GCodeFlavor_GrblM3);
    flavours.LoadDefaultGCode();
    flavours.ReconcileGCodeBlocks(false);
    EXPECT_EQ(engine.flavor, GCodeFlavor_GrblM3);
    QByteArray out;
    VarStates vars;
    ASSERT_TRUE(engine.Emit(QStringLiteral("abort"), out, &vars, false));
    EXPECT_EQ(out, QByteArray(1, '\x18'));
}

// Every default block of every flavour must parse, or a new device starts
// with blocks that silently write nothing.
TEST(UserGCodeFlavorTest, EveryDefaultBlockParses)
{
    int checked = 0;
    for (int f = 0; f < GCodeFlavorCount; ++f) {
        GCodeBlockManager engine;
        engine.SetOptions(';', QChar(), false, false, false);
        UserGCodeBlockManager flavours(&engine);
        flavours.SetFlavor(static_cast<GCodeFlavor>(f));
        flavours.LoadDefaultGCode();
        flavours.ReconcileGCodeBlocks(true);
        const bool hasDefaults = f != GCodeFlavor_WeCreat && f != GCodeFlavor_WeCreatHttp
            && f != GCodeFlavor_CrealityFalcon;
        SCOPED_TRACE(
            UserGCodeBlockManager::FlavorToString(static_cast<GCodeFlavor>(f)).toStdString());
        EXPECT_EQ(engine.blocks.size(), hasDefaults ? 46 : 0);
        EXPECT_TRUE(engine.allBlocksValid) << engine.blockErrors.keys().join(",").toStdString();
        checked += int(engine.blocks.size());
    }
    EXPECT_EQ(checked, 21 * 46);
}

TEST(UserGCodeFlavorTest, UserBlocksOverrideUnlessDefaultsOnly)
{
    GCodeBlockManager engine;
    UserGCodeBlockManager flavours(&engine);
    flavours.SetFlavor(GCodeFlavor_Grbl);
    // An empty user text is the user's choice too: nothing is written.
    flavours.userBlocks = { { "tool_on", QStringLiteral("M4") },
                            { "not_a_block", QStringLiteral("M0") },
                            { "home", QString() } };
    flavours.LoadDefaultGCode();
    flavours.ReconcileGCodeBlocks(true);
    EXPECT_EQ(engine.GetBlockTemplate("tool_on"), "M3 S{spindlespeed}");
    flavours.ReconcileGCodeBlocks(false);
    GCodeBlock block;
    ASSERT_TRUE(engine.GetBlock("tool_on", block));
    EXPECT_EQ(block.text, "M4");
    EXPECT_EQ(block.defaultText, "M3 S{spindlespeed}");
    EXPECT_FALSE(engine.blocks.contains("not_a_block"));
    QByteArray out;
    VarStates vars;
    EXPECT_TRUE(engine.Emit(QStringLiteral("home"), out, &vars, false));
    EXPECT_EQ(out, QByteArray());
    EXPECT_EQ(engine.GetBlockTemplate("home"), QString());

    // A flavour without defaults runs no block at all, user texts included.
    flavours.SetFlavor(GCodeFlavor_WeCreat);
    flavours.ReconcileGCodeBlocks(false);
    EXPECT_TRUE(engine.blocks.isEmpty());
}

class UserGCodeResourceTest : public OstraneTest::TempFolderTest {
protected:
    void TearDown() override
    {
        UserGCodeBlockManager::SetResourcesForTest({}, {});
        TempFolderTest::TearDown();
    }
};

// Broken or cyclic resources are logged and never hang or crash.
TEST_F(UserGCodeResourceTest, BrokenAndCyclicResources)
{
    const QString profiles = writeFile("profiles.json", R"({
        "base": {"config": {"BaudRate": 9600, "Unknown": 1}},
        "grbl": {"inherits": "grbl_m3", "config": {"S_Scale": 10}},
        "grbl_m3": {"inherits": "grbl", "config": {"TargetBufferSize": 64}},
        "marlin": {"inherits": "marlin", "config": {}}
    })");
    const QString defaults = writeFile("defaults.json", R"({
        "base": {"blocks": {"home": "G28", "tool_on": ["M3", " S", 7, "{spindlespeed}"], "bad": 5}},
        "grbl": {"inherits": "grbl", "blocks": {"home": "$H"}},
        "smoothie": {"inherits": "nothing"},
        "marlin": 5
    })");
    UserGCodeBlockManager::SetResourcesForTest(profiles, defaults);
    CapturedLog log;
    GCodeBlockManager engine;
    UserGCodeBlockManager flavours(&engine);
    EXPECT_EQ(flavours.GetGCFVal(GCodeFlavor_Grbl).S_Scale, 10);
    EXPECT_EQ(flavours.GetGCFVal(GCodeFlavor_GrblM3).TargetBufferSize, 64);
    EXPECT_EQ(flavours.GetGCFVal(GCodeFlavor_Marlin).BaudRate, 0);
    EXPECT_GE(log.lines().filter("cycle").size(), 2);

    flavours.LoadDefaultGCode();
    flavours.SetFlavor(GCodeFlavor_Grbl);
    flavours.ReconcileGCodeBlocks(false);
    EXPECT_EQ(engine.GetBlockTemplate("home"), "$H");
    flavours.SetFlavor(GCodeFlavor_Smoothie);
    flavours.ReconcileGCodeBlocks(false);
    EXPECT_EQ(engine.GetBlockTemplate("tool_on"), "M3 S{spindlespeed}");
    EXPECT_EQ(engine.GetBlockTemplate("bad"), "");
    EXPECT_TRUE(engine.blocks.contains("bad"));
    flavours.SetFlavor(GCodeFlavor_Marlin);
    flavours.ReconcileGCodeBlocks(false);
    EXPECT_EQ(engine.GetBlockTemplate("home"), "G28");

    writeFile("profiles.json", "{ not json");
    writeFile("defaults.json", "");
    log.clear();
    UserGCodeBlockManager broken(&engine);
    EXPECT_EQ(broken.GetGCFVal(GCodeFlavor_Grbl),
              (GCFValues { false, false, false, false, false, 0, 0, 0, 0, QString() }));
    broken.LoadDefaultGCode();
    broken.ReconcileGCodeBlocks(false);
    EXPECT_EQ(log.lines().filter("Error parsing custom G-code profiles:").size(), 1);
    EXPECT_EQ(log.lines().filter("Error parsing custom G-code defaults:").size(), 1);
    EXPECT_EQ(log.count("No base default G-code blocks found!"), 1);
    EXPECT_TRUE(engine.blocks.contains("bad")); // the engine keeps what it had
}

} // namespace
