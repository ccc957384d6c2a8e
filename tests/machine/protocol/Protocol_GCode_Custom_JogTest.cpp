#include "machine/protocol/Protocol_GCode_Custom.h"

#include "core/ToolState.h"
#include "machine/protocol/GCodeBlockManager.h"

#include "FakeStreamThread.h"
#include "MachineCommandFixture.h"
#include "TestSupport.h"

#include <functional>
#include <string>

namespace {

using OstraneTest::FakeStreamThread;
using OstraneTest::MachineCommandTest;
using Custom = Protocol_GCode_Custom;

// Texts of the default blocks ("G21", "G90" and "G91" carry the comment the
// engine adds when it restores a mode).
constexpr const char *kMetric = "G21;Restore metric mode\n";
constexpr const char *kImperial = "G20;Restore imperial mode\n";
constexpr const char *kAbsolute = "G90;Restore absolute mode\n";
constexpr const char *kRelative = "G91;Restore relative mode\n";

struct JogCase {
    const char *name;
    const char *flavor;
    QVariantMap settings;
    std::function<bool(Custom &)> call;
    QByteArray expected; // the whole text handed over
    UNITS units = UNITS_MM_SEC;
    bool workOffsetKnown = false; // offset (100, 50, -20, 0)
};

void PrintTo(const JogCase &c, std::ostream *os) { *os << c.name; }

QVariantMap jogBlocks() { return { { "EnableGrblJCommand", false } }; }

const QList<JogCase> &jogCases()
{
    static const QList<JogCase> s_cases = {
        { "RelativeXYWithBlocks", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogXY(10, -5, 20, 0, OriginRelative); },
          QByteArray(kMetric) + "\n" + kRelative + "\nG1 X10Y-5F1200\n" + kAbsolute + "M2\n" },
        { "RelativeXYAsRealtimeJog",
          "grbl",
          {},
          [](Custom &p) { return p.JogXY(10, -5, 20, 0, OriginRelative); },
          "$J=G91G21  X10 Y-5 F1200" },
        { "MachineXYOnGrblUsesG53", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogXY(10, 20, 0, 0, OriginMachine); },
          QByteArray(kMetric) + "\n" + kAbsolute + "\nG53 G0 X10Y20\n" + kAbsolute + "M2\n" },
        // Smoothieware has no G53: the machine target is written in the work
        // frame through the reported offset.
        { "MachineXYOnSmoothieConverts",
          "smoothie",
          {},
          [](Custom &p) { return p.JogXY(110, 60, 0, 0, OriginMachine); },
          QByteArray(kMetric) + "\n" + kAbsolute + "\nG0 X10Y10\n" + kAbsolute + "M2\n",
          UNITS_MM_SEC,
          true },
        { "MachineXYWithG53TurnedOff",
          "grbl",
          { { "EnableGrblJCommand", false }, { "SupportsG53", false } },
          [](Custom &p) { return p.JogXY(110, 60, 0, 0, OriginMachine); },
          QByteArray(kMetric) + "\n" + kAbsolute + "\nG0 X10Y10\n" + kAbsolute + "M2\n",
          UNITS_MM_SEC,
          true },
        { "WorkpieceXYSelectsTheWorkOffset", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogXY(1, 2, 0, 0, OriginWorkpiece); },
          QByteArray(kMetric) + "\nG54\n\n" + kAbsolute + "\nG0 X1Y2\n" + kAbsolute + "M2\n" },
        { "XYWithPowerFiresAfterTheMove", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogXY(1, 0, 10, 50, OriginRelative); },
          QByteArray(kMetric) + "\n" + kRelative + "\nG1 X1Y0F600\n" + kAbsolute
              + "M2\nM3\nG1 F100 S50\n" },
        { "InchUnitsWriteTheImperialModal", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogXY(25.4f, 0, 0, 0, OriginRelative); },
          QByteArray(kImperial) + "\n" + kRelative + "\nG0 X1Y0\n" + kAbsolute + "M2\n",
          UNITS_IN_MIN },
        { "RelativeZ", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogZ(-2, 5, 0, OriginRelative); },
          QByteArray(kMetric) + "\n" + kRelative + "\nG1 Z-2F300\n" + kAbsolute },
        { "NegativeZNegates",
          "grbl",
          { { "EnableGrblJCommand", false }, { "NegativeZ", true } },
          [](Custom &p) { return p.JogZ(-2, 5, 0, OriginRelative); },
          QByteArray(kMetric) + "\n" + kRelative + "\nG1 Z2F300\n" + kAbsolute },
        { "WorkpieceZOffsetBlockComesFirst", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogZ(3, 0, 0, OriginWorkpiece); },
          QByteArray("G54\n\n") + kMetric + "\n" + kAbsolute + "\nG0 Z3\n" + kAbsolute },
        { "RapidAJogWritesG0AndMetric", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogA(90, 0, 0, OriginRelative); },
          QByteArray(kMetric) + "\n" + kRelative + "\nG0 G0 A90\n" + kAbsolute + "M2\n",
          UNITS_IN_MIN },
        // Degrees and mm/min under G21, whatever the display units.
        { "InchUnitsLeaveTheAAxisAlone", "grbl", jogBlocks(),
          [](Custom &p) { return p.JogA(90, 10, 0, OriginRelative); },
          QByteArray(kMetric) + "\n" + kRelative + "\nG1 G1 A90F600\n" + kAbsolute + "M2\n",
          UNITS_IN_SEC },
        { "FeedAJog",
          "marlin",
          {},
          [](Custom &p) { return p.JogA(-45, 10, 0, OriginMachine); },
          QByteArray(kMetric) + "\n" + kAbsolute + "\nG1 G53 G1 A-45F600\n" + kAbsolute + "G0\n" },
        { "GoToWithoutZHasOneLeg",
          "grbl",
          {},
          [](Custom &p) { return p.JogXYZ(ToolPosition(5, 6), 20, 5, 30, OriginMachine); },
          QByteArray(kMetric) + "\n" + kAbsolute + "\nG53 G1 X5Y6F1200\n" },
        { "GoToWithZHasTwoLegs",
          "grbl",
          {},
          [](Custom &p) { return p.JogXYZ(ToolPosition(5, 6, -1), 0, 5, 0, OriginWorkpiece); },
          QByteArray(kMetric) + "\nG54\n" + kAbsolute + "\nG0 X5Y6\nG1 Z-1F300\n" + kAbsolute
              + "M2\n" },
        { "GoToOnlyZ",
          "grbl",
          {},
          [](Custom &p) {
              ToolPosition target;
              target.z = 4;
              return p.JogXYZ(target, 0, 0, 0, OriginMachine);
          },
          QByteArray(kMetric) + "\n" + kAbsolute + "\nG53 G0 Z4\n" + kAbsolute + "M2\n" },
        { "HomeZ", "grbl", {}, [](Custom &p) { return p.HomeAxis(2, 10); }, "$HZ\n" },
        { "HomeXWithTheBaseBlock",
          "linuxcnc",
          {},
          [](Custom &p) { return p.HomeAxis(0, 10); },
          "G28 X\n" },
    };
    return s_cases;
}

class MachineJogTest : public MachineCommandTest, public testing::WithParamInterface<JogCase> { };

TEST_P(MachineJogTest, WritesTheBlocksInOrder)
{
    const JogCase &c = GetParam();
    Make(c.flavor, c.settings);
    ENG.deviceUnits.SetUnits(c.units);
    if (c.workOffsetKnown)
        KnowWorkOffset(ToolPosition(100, 50, -20, 0));
    ASSERT_TRUE(c.call(*protocol));
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_EQ(LastSent(), c.expected);
    const FakeStreamThread::Taken taken = thread->taken().last();
    EXPECT_FALSE(taken.job) << "command data, never a job";
}

INSTANTIATE_TEST_SUITE_P(Jogs, MachineJogTest, testing::ValuesIn(jogCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MachineCommandTest, RefusedCommandsSendNothing)
{
    Make("smoothie");
    struct Refusal {
        const char *name;
        std::function<bool(Custom &)> call;
    };
    const Refusal refusals[] = {
        // No offset reported yet: a machine target has no work equivalent.
        { "MachineXYWithoutOffset", [](Custom &p) { return p.JogXY(1, 2, 0, 0, OriginMachine); } },
        { "MachineZWithoutOffset", [](Custom &p) { return p.JogZ(1, 0, 0, OriginMachine); } },
        { "GoToWithoutOffset",
          [](Custom &p) { return p.JogXYZ(ToolPosition(1, 2), 0, 0, 0, OriginMachine); } },
        { "GoToRelative",
          [](Custom &p) { return p.JogXYZ(ToolPosition(1, 2), 0, 0, 0, OriginRelative); } },
        { "HomeAxisThree", [](Custom &p) { return p.HomeAxis(3, 10); } },
        { "HomeAxisNegative", [](Custom &p) { return p.HomeAxis(-1, 10); } },
        // Smoothieware's defaults have no focus block.
        { "FocusWithoutBlock", [](Custom &p) { return p.FocusZ(10); } },
    };
    int checked = 0;
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(r.call(*protocol));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(refusals)));
    EXPECT_TRUE(Sent().isEmpty());

    // A block of blanks means the flavour has no such command.
    Make("grbl");
    protocol->UpdateGCodeBlocks(QStringLiteral("home_y"), QStringLiteral(" "));
    EXPECT_FALSE(protocol->HomeAxis(1, 10));
    thread->connected = false;
    EXPECT_FALSE(protocol->JogXY(1, 1, 0, 0, OriginRelative)) << "not connected";
    thread->connected = true;
    thread->busy = true;
    EXPECT_FALSE(protocol->HomeAxis(0, 10)) << "busy";
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(MachineCommandTest, AbsoluteAJogKeepsZWhereItIs)
{
    // The "$J=" form always names Z; Z0 would drive the tool onto the work.
    Make("grbl");
    Globs::Tool()->state()->updatePosition(ToolPosition(1, 2, -7.5f, 0), OriginMachine, nullptr);
    Globs::Tool()->state()->updatePosition(ToolPosition(1, 2, 12.5f, 0), OriginWorkpiece, nullptr);
    ASSERT_TRUE(protocol->JogA(30, 10, 0, OriginMachine));
    EXPECT_EQ(LastSent(), "$J=G53G90G21  Z-7.5 A30 F600") << "G53: the machine Z";
    ASSERT_TRUE(protocol->JogA(30, 10, 0, OriginWorkpiece));
    EXPECT_EQ(LastSent(), "$J=G90G21  Z12.5 A30 F600") << "a work target: the work Z, no G53";
    ASSERT_TRUE(protocol->JogA(30, 10, 0, OriginRelative));
    EXPECT_EQ(LastSent(), "$J=G91G21  Z0 A30 F600") << "a relative Z0 stays put";
}

TEST_F(MachineCommandTest, HomingArmsTheOriginCheckUntilTheCornerIsKnown)
{
    Make("grbl", { { "DisableOriginDetection", true } });
    ASSERT_TRUE(protocol->HomeXY(0));
    EXPECT_EQ(LastSent(), "$H\n");
    EXPECT_TRUE(thread->HomeCheckArmed());
    EXPECT_TRUE(thread->OriginDetectionOff());

    Make("grbl", { { "DeviceOriginDetected", true } });
    ASSERT_TRUE(protocol->HomeXY(0));
    EXPECT_FALSE(thread->HomeCheckArmed()) << "the corner is known already";
}

TEST_F(MachineCommandTest, ConsoleQuirksOfTheFlavours)
{
    struct Line {
        const char *flavor;
        QByteArray typed;
        bool sent;
        QByteArray reaches;
    };
    const Line lines[] = {
        { "marlin", "\n", false, {} },          { "rrf", "\n", false, {} },
        { "marlin", "M114\n", true, "M114\n" }, { "smoothie", "version", true, "version\n" },
        { "grbl", "\n", true, "\n" },           { "grbl", "", false, {} },
    };
    int checked = 0;
    for (const Line &line : lines) {
        SCOPED_TRACE(std::string(line.flavor) + " " + line.typed.toStdString());
        Make(line.flavor);
        QByteArray text = line.typed;
        EXPECT_EQ(protocol->SendConsoleCommand(text, false), line.sent);
        EXPECT_EQ(LastSent(), line.reaches);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(lines)));
}

} // namespace
