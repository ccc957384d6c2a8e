#include "machine/protocol/Protocol_GCode_Base.h"

#include "core/Engine.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/ProtocolMsgCallback.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include "FakeStreamThread.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <QStringList>

#include <memory>

namespace {

using OstraneTest::FakeStreamThread;

struct SplitCase {
    const char *name;
    const char *data;
    QList<QByteArray> pieces;
    QList<GCPause> pauses;
};

const GCPause kProbe { 1, QStringLiteral("Probe tool") };

const SplitCase kSplitCases[] = {
    { "MessageAndProbe",
      "G0 X0\n@P Change bit\nG1 X5\n@T\nG1 X6\n",
      { "G0 X0\n", "G1 X5\n", "G1 X6\n" },
      { { 0, QStringLiteral("Change bit") }, kProbe } },
    { "EndsWithPause", "G0 X0\n@T\n", { "G0 X0\n" }, { kProbe } },
    { "TwoPausesInARow", "G0\n@T\n@T\nG1\n", { "G0\n", "", "G1\n" }, { kProbe, kProbe } },
    { "BareMessagePause", "@P\nG1\n", { "", "G1\n" }, { { 0, QString() } } },
    { "LeadingBlanksAndCrLf", "  G1 X1\r\n\r\n\tG1 X2", { "G1 X1\nG1 X2\n" }, {} },
    { "AtWithAnotherLetterIsGCode", "@X1\n", { "@X1\n" }, {} },
    { "Utf8Message", "@P Fräse wechseln\n", { "" }, { { 0, QStringLiteral("Fräse wechseln") } } },
    { "Empty", "", {}, {} },
};

class SplitCutDataTest : public testing::TestWithParam<SplitCase> { };

TEST_P(SplitCutDataTest, PausePointsFollowTheirPieces)
{
    const SplitCase &c = GetParam();
    QList<GCPause> pauses { { 0, QStringLiteral("kept") } };
    const QList<QByteArray> pieces = Protocol_GCode_Base::SplitCutData(QByteArray(c.data), pauses);
    EXPECT_EQ(pieces, c.pieces);
    ASSERT_EQ(pauses.size(), c.pauses.size() + 1) << "appends to the given pauses";
    EXPECT_EQ(pauses.mid(1), c.pauses);
}

INSTANTIATE_TEST_SUITE_P(All, SplitCutDataTest, testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Blank lines, CR LF ends and pause lines leave the pieces, but an error must
// still name the line of the job's text.
TEST(SplitCutDataLinesTest, EveryLineKeepsItsNumberInTheJob)
{
    QList<GCPause> pauses;
    QList<int> numbers;
    const QList<QByteArray> pieces = Protocol_GCode_Base::SplitCutData(
        "G0 X0\n\n  \n@P Change\n; note\r\n\r\nG1 X5\r\n@T\n\tG1 X6\rG1 X7", pauses, &numbers);
    EXPECT_EQ(pieces, (QList<QByteArray> { "G0 X0\n", "; note\nG1 X5\n", "G1 X6\nG1 X7\n" }));
    EXPECT_EQ(numbers, (QList<int> { 1, 5, 7, 9, 10 }));
}

// A G-code protocol on the fake thread, with the waits stepped by it.
class GCodeBaseThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        protocol = std::make_unique<Protocol_GCode_Custom>(GCodeFlavor_Grbl);
        thread = new FakeStreamThread(protocol.get());
        protocol->streamThread = thread;
        FakeStreamThread *stepped = thread;
        OstraneTest::ManualClock *moved = &clock;
        // Each of the protocol's 100 ms sleeps moves the clock by as much.
        Protocol_GCode_Base::SetPollSleepForTest([stepped, moved](int ms) {
            moved->Advance(ms);
            stepped->StepSleep();
        });
        thread->start();
    }
    void TearDown() override
    {
        protocol->Release();
        EXPECT_EQ(protocol->streamThread, nullptr);
        Protocol_GCode_Base::SetPollSleepForTest(nullptr);
    }

    OstraneTest::ManualClock clock;
    std::unique_ptr<Protocol_GCode_Custom> protocol;
    FakeStreamThread *thread = nullptr; // owned by the protocol
};

TEST_F(GCodeBaseThreadTest, CommandsAndJobsGoOverTheHandOver)
{
    EXPECT_TRUE(protocol->SendCommand("G0 X1\n", true));
    QByteArray job("G0 X0\n@T\nG1 X5\n");
    EXPECT_EQ(protocol->SendCutData(job, false, Protocol::JobData), 0);
    // Let the thread take the job before looking.
    EXPECT_TRUE(protocol->SendCommand("G4 P0\n", true));
    const auto taken = thread->taken();
    ASSERT_EQ(taken.size(), 3);
    EXPECT_FALSE(taken[0].stream);
    EXPECT_EQ(taken[0].command, "G0 X1\n");
    EXPECT_TRUE(taken[1].stream);
    EXPECT_TRUE(taken[1].job);
    EXPECT_TRUE(taken[1].command.isEmpty());
    // The milling edition splits a GRBL job at its pause points.
    EXPECT_EQ(taken[1].pieces, QList<QByteArray>({ "G0 X0\n", "G1 X5\n" }));
    EXPECT_EQ(protocol->jobPauses, QList<GCPause>({ kProbe }));

    QByteArray jog("$J=G91 X1 F100");
    EXPECT_EQ(protocol->SendCutData(jog, false, Protocol::CommandData), 0);
    EXPECT_TRUE(protocol->SendCommand("G4 P0\n", true));
    EXPECT_EQ(thread->taken()[3].pieces, QList<QByteArray>({ "$J=G91 X1 F100" }));
    EXPECT_FALSE(thread->taken()[3].job);
}

TEST_F(GCodeBaseThreadTest, BusyOrDisconnectedRefusesAJobAndKeepsThePieces)
{
    protocol->jobPieces = { "old\n" };
    QByteArray job("G1 X1\n");
    thread->streaming = true;
    EXPECT_EQ(protocol->SendCutData(job, false, Protocol::JobData), 2);
    EXPECT_FALSE(protocol->SendCommand("G0\n", false));
    thread->streaming = false;
    thread->connected = false;
    EXPECT_EQ(protocol->SendCutData(job, false, Protocol::JobData), 2);
    EXPECT_FALSE(protocol->SendConsoleCommand(job, false));
    EXPECT_EQ(protocol->jobPieces, QList<QByteArray>({ "old\n" }));
    EXPECT_TRUE(thread->taken().isEmpty());
}

TEST_F(GCodeBaseThreadTest, RealtimeBytesBypassTheQueue)
{
    QByteArray bang("!");
    EXPECT_TRUE(protocol->SendConsoleCommand(bang, false));
    QByteArray line("!G4 P1\n");
    EXPECT_TRUE(protocol->SendConsoleCommand(line, true));
    EXPECT_EQ(line, "G4 P1\n");
    // A running stream does not hold back feed hold and resume.
    thread->streaming = true;
    EXPECT_TRUE(protocol->SendCommand("~\n", false));
    EXPECT_TRUE(protocol->OverridePower(0));
    EXPECT_FALSE(protocol->OverrideSpeed(3));
    EXPECT_FALSE(protocol->OverrideSpeed(-3));
    thread->streaming = false;
    EXPECT_TRUE(protocol->SendCommand("G4 P0\n", true));

    const auto taken = thread->taken();
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].command, "G4 P1\n");
    EXPECT_EQ(thread->sentRealtime(), QByteArray("!!~\x99"));
}

TEST_F(GCodeBaseThreadTest, AStuckThreadTimesOutAWaitedCommand)
{
    thread->stuck = true;
    EXPECT_FALSE(protocol->SendCommand("G28\n", true));
    // The previous hand-over never finishes: the next one gives up too.
    EXPECT_FALSE(protocol->SendCommand("G0 X1\n", false));
    QByteArray job("G1 X1\n");
    EXPECT_EQ(protocol->SendCutData(job, false, Protocol::JobData), 2);
    EXPECT_EQ(thread->taken().size(), 1);
}

// On a loaded machine the thread may take the command only after the wait
// has sampled a second of unchanged progress: that is no time-out, the
// command has not even left.
TEST_F(GCodeBaseThreadTest, AWaitedCommandTakenLateStillSucceeds)
{
    thread->holdCycles = 60; // 30 of the protocol's stepped sleeps
    EXPECT_TRUE(protocol->SendCommand("G28\n", true));
    EXPECT_EQ(thread->taken().size(), 1);
}

struct AnswerCase {
    const char *name;
    const char *command;
    qint64 answerAfterMs; // when the controller answers
    qint64 chatterEveryMs; // reply lines before the answer; 0 none
    bool answered; // the wait sees the answer
};

// A waited command lasts as long as the controller is seen working on it:
// a late answer, a long reply or a dwell is no failure; a silence longer
// than the command can need, or a reply that never ends, is.
const AnswerCase kAnswerCases[] = {
    { "LateAnswerOnALoadedMachine", "G1 X1\n", 4000, 0, true },
    { "LongReplyKeepsTheWaitGoing", "$$\n", 20000, 1000, true },
    { "DwellLengthensTheWait", "G4 P6\n", 9000, 0, true },
    { "DwellWithSecondsWord", "G04 S6.5\n", 9000, 0, true },
    { "SilenceFails", "G1 X1\n", 7000, 0, false },
    { "SilenceAfterTheDwellFails", "G4 P1\n", 7000, 0, false },
    { "EndlessReplyFails", "$$\n", 1000000, 1000, false },
};

void PrintTo(const AnswerCase &c, std::ostream *os) { *os << c.name; }

class GCodeWaitedAnswerTest : public GCodeBaseThreadTest,
                              public testing::WithParamInterface<AnswerCase> { };

TEST_P(GCodeWaitedAnswerTest, WaitsAsLongAsTheCommandCanNeed)
{
    const AnswerCase &c = GetParam();
    thread->answerAfterMs = c.answerAfterMs;
    thread->chatterEveryMs = c.chatterEveryMs;
    const qint64 start = clock.NowMs();
    EXPECT_EQ(protocol->SendCommand(c.command, true), c.answered);
    const qint64 waited = clock.NowMs() - start;
    if (c.answered) {
        EXPECT_GE(waited, c.answerAfterMs);
        EXPECT_LE(waited, c.answerAfterMs + 200);
    } else {
        EXPECT_LT(waited, c.answerAfterMs) << "gave up before the answer came";
        EXPECT_GE(waited, 5000) << "a second of silence is no failure";
    }
    EXPECT_EQ(thread->taken().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(All, GCodeWaitedAnswerTest, testing::ValuesIn(kAnswerCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GCodeBaseThreadTest, AnErrorReplyFailsTheWaitedCommand)
{
    thread->answerOk = false;
    EXPECT_FALSE(protocol->SendCommand("G1 X1\n", true));
    thread->answerOk = true;
    EXPECT_TRUE(protocol->SendCommand("G1 X1\n", true));
}

TEST(GCodeBaseTest, QueriesWithoutAThreadAnswerTheirDefaults)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    EXPECT_EQ(protocol.GetProgress(), -1);
    EXPECT_EQ(protocol.GetJobTime(), -1);
    EXPECT_EQ(protocol.GetJobRemain(), -1);
    EXPECT_FALSE(protocol.IsConnected());
    EXPECT_FALSE(protocol.IsBusy());
    EXPECT_FALSE(protocol.Pause());
    EXPECT_FALSE(protocol.OverrideToggleSpindle());
    QByteArray job("G0\n");
    EXPECT_EQ(protocol.SendCutData(job, false, Protocol::JobData), 2);
    unsigned short port = 0;
    EXPECT_TRUE(protocol.GetTCPPort(port));
    EXPECT_EQ(port, 23);
    UserDeviceDef device;
    device.Set(QLatin1StringView("NetworkPort"), 8023);
    protocol.SetDevicePointer(&device);
    EXPECT_TRUE(protocol.GetTCPPort(port));
    EXPECT_EQ(port, 8023);
}

class GCodeBaseSink : public ProtocolMsgCallback {
public:
    void ProtocolMessage(int kind, const QString &text) override
    {
        messages << QStringLiteral("%1 %2").arg(kind).arg(text);
    }
    QStringList messages;
};

TEST(GCodeBaseTest, SizeMismatchComparesRoundedWidthAndHeightOnly)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    GCodeBaseSink sink;
    protocol.msgCallback = &sink;
    protocol.SetNewDimensions(400, 400.4f, 300, 300.2f, 0, 50);
    EXPECT_FALSE(protocol.machineSizeMismatch);
    protocol.SetNewDimensions(400, 400, 300, 300, 10, 50);
    EXPECT_TRUE(sink.messages.isEmpty());
    protocol.SetNewDimensions(399.4f, 400, 300, 300, 0, 50);
    EXPECT_TRUE(protocol.machineSizeMismatch);
    EXPECT_EQ(sink.messages, QStringList({ QStringLiteral("-3 Machine size mismatch") }));
}

struct GCodeNumCase {
    float value;
    int precision;
    const char *text;
};

TEST(GCodeBaseTest, NumbersPrintWithoutTrailingZerosOrLocale)
{
    const GCodeNumCase cases[] = {
        { 1.5f, 3, "1.5" },   { 2.0f, 3, "2" },     { 1.9996f, 3, "2" },      { -1.9996f, 3, "-2" },
        { 0.05f, 2, "0.05" }, { 1.05f, 2, "1.05" }, { 2.5f, 0, "3" },         { -0.0004f, 3, "-0" },
        { -0.0f, 3, "0" },    { 400.0f, 2, "400" }, { 22.918f, 3, "22.918" },
    };
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    int checked = 0;
    for (const GCodeNumCase &c : cases) {
        SCOPED_TRACE(c.text);
        char text[40];
        const int length = protocol.CZ_NumPrint(text, c.value, c.precision);
        EXPECT_EQ(QByteArray(text, length), QByteArray(c.text));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));

    protocol.suppressLeadingZero = true;
    QByteArray out;
    for (float v : { 0.5f, -0.5f, 10.5f }) {
        protocol.Number(v, 3, out);
        out += ' ';
    }
    EXPECT_EQ(out, ".5 -.5 10.5 ");
    EXPECT_FLOAT_EQ(protocol.Number(1.23456f, 2, out), 1.23f);

    // A negative precision counts by its magnitude: the text and the value
    // returned as printed agree.
    struct Negative {
        float value;
        int precision;
        const char *text;
        float printed;
    };
    const Negative negatives[] = {
        { -1.25f, -1, "-1.3", -1.3f },
        { 2.375f, -2, "2.38", 2.38f },
        { 7.5f, -20, "7.5", 7.5f },
    };
    protocol.suppressLeadingZero = false;
    for (const Negative &n : negatives) {
        SCOPED_TRACE(n.text);
        QByteArray text;
        EXPECT_FLOAT_EQ(protocol.Number(n.value, n.precision, text), n.printed);
        EXPECT_EQ(text, QByteArray(n.text));
    }
}

TEST(GCodeBaseTest, CrLfLineEndingsOnlyWhereMissing)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    QByteArray data("G0\nG1\r\nG2");
    protocol.ApplyFileLineEndings(data);
    EXPECT_EQ(data, "G0\nG1\r\nG2");
    protocol.useCRLF = true;
    protocol.ApplyFileLineEndings(data);
    EXPECT_EQ(data, "G0\r\nG1\r\nG2");
}

class GCodeJogTest : public GCodeBaseThreadTest {
protected:
    void TearDown() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        GCodeBaseThreadTest::TearDown();
    }
};

TEST_F(GCodeJogTest, ContinuousJogsClampToTheWorkArea)
{
    UserDeviceDef device;
    device.Width = 401;
    device.Height = 300;
    device.XYOrigin = 0;
    protocol->SetDevicePointer(&device);
    ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
    EXPECT_TRUE(protocol->JogStart('X', 1, 50));
    EXPECT_TRUE(protocol->jogActive);
    EXPECT_TRUE(protocol->JogStop('X', 0));
    EXPECT_FALSE(protocol->jogActive);
    EXPECT_TRUE(protocol->JogStop('X', 0)); // nothing active: nothing sent

    // Z keeps its sense on a mirrored workspace.
    protocol->SetOutputTransform(false, true);
    device.Depth = 0;
    EXPECT_TRUE(protocol->JogStart('Z', 1, 5));
    protocol->SendCommand("G4 P0\n", true);

    const auto taken = thread->taken();
    ASSERT_GE(taken.size(), 3);
    EXPECT_EQ(taken[0].command, "$J=G21 G53G90 X400 F3000\n");
    EXPECT_EQ(taken[1].command, "\x85\n");
    EXPECT_TRUE(taken[2].command.startsWith("$J=G21 G53G90 Z")) << taken[2].command.constData();
    EXPECT_FALSE(taken[2].command.contains("Z-")) << taken[2].command.constData();
}

TEST_F(GCodeJogTest, SteppedJogsGoAsCommandData)
{
    ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
    EXPECT_TRUE(protocol->JogXY_New(10, -5, 50, OriginRelative));
    ENG.deviceUnits.SetUnits(UNITS_IN_MIN);
    EXPECT_TRUE(protocol->JogZA_New(25.4f, 0, 10, OriginWorkpiece));
    protocol->SendCommand("G4 P0\n", true);
    const auto taken = thread->taken();
    ASSERT_GE(taken.size(), 2);
    EXPECT_EQ(taken[0].pieces, QList<QByteArray>({ "$J=G91G21  X10 Y-5 F3000" }));
    EXPECT_FALSE(taken[0].job);
    EXPECT_EQ(taken[1].pieces, QList<QByteArray>({ "$J=G90G20  Z1 F23.622" }))
        << "a work target writes no G53";
}

TEST_F(GCodeJogTest, AJogsTurnDegreesUnderInchUnits)
{
    ENG.deviceUnits.SetUnits(UNITS_IN_MIN);
    EXPECT_TRUE(protocol->JogZA_New(0, 90, 10, OriginRelative));
    EXPECT_TRUE(protocol->JogZA_New(-12.5f, 30, 10, OriginMachine));
    protocol->SendCommand("G4 P0\n", true);
    const auto taken = thread->taken();
    ASSERT_GE(taken.size(), 2);
    EXPECT_EQ(taken[0].pieces, QList<QByteArray>({ "$J=G91G21  Z0 A90 F600" }));
    EXPECT_EQ(taken[1].pieces, QList<QByteArray>({ "$J=G53G90G21  Z-12.5 A30 F600" }));
}

} // namespace
