#include "machine/protocol/Protocol_GCode_Custom.h"

#include "cnc/tools/CNCProbeDefinition.h"
#include "core/ToolSettings.h"
#include "core/ToolState.h"
#include "document/Project.h"
#include "machine/protocol/ProtocolCutSettings.h"

#include "MachineCommandFixture.h"
#include "ManualClock.h"
#include "Rs274Runner.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include <atomic>
#include <string>

namespace {

using OstraneTest::MachineCommandTest;

// A hand-placed block: offsets x 2, y 3 and its own height z 10; searches of
// 30; go-to 40, fast 2.5 and precise 0.5 mm/s; the other lengths unset.
CNCProbeDefinition probeBlock(PROBE_TYPE type = PROBE_BLOCK)
{
    return CNCProbeDefinition(type, ToolPosition(), ToolPosition(2, 3, 10), 30.0f, 30.0f, 30.0f,
                              std::nullopt, std::nullopt, std::nullopt, 40, 2.5f, 0.5f,
                              std::nullopt, std::nullopt, 0.0f, ToolPosition(),
                              QStringLiteral("Block"));
}

// A tool setter at machine (-10, -20, -30), lifting 5 before it moves.
CNCProbeDefinition toolSetter()
{
    return CNCProbeDefinition(PROBE_TOOL, ToolPosition(-10, -20, -30), ToolPosition(), std::nullopt,
                              std::nullopt, 25.0f, std::nullopt, std::nullopt, std::nullopt, 40,
                              2.5f, 0.5f, std::nullopt, std::nullopt, 5.0f, ToolPosition(),
                              QStringLiteral("Setter"));
}

const ToolPosition kStart(50, 60, -5);

std::optional<double> offsetWord(const QByteArray &text, char axis)
{
    const QRegularExpression word(QStringLiteral(R"(G10 L20 P1 %1(-?[\d.]+))").arg(axis));
    const QRegularExpressionMatch m = word.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

// Project setup for the edge cycles; restores the engine's project.
class ProbeCycleTest : public MachineCommandTest {
protected:
    void SetUp() override
    {
        m_saved = ENG.project;
        ENG.project = &project;
    }
    void TearDown() override
    {
        ENG.project = m_saved;
        MachineCommandTest::TearDown();
    }

    Project project;

private:
    Project *m_saved = nullptr;
};

TEST_F(ProbeCycleTest, EdgeCycleStepByStep)
{
    Make("grbl");
    CNCProbeDefinition probe = probeBlock();
    probe.SetToolDiameter(6);
    const QByteArray text = protocol->GetProbeXCommands(probe, 1, kStart);
    EXPECT_EQ(text,
              "G91;Restore relative mode\n"
              "M5\n"
              "G1 X-30F2400\n" // away from the edge by the search distance
              "G38.2 X30 F150\n" // fast probe
              "G1 X-1.5F150\n" // default back-off
              "G38.2 X3.5 F30\n" // precise probe over the default distance
              "G10 L20 P1 X-5\n" // -(radius 3 + offset 2)
              "G90;Restore absolute mode\n"
              "G53 G1 X50F2400\n"); // back to the start
}

TEST_F(ProbeCycleTest, EdgeOffsetPutsTheStocksLowEdgeAtZero)
{
    struct Edge {
        PROBE_TYPE type;
        char axis;
        float direction;
        double expected;
    };
    // Radius 3 counts only for a probe that is not a 3D probe; the far side
    // adds the stock size (width 100, height 80).
    const Edge edges[] = {
        { PROBE_BLOCK, 'x', 1, -5 }, { PROBE_BLOCK, 'x', -1, 105 }, { PROBE_3D, 'x', 1, -2 },
        { PROBE_3D, 'x', -1, 102 },  { PROBE_BLOCK, 'y', 1, -6 },   { PROBE_BLOCK, 'y', -1, 86 },
    };
    Make("grbl");
    project.cncSetup.stockWidth = 100;
    project.cncSetup.stockHeight = 80;
    int checked = 0;
    for (const Edge &e : edges) {
        SCOPED_TRACE(testing::Message() << e.type << ' ' << e.axis << e.direction);
        CNCProbeDefinition probe = probeBlock(e.type);
        probe.SetToolDiameter(6);
        const QByteArray text = protocol->GetProbeCommands(probe, e.axis, e.direction, kStart);
        EXPECT_EQ(offsetWord(text, e.axis == 'x' ? 'X' : 'Y'), e.expected) << text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(edges)));
}

TEST_F(ProbeCycleTest, EdgeDescentFollowsTheZeroAtTheStockBottom)
{
    Make("grbl");
    project.cncSetup.zZero = 1;
    project.cncSetup.maxDepth = 19;
    CNCProbeDefinition probe = probeBlock();
    probe.SetXYProbeDepth(4);
    const QByteArray text = protocol->GetProbeYCommands(probe, 1, kStart);
    // Down onto the block in work coordinates (its height over the stock
    // bottom), then the probe depth below it.
    EXPECT_TRUE(text.contains("G90;Restore absolute mode\nG54 G1 Z29F150\n"
                              "G91;Restore relative mode\nG1 Z-4F150\n"))
        << text.toStdString();
    // After the touch: one unit off the edge, up to the block's height
    // without the stock, then the start height in machine coordinates.
    EXPECT_TRUE(text.contains("G1 Y-1F150\nG90;Restore absolute mode\nG54 G1 Z10F150\n"
                              "G53 G1 Z-5F150\nG91;Restore relative mode\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("G90;Restore absolute mode\nG53 G1 Y60F2400\n"));

    // Without a depth or a start height there is no Z move at all.
    ToolPosition flat(50, 60);
    const QByteArray noStartZ = protocol->GetProbeYCommands(probe, 1, flat);
    const QByteArray noDepth = protocol->GetProbeYCommands(probeBlock(), 1, kStart);
    for (const QByteArray &t : { noStartZ, noDepth }) {
        ASSERT_FALSE(t.isEmpty());
        EXPECT_FALSE(t.contains('Z')) << t.toStdString();
    }
}

TEST_F(ProbeCycleTest, SurfaceCycleSetsTheProbesHeight)
{
    Make("grbl");
    project.cncSetup.zZero = 1; // the surface ignores where Z zero is
    project.cncSetup.maxDepth = 19;
    Globs::Tool()->settings()->setZSpeed(5, nullptr);
    Globs::Tool()->settings()->setToolEnabled(true, nullptr);
    Globs::Tool()->settings()->setCoolantEnabled(true, nullptr);
    const QByteArray text = protocol->GetProbeZCommands(probeBlock(), kStart);
    EXPECT_EQ(text,
              "G91;Restore relative mode\n"
              "M5\n"
              "G38.2 Z-30 F150\n"
              "G1 Z1.5F150\n"
              "G38.2 Z-3.5 F30\n"
              "G10 L20 P1 Z10\n"
              "G90;Restore absolute mode\n"
              "G53 G0 Z-5\n");
    EXPECT_FALSE(Globs::Tool()->settings()->getToolEnabled());
    EXPECT_FALSE(Globs::Tool()->settings()->getCoolantEnabled());
    EXPECT_EQ(protocol->GetProbeZCommands(toolSetter(), kStart),
              protocol->GetToolLengthProbeCommands(toolSetter()))
        << "a tool setter measures the tool";
}

TEST_F(ProbeCycleTest, ToolLengthCycleWithItsOwnDefaults)
{
    Make("grbl");
    EXPECT_EQ(protocol->GetToolLengthProbeCommands(toolSetter()),
              "M5\n"
              "G21;Restore metric mode\n"
              "G53 G1 Z-5F2400\n" // the lift
              "G53 G1 X-10Y-20F2400\n"
              "G91;Restore relative mode\n"
              "G1 Z-0.1F150\n"
              "G38.2 Z-25 F150\n"
              "G1 Z5F2400\n" // back-off 5 at the go-to speed
              "G38.2 Z-7 F30\n" // precise distance 7
              "G90;Restore absolute mode\n"
              "G53 G1 Z-5F2400\n"
              "G90;Restore absolute mode\n"
              "G54\n"
              "G1 X0Y0F2400\n");
    CNCProbeDefinition unset; // type -1: not valid
    EXPECT_TRUE(protocol->GetToolLengthProbeCommands(unset).isEmpty());
}

TEST_F(ProbeCycleTest, FlavoursWithoutG53GoThroughTheWorkOffset)
{
    Make("masso");
    EXPECT_TRUE(protocol->GetToolLengthProbeCommands(toolSetter()).isEmpty())
        << "no offset reported: machine positions cannot be reached";
    KnowWorkOffset(ToolPosition(-100, -200, -40, 0));
    const QByteArray tool = protocol->GetToolLengthProbeCommands(toolSetter());
    EXPECT_FALSE(tool.contains("G53")) << tool.toStdString();
    EXPECT_TRUE(tool.contains("G1 Z35F2400\nG1 X90Y180F2400\n")) << tool.toStdString();
    // The edge and surface cycles set the offset they would need to return
    // through, so they are refused rather than sent somewhere else.
    EXPECT_TRUE(protocol->GetProbeXCommands(probeBlock(), 1, kStart).isEmpty());
    EXPECT_TRUE(protocol->GetProbeZCommands(probeBlock(), kStart).isEmpty());

    Make("grbl", { { "SupportsG53", false } });
    EXPECT_TRUE(protocol->GetProbeYCommands(probeBlock(), 1, kStart).isEmpty());
}

TEST_F(ProbeCycleTest, MissingValuesRefuseTheCycleBeforeAnythingIsSent)
{
    Make("grbl");
    CNCProbeDefinition noSearch = probeBlock();
    noSearch.ReadFrom(QJsonObject { { "XSearch", "far" } }); // not a number: absent
    const CNCProbeDefinition noOffset(PROBE_BLOCK, ToolPosition(), ToolPosition(), 30.0f, 30.0f,
                                      30.0f, {}, {}, {}, 40, 2.5f, 0.5f, {}, {}, 0.0f,
                                      ToolPosition(), QStringLiteral("Bare"));
    CNCProbeDefinition depthNoHeight(PROBE_BLOCK, ToolPosition(), ToolPosition(2, 3), 30.0f, 30.0f,
                                     30.0f, {}, {}, 4.0f, 40, 2.5f, 0.5f, {}, {}, 0.0f,
                                     ToolPosition(), QStringLiteral("Flat"));
    CNCProbeDefinition setterWithoutPlace = toolSetter();
    setterWithoutPlace.ReadFrom(QJsonObject { { "ZSearch", QJsonValue() } });
    struct Refusal {
        const char *name;
        CNCProbeDefinition probe;
        char axis;
        ToolPosition start;
    };
    const Refusal refusals[] = {
        { "NoSearchDistance", noSearch, 'x', kStart },
        { "NoOffsetAlongTheAxis", noOffset, 'y', kStart },
        { "NoOffsetHeightForTheDescent", depthNoHeight, 'x', kStart },
        { "NoStartAlongTheAxis", probeBlock(), 'x', ToolPosition() },
        { "NoStartHeight", probeBlock(), 'z', ToolPosition(1, 2) },
        { "NoSurfaceOffset", noOffset, 'z', kStart },
        { "NoToolSearch", setterWithoutPlace, 'z', kStart },
        { "NoSuchAxis", probeBlock(), 'u', kStart },
    };
    int checked = 0;
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(protocol->GetProbeCommands(r.probe, r.axis, 1, r.start).isEmpty());
        EXPECT_EQ(protocol->ProbeMove(r.probe, r.axis, 1, r.start), MachineOp_Invalid);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(refusals)));
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(ProbeCycleTest, SurfaceProbeMoveClearsTheOffsetAndTheReference)
{
    Make("grbl");
    ToolState *state = Globs::Tool()->state();
    state->updateProbe(ToolPosition(0, 0, -12), nullptr);
    ASSERT_EQ(protocol->ProbeMove(probeBlock(), 'z', -1, kStart), MachineOp_Done);
    const QByteArray text = LastSent();
    EXPECT_TRUE(text.startsWith("G21;Restore metric mode\nM5\nG43.1 Z0\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(protocol->GetProbeZCommands(probeBlock(), kStart)));
    EXPECT_FALSE(state->getProbe().z) << "the next tool length measurement is the reference";
    EXPECT_TRUE(state->HasDoneWCO_Z());
    EXPECT_FALSE(thread->taken().last().job);

    ASSERT_EQ(protocol->ProbeMove(probeBlock(), 'x', 1, kStart), MachineOp_Done);
    EXPECT_FALSE(LastSent().contains("G43.1")) << "edges leave the tool offset alone";

    thread->busy = true;
    EXPECT_EQ(protocol->ProbeMove(probeBlock(), 'x', 1, kStart), MachineOp_CommsError);
}

TEST_F(ProbeCycleTest, ToolLengthOffsetCommands)
{
    Make("grbl");
    EXPECT_EQ(protocol->GetTLOCommand(-1.25f), "M5\nG43.1 Z-1.25\n");
    ASSERT_TRUE(protocol->SetTLO(2.5f));
    EXPECT_EQ(LastSent(), "M5\nG43.1 Z2.5\n");
    EXPECT_TRUE(Globs::Tool()->state()->HasDoneTLO());
    EXPECT_TRUE(protocol->ClearTLO());
    EXPECT_EQ(LastSent(), "G49\n");
    EXPECT_EQ(protocol->GetClearOverridesCommand(), "M2\n");
    Make("linuxcnc");
    EXPECT_TRUE(protocol->GetClearOverridesCommand().isEmpty());

    CNCProbeDefinition found;
    EXPECT_FALSE(protocol->GetTLOProbe(found));
    device->Probes.insert(QStringLiteral("A block"), probeBlock());
    device->Probes.insert(QStringLiteral("Setter"), toolSetter());
    ASSERT_TRUE(protocol->GetTLOProbe(found));
    EXPECT_EQ(found, toolSetter());
}

// --- Tool length runs on the fake thread -------------------------------------------------

// TLOMove with the stream thread's parser played by the test: probe reports
// are queued at chosen polls, and every poll moves the injected clock on.
class TLOMoveTest : public ProbeCycleTest {
protected:
    void Start(const char *flavor)
    {
        Make(flavor);
        polls = 0;
        protocol->UpdateGCodeBlocks(
            QStringLiteral("tool_probe"),
            QString::fromLatin1(protocol->GetToolLengthProbeCommands(toolSetter())));
        thread->reportState = 1; // status queries answer Idle
        thread->ExtendImmediateCommands({ { '?', 6 } });
        OstraneTest::FakeStreamThread *stepped = thread;
        Protocol_GCode_Base::SetPollSleepForTest([this, stepped](int ms) {
            clock.Advance(ms);
            stepped->StepSleep();
            ++polls;
            for (const auto &[at, z] : std::as_const(reports))
                if (at == polls)
                    stepped->PushToolPos(ToolPosition(-10, -20, z));
        });
    }

    OstraneTest::ManualClock clock;
    int polls = 0;
    QList<std::pair<int, float>> reports; // (poll, probed z)
};

TEST_F(TLOMoveTest, TwoReportsGiveTheOffsetFromTheReference)
{
    Start("grbl");
    Globs::Tool()->state()->resetProbe(nullptr);
    reports = { { 3, -30.5f }, { 5, -30.25f } };
    ASSERT_EQ(protocol->TLOMove({}), MachineOp_Done);
    const QList<QByteArray> sent = Sent();
    ASSERT_GE(sent.size(), 2);
    EXPECT_TRUE(
        sent[sent.size() - 2].startsWith(protocol->GetToolLengthProbeCommands(toolSetter())))
        << "the stored cycle runs first";
    EXPECT_EQ(sent.last(), "M5\nG43.1 Z0\n") << "the first tool is the reference";
    EXPECT_EQ(Globs::Tool()->state()->getProbe().z, -30.25f) << "the newest report counts";
    EXPECT_EQ(thread->ToolPosCount(), 0);
    EXPECT_TRUE(thread->sentRealtime().contains('?')) << "asked whether the machine rests";

    polls = 0;
    reports = { { 1, -29.0f }, { 2, -28.0f } };
    ASSERT_EQ(protocol->TLOMove({}), MachineOp_Done);
    EXPECT_EQ(LastSent(), "M5\nG43.1 Z2.25\n");
}

TEST_F(TLOMoveTest, OneReportTimesOutAfterTwoMinutes)
{
    Start("grbl");
    reports = { { 2, -30.0f } };
    const qint64 begin = clock.NowMs();
    EXPECT_EQ(protocol->TLOMove({}), MachineOp_TimedOut);
    EXPECT_GE(clock.NowMs() - begin, 120000);
    EXPECT_LE(clock.NowMs() - begin, 120200);
    EXPECT_FALSE(LastSent().contains("G43.1")) << "no offset after a failed probe";
}

TEST_F(TLOMoveTest, AReportAtTheDeadlineCountsAsNone)
{
    Start("grbl");
    reports = { { 1, -30.0f }, { 1200, -30.0f } }; // 1200 polls of 100 ms
    EXPECT_FALSE(protocol->WaitForProbeParse(2, 120, {}));
    polls = 0;
    thread->ClearToolPos();
    reports = { { 1, -30.0f }, { 1199, -30.0f } };
    EXPECT_TRUE(protocol->WaitForProbeParse(2, 120, {}));
}

TEST_F(TLOMoveTest, CancelDisconnectAndRefusals)
{
    Start("grbl");
    int asked = 0;
    EXPECT_EQ(protocol->TLOMove([&asked] { return ++asked < 4; }), MachineOp_Cancelled);
    EXPECT_LT(polls, 5);

    thread->connected = false;
    EXPECT_EQ(protocol->TLOMove({}), MachineOp_CommsError);
    thread->connected = true;

    // A flavour whose controller reports no probe coordinates cannot be
    // waited for: the time-out result, at once.
    Start("linuxcnc");
    const qint64 begin = clock.NowMs();
    EXPECT_EQ(protocol->TLOMove({}), MachineOp_TimedOut);
    EXPECT_LT(clock.NowMs() - begin, 1000);

    Start("grbl");
    protocol->UpdateGCodeBlocks(QStringLiteral("tool_probe"), QStringLiteral(" "));
    const int before = int(Sent().size());
    EXPECT_EQ(protocol->TLOMove({}), MachineOp_Invalid) << "nothing to probe with";
    EXPECT_EQ(Sent().size(), before);
}

// --- Against LinuxCNC's interpreter --------------------------------------------------------

struct CanonicalMove {
    QString kind; // STRAIGHT_FEED, STRAIGHT_TRAVERSE or STRAIGHT_PROBE
    double x, y, z;
};

QList<CanonicalMove> canonicalMoves(const QString &output)
{
    static const QRegularExpression motion(QStringLiteral(
        R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED|STRAIGHT_PROBE)\(([-\d.]+), ([-\d.]+), ([-\d.]+),)"));
    QList<CanonicalMove> moves;
    for (auto it = motion.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        moves.append({ m.captured(1), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble() });
    }
    return moves;
}

TEST_F(ProbeCycleTest, InterpreterFollowsTheCycles)
{
    Make("linuxcnc");
    Protocol_GCode_Custom &p = *protocol;
    CNCProbeDefinition block = probeBlock();
    block.SetToolDiameter(6);
    block.SetXYProbeDepth(4);
    // The interpreter starts at machine zero with no offsets; the start
    // position is where the cycle is asked for.
    const ToolPosition start(0, 0, 0);
    QByteArray program = p.GetProbeXCommands(block, 1, start);
    program += p.GetProbeYCommands(block, -1, start);
    program += p.GetProbeZCommands(block, start);
    program += p.GetToolLengthProbeCommands(toolSetter());
    program += p.GetTLOCommand(1.5f);
    PROTOCOL_CUTSETTINGS frame;
    frame.originType = CUT_ORIGIN_ABSOLUTE;
    program += p.BuildFrameText({ { 0, 0 }, { 10, 0 }, { 10, 5 }, { 0, 5 }, { 0, 0 } }, frame, 10,
                                0, Point2(0, 0)); // ends the program with the flavour's end block
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile programFile(home.filePath(QStringLiteral("cycles.ngc")));
    QFile toolFile(home.filePath(QStringLiteral("tool.tbl")));
    ASSERT_TRUE(programFile.open(QIODevice::WriteOnly) && programFile.write(program) > 0);
    ASSERT_TRUE(toolFile.open(QIODevice::WriteOnly) && toolFile.write("T1 P1 D6 Z0 ;\n") > 0);
    programFile.close();
    toolFile.close();
    const QString output
        = OstraneTest::RunRs274(home.path(), programFile.fileName(), toolFile.fileName());
    ASSERT_FALSE(output.isEmpty()) << program.toStdString();

    // Each probe of the interpreter touches at once (the stand-alone
    // interpreter has no machine), so the positions after a probe are where
    // the probe stopped: compare the moves' kinds and the directions.
    const QList<CanonicalMove> moves = canonicalMoves(output);
    QStringList kinds;
    for (const CanonicalMove &m : moves)
        kinds << m.kind.mid(9, 1); // T(raverse), F(eed), P(robe)
    EXPECT_EQ(kinds.join(QString()),
              // X edge with descent: away, down twice, probe, back off,
              // probe, off the edge, up twice, back.
              QStringLiteral("FFFPFPFFFF")
                  // Y edge, the same.
                  + QStringLiteral("FFFPFPFFFF")
                  // Surface: probe, back off, probe, retract.
                  + QStringLiteral("PFPT")
                  // Tool length: lift, over the setter, creep, probe, back
                  // off, probe, lift, to the work origin.
                  + QStringLiteral("FFFPFPFF")
                  // Frame: its "G00" header line, then four sides from the
                  // corner the head is at.
                  + QStringLiteral("TFFFF"))
        << output.toStdString();

    // Every probe runs the search, then the precise distance, in the
    // cycle's direction.
    struct Delta {
        int axis;
        double distance;
    };
    const Delta expected[] = { { 0, 30 },  { 0, 3.5 },  { 1, -30 }, { 1, -3.5 },
                               { 2, -30 }, { 2, -3.5 }, { 2, -25 }, { 2, -7 } };
    QList<Delta> probes;
    for (int i = 1; i < moves.size(); ++i) {
        if (moves[i].kind != QLatin1String("STRAIGHT_PROBE"))
            continue;
        const double d[3] = { moves[i].x - moves[i - 1].x, moves[i].y - moves[i - 1].y,
                              moves[i].z - moves[i - 1].z };
        const int axis = std::abs(d[0]) > 1e-6 ? 0 : std::abs(d[1]) > 1e-6 ? 1 : 2;
        probes.append({ axis, d[axis] });
    }
    ASSERT_EQ(probes.size(), int(std::size(expected))) << output.toStdString();
    for (int i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(probes[i].axis, expected[i].axis);
        EXPECT_NEAR(probes[i].distance, expected[i].distance, 1e-4);
    }
    static const QRegularExpression applied(
        QStringLiteral(R"(USE_TOOL_LENGTH_OFFSET\([^)]*1\.5000)"));
    EXPECT_TRUE(applied.match(output).hasMatch()) << output.toStdString();
}

} // namespace
