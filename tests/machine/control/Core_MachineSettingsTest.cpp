#include "machine/control/Core_MachineSettings.h"

#include "machine/protocol/Protocol_GCode_Custom.h"
#include "preview/MotionPlannerParams.h"

#include "GrblRig.h"
#include "TestSupport.h"

using OstraneTest::FakeGrbl;
using OstraneTest::GrblRig;

TEST(MachineSettingsTest, SettingLinesBecomeTypedValues)
{
    const QMap<int, float> raw { { 10, 2 }, { 3, 5 },     { 22, 0.9f }, { 11, 0.01f },
                                 { 28, 1 }, { 0, 10.7f }, { 130, 300 }, { 13, 1 } };
    QMap<int, QVariant> values { { 9999, QStringLiteral("kept") } };
    Core_MachineSettings::ParseMachineSettingsValues_Grbl(values, raw);
    const QMap<int, QVariant> expected {
        { 9999, QStringLiteral("kept") },
        { 10, 2 },
        { 655360, false },
        { 655361, true },
        { 3, 5 },
        { 196608, true },
        { 196609, false },
        { 196610, true },
        { 196611, false },
        { 22, false },
        { 11, double(0.01f) },
        { 0, 10 },
        { 130, 300.0 },
        { 13, true },
    };
    EXPECT_EQ(values, expected);

    QList<MachineSettings_Type> rows;
    Core_MachineSettings::GetMachineSettingsInfo_Grbl(rows);
    // Three headings and the 56 rows they list.
    EXPECT_EQ(rows.size(), 59);
    EXPECT_EQ(rows.value(1).choices.value(0).text, QStringLiteral("Workspace Position"));
    const auto y = std::find_if(rows.cbegin(), rows.cend(),
                                [](const MachineSettings_Type &r) { return r.id == 101; });
    ASSERT_NE(y, rows.cend());
    EXPECT_EQ(y->name, QStringLiteral("Y Steps per mm ($101)"));
}

// "$0=1e30" from a controller: settings that must be whole numbers and do
// not fit one are left out, never converted out of range.
TEST(MachineSettingsTest, NumbersOutOfRangeAreLeftOut)
{
    const float huge = 1e30f;
    const QMap<int, float> raw { { 0, huge },          { 3, -huge },
                                 { 22, huge },         { 1, 25 },
                                 { 130, huge },        { 26, -2147483648.0f },
                                 { 13, 2147483648.0f } };
    QMap<int, QVariant> values;
    Core_MachineSettings::ParseMachineSettingsValues_Grbl(values, raw);
    const QMap<int, QVariant> expected {
        { 1, 25 },
        { 130, double(huge) },
        { 26, int(-2147483647 - 1) },
    };
    EXPECT_EQ(values, expected);
}

TEST(MachineSettingsTest, WrittenLinesKeepTheirOrderAndMasks)
{
    struct Case {
        const char *name;
        QMap<int, QVariant> values;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        { "homing first",
          { { 22, true }, { 20, true }, { 100, 80.0 } },
          { "$22=1\n", "$20=1\n", "$100=80.000000\n" } },
        { "bit over a whole mask", { { 3, 5 }, { 196609, true } }, { "$3=7\n" } },
        { "bit alone", { { 196609, true } }, { "$3=2\n" } },
        { "nothing", {}, {} },
        { "no such mask", { { 7 * 65536 + 1, true }, { 4, QStringLiteral("x") } }, {} },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core_MachineSettings::MachineSettingsLines_Grbl(c.values), c.lines);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(MachineSettingsTest, MarlinReportLinesBecomeValues)
{
    struct Case {
        const char *name;
        QList<QByteArray> lines;
        QMap<int, QVariant> values;
    };
    const Case cases[] = {
        { "later report wins",
          { "M92 X80 Y80", "echo: M92 X100" },
          { { 256, 100.0f }, { 272, 80.0f } } },
        { "comment and blanks", { "  M206 X-5 ; Z9", "   ", ";M92 X1" }, { { 368, -5.0f } } },
        { "no number reads 0, unknown letters dropped",
          { "M204 Pfast R7 T3000" },
          { { 304, 0.0f }, { 305, 3000.0f } } },
        { "last unit line decides", { "G21", "G20 ; inches" }, { { 1, QStringLiteral("inch") } } },
        { "a line with both units is millimetres", { "G20 G21" }, { { 1, QStringLiteral("mm") } } },
        { "other commands and lowercase m ignored", { "M900 K0.1", "m92 X5", "G28 X0" }, {} },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMap<int, QVariant> values { { 5000, true } };
        Core_MachineSettings::ParseMachineSettingsValues_Marlin(values, c.lines);
        QMap<int, QVariant> expected = c.values;
        expected.insert(5000, true);
        EXPECT_EQ(values, expected);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

class MachineSettingsRigTest : public OstraneTest::TempFolderTest { };

TEST_F(MachineSettingsRigTest, SimulationLimitsComeFromTheController)
{
    FakeGrbl::Options options;
    options.settings = { "$110=6000.000", "$111=3000.000", "$120=400", "$121=200",
                         "$22=1",         "$130=310",      "$131=210", "$132=60" };
    GrblRig rig(FakeGrbl::Link::Tcp, path(), options);
    rig.device.Width = 300;
    rig.device.Height = 200;
    ASSERT_TRUE(rig.Start());
    // The handshake read the configuration: travel and homing switch, taken
    // on the protocol's thread.
    EXPECT_TRUE(rig.fake.waitFor([&] { return rig.device.Depth == 60.0f; }));
    EXPECT_TRUE(rig.device.controllerHomingEnabled);

    MotionPlannerParams params;
    params.cornerTolerance = 5;
    ASSERT_TRUE(rig.protocol->ReadSimulationValues(params));
    EXPECT_FLOAT_EQ(params.maxSpeedX, 100);
    EXPECT_FLOAT_EQ(params.maxSpeedY, 50);
    EXPECT_FLOAT_EQ(params.maxSpeedZ, 50) << "no $112: the Y rate";
    EXPECT_FLOAT_EQ(params.rapidSpeed, 75);
    EXPECT_FLOAT_EQ(params.maxAccelZ, 200) << "no $122: the Y acceleration";
    EXPECT_FLOAT_EQ(params.cornerTolerance, 0.01f) << "the rest is reset to defaults";

    // Written back as acknowledged lines.
    QMap<int, QVariant> change { { 100, 80.0 } };
    EXPECT_TRUE(rig.protocol->SetMachineSettingsValues(change));
    EXPECT_EQ(rig.fake.sessionLines().value(0).constLast(), QByteArray("$100=80.000000"));
}
