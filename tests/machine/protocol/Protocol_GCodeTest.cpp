#include "machine/protocol/Protocol_GCode.h"

#include "machine/protocol/Protocol_GRBL.h"

#include "FixedJobKit.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <QRegularExpression>

#include <functional>

namespace {

using OstraneTest::DeviceUnits;
using OstraneTest::FixedJob;

// The writer with its own rules only: laser commands M3/M5 so the
// switching shows.
class PlainWriter : public Protocol_GCode {
public:
    Protocol_GCode_Thread *CreateThreadObject() override { return nullptr; }
    void SetConnection(Connection *link) override { connection = link; }
    QString GetName() override { return name; }
    QByteArray GetLaserOnOffCommand(bool on, bool) override { return on ? "M3\n" : "M5\n"; }
    bool DwellInMilliseconds() override { return milliseconds; }

    QString name = QStringLiteral("Plain");
    bool milliseconds = true;
};

struct WriterCase {
    const char *name;
    std::function<void(PlainWriter &, QByteArray &)> script;
    const char *expected;
};

// Starts an absolute job at the origin with no modal state.
void absoluteStart(PlainWriter &w)
{
    OstraneTest::StartMoves(w, OstraneTest::Distances::Absolute, 10, 50);
}

const WriterCase kWriterCases[] = {
    { "TwoEqualCutsWriteOneLine",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(10, 0), out, false, 0, false);
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(10, 0), out, false, 0, false);
      },
      "G1 X10 S0.5 F600\n" },
    { "MoveToTheCurrentPointAfterG0WritesNothing",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(3, 4), out, false, 0, false);
          w.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(3, 4), out, false, 0, false);
      },
      "G0 X3 Y4\n" },
    { "ForcedRepeatsAreWrittenInFull",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(10, 0), out, true, 2, true);
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(10, 0), out, true, 2, true);
      },
      "G1 X10 Y0 Z2 S0.5 F600\nG1 X10 Y0 Z2 S0.5 F600\n" },
    { "ModalMotionWritesG1Once",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.modalMotion = true;
          for (float x : { 1.0f, 2.0f, 3.0f })
              w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(x, 0), out, false, 0, false);
      },
      "G1 X1 S0.5 F600\nX2\nX3\n" },
    { "LaserSwitchesWithoutVariablePower",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 0;
          w.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(1, 1), out, false, 0, false);
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(2, 1), out, false, 0, false);
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(3, 1), out, false, 0, false);
      },
      "M5\nG0 X1 Y1\nM3\nG1 X2 S0.5 F600\nG1 X3\n" },
    { "RelativeZOnlyInAbsoluteModeIsThreeLines",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.relativeZOnly = true;
          w.currentZ = 5;
          w.EmitZMove(3.5f, out);
          w.EmitZMove(3.504f, out); // rounds to a step of 0
      },
      "G91\nG0 Z-1.5\nG90\n" },
    { "RelativeStepsAndTheReturnToTheStart",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.relativeMode = true;
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(10, 5), out, false, 0, false);
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(12.5f, 7), out, false, 0, false);
          out += w.GetPostJobCommands(CUT_ORIGIN_CURRENT);
      },
      "G1 X10 Y5 S0.5 F600\nG1 X2.5 Y2\nG1 S0\nM5\n; return to starting pos\nG0 X-12.5Y-7\n" },
    { "AbsoluteJobEndsAtTheFinishPosition",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 0;
          w.userFinishEnabled = true;
          w.userFinish = Point2(100, 50);
          out += w.GetPostJobCommands(CUT_ORIGIN_ABSOLUTE);
      },
      "G1 S0\nG90\n; return to user-defined finish pos\nG0 X100Y50\n" },
    { "DwellInSeconds",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.milliseconds = false;
          w.EmitDwell(500, out);
      },
      "G4 P0.5\n" },
    { "DwellInMillisecondsEndsACut",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 0;
          w.lastMotion = 1;
          w.EmitDwell(500, out);
      },
      "M5\nG0\nG4 P500\n" },
    { "PierceResetsFeedAndPower",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.EmitPierce(30, 250, out);
          w.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(1, 0), out, false, 0, false);
      },
      "M3\nG1 F100 S0.3\nG4 P250\nG1 S0\nG0\nM4\nG1 X1 S0.5 F600\n" },
    { "ScanStepsCarrySkipWhiteFeed",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          w.skipWhite = true;
          w.skipWhiteSpeed = 50;
          w.EmitScanMove(Protocol_GCode::MV_Cut, Point2(2, 0), out, false);
          w.cutPower = 0; // white
          w.EmitScanMove(Protocol_GCode::MV_Rapid, Point2(8, 0), out, false);
          w.cutPower = 50;
          w.EmitScanMove(Protocol_GCode::MV_Cut, Point2(9, 0), out, false);
      },
      "G1 X2 F600 S0.5\nG1 X6 F3000 S0\nG1 X1 F600 S0.5\n" },
    { "ScanWithSeveralPowers",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 1;
          const float powers[] = { 10, 20, 30 };
          w.EmitScanMove(Protocol_GCode::MV_Cut, Point2(3, 0), 3, powers, out, false);
      },
      "G1 X3 F600 S0.1:0.2:0.3\n" },
    { "UserOriginHeaderGoesThereThenRelative",
      [](PlainWriter &w, QByteArray &out) {
          absoluteStart(w);
          w.variablePower = 0;
          w.userOrigin = Point2(12.5f, 7);
          w.OutputHeader(CUT_ORIGIN_USER, out);
          out += w.relativeMode ? "relative" : "absolute";
      },
      "G00 G17 G40 G21 G54\nG90\nG0 Z5\nG90\nG0 X12.5 Y7\nG91\nrelative" },
};

class GCodeWriterTest : public testing::TestWithParam<WriterCase> {
protected:
    DeviceUnits units { UNITS_MM_SEC };
};

TEST_P(GCodeWriterTest, WritesOnlyWhatChanged)
{
    PlainWriter writer;
    QByteArray out;
    GetParam().script(writer, out);
    EXPECT_EQ(out, QByteArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(All, GCodeWriterTest, testing::ValuesIn(kWriterCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GCodeWriterRotaryTest, AFeedKeepsTheSurfaceSpeed)
{
    DeviceUnits units(UNITS_MM_SEC);
    PlainWriter w;
    absoluteStart(w);
    w.variablePower = 1;
    PROTOCOL_CUTSETTINGS settings;
    settings.rotaryEnabled = true;
    settings.rotaryAxis = 3; // 'A'
    settings.rotaryUnitsPerRev = 360;
    settings.rotaryDiameter = 50;
    QByteArray out;
    FixedJob job;
    job.operations.clear();
    // 10 mm along X and 10 mm of surface, then 10 mm of surface alone.
    const float circumference = 50 * 3.1415927f;
    job.operations.append(
        { nullptr,
          { job.AddPath({ { 0, 0, 0, 0, 0 }, { 10, 10, 0, 20, 50 }, { 10, 20, 0, 20, 50 } }) } });
    ASSERT_TRUE(w.GenerateJob(job.operations, job.bounds, {}, settings, out));
    const QList<QByteArray> lines = out.split('\n');
    QList<QByteArray> cuts;
    for (const QByteArray &line : lines)
        if (line.startsWith("G1 X") || line.startsWith("G1 A"))
            cuts.append(line);
    ASSERT_EQ(cuts.size(), 2) << out.toStdString();
    const double degrees = 10.0 * 360.0 / circumference;
    static const QRegularExpression word(QStringLiteral("([XAF])(-?[\\d.]+)"));
    auto value = [](const QByteArray &line, QChar letter) {
        auto it = word.globalMatch(QString::fromLatin1(line));
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.captured(1) == letter)
                return m.captured(2).toDouble();
        }
        return std::nan("");
    };
    EXPECT_NEAR(value(cuts[0], 'A'), degrees, 0.001);
    EXPECT_TRUE(cuts[0].contains(QByteArray("A") + QByteArray::number(degrees, 'f', 3)))
        << "A has three decimals: " << cuts[0].toStdString();
    // Both moves take the time of their surface length at 20 mm/s.
    const double t1 = std::hypot(10.0, 10.0) / 20.0;
    EXPECT_NEAR(value(cuts[0], 'F') / 60.0, 10.0 / t1, 0.1);
    EXPECT_NEAR(value(cuts[1], 'F') / 60.0, degrees / (10.0 / 20.0), 0.1)
        << "a move along A alone uses its angle over its time";
}

// A cut list through GenerateJob: the header, the count of lines and the
// user scripts.
class GCodeWriterJobTest : public OstraneTest::TempFolderTest {
protected:
    DeviceUnits units { UNITS_MM_SEC };
};

TEST_F(GCodeWriterJobTest, HeaderCountsTheFinishedProgram)
{
    OstraneTest::FixedProtocol<Protocol_GRBL> grbl(&Protocol_GRBL::CreateGRBL);
    grbl->snapMakerHeader = true;
    grbl.device.Set(QLatin1StringView("StartGCode"), QStringLiteral("M8"));
    grbl.device.Set(QLatin1StringView("EndGCode"), QStringLiteral("M9"));
    grbl->CacheSettings();
    FixedJob job;
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_ABSOLUTE;
    const QByteArray out = job.Generate(*grbl.protocol, settings);
    static const QRegularExpression count(QStringLiteral("^;file_total_lines:(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    const auto m = count.match(QString::fromLatin1(out));
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_EQ(m.captured(1).toLongLong(), out.count('\n'));
    EXPECT_TRUE(out.startsWith(";Header Start\n;header_type: laser\n")) << out.toStdString();
    EXPECT_TRUE(out.contains(";max_x(mm): 32.5\n;max_y(mm): 15\n"));
    EXPECT_TRUE(out.contains(";USER START SCRIPT\nM8\n;USER START SCRIPT\n"));
    EXPECT_TRUE(out.contains(";USER END SCRIPT\nM9\n;USER END SCRIPT\nM2\n"));
    EXPECT_TRUE(out.endsWith("M2\n"));

    grbl->snapMakerHeader = false;
    const QByteArray plain = job.Generate(*grbl.protocol, settings);
    EXPECT_FALSE(plain.contains("file_total_lines")) << "no count without the header";
    EXPECT_TRUE(plain.contains("; GRBL device profile, absolute coords\n"));
    EXPECT_TRUE(plain.contains("; Bounds: X5 Y2 to X32.5 Y15\n"));
}

TEST_F(GCodeWriterJobTest, ResumeSkipsEarlierGroupsAndOnlyMovesInItsOwn)
{
    OstraneTest::FixedProtocol<Protocol_GRBL> grbl(&Protocol_GRBL::CreateGRBL);
    FixedJob job;
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_ABSOLUTE;
    settings.startFromEnabled = true;
    settings.startFromOperation = 1;
    const QByteArray out = job.Generate(*grbl.protocol, settings);
    EXPECT_FALSE(out.contains("X15")) << "the square is skipped";
    EXPECT_TRUE(out.contains("G0 X20 Y2")) << out.toStdString();
    EXPECT_FALSE(out.contains("Y8.25")) << "the resumed group gets its moves only";
}

// Writing takes time: every emitted move moves the clock on, so the writer
// pumps events between paths.
class TickingGrbl : public Protocol_GRBL {
public:
    void EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool withZ, float z,
                       bool force) override
    {
        if (clock)
            clock->Advance(100);
        Protocol_GRBL::EmitMoveOrCut(type, p, out, withZ, z, force);
    }
    OstraneTest::ManualClock *clock = nullptr;
};

TEST_F(GCodeWriterJobTest, EventsDuringOutputCannotStartASecondJob)
{
    OstraneTest::ManualClock clock;
    UserDeviceDef device;
    TickingGrbl grbl;
    grbl.clock = &clock;
    grbl.SetDevicePointer(&device);
    grbl.CacheSettings();
    UserDeviceDef other;
    other.Set(QLatin1StringView("S_Scale"), 7.0f);
    FixedJob job;
    PROTOCOL_CUTSETTINGS settings;
    int refreshes = 0;
    int nestedAccepted = 0;
    Protocol_GCode::SetRefreshHook([&] {
        ++refreshes;
        QByteArray second;
        nestedAccepted += grbl.GenerateJob(job.operations, job.bounds, {}, settings, second);
        grbl.SetDevicePointer(&other);
        grbl.CacheSettings();
        EXPECT_EQ(grbl.sScale, 1000) << "a device change waits for the job";
    });
    QByteArray out;
    const bool written = grbl.GenerateJob(job.operations, job.bounds, {}, settings, out);
    Protocol_GCode::SetRefreshHook(nullptr);
    EXPECT_TRUE(written);
    EXPECT_GT(refreshes, 0);
    EXPECT_EQ(nestedAccepted, 0) << "a second job is refused while one is written";
    EXPECT_EQ(grbl.sScale, 7) << "the device change applies once the job is written";
    EXPECT_TRUE(out.endsWith("M2\n"));
}

} // namespace
