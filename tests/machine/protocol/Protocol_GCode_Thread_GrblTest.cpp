#include "machine/protocol/Protocol_GCode_Thread_Grbl.h"

#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include "TestSupport.h"

#include <QList>
#include <QThread>

#include <cmath>
#include <memory>
#include <thread>

namespace {

struct StatusCase {
    const char *name;
    const char *line;
    bool inches;
    bool offsetKnown; // an earlier report gave a zero offset
    float work[3];
    float machine[3];
    int state;
};

const StatusCase kStatusCases[] = {
    { "OffsetGivesWork",
      "<Idle|MPos:1,2,3|FS:0,0|WCO:1,1,1>",
      false,
      false,
      { 0, 1, 2 },
      { 1, 2, 3 },
      1 },
    { "InchReport",
      "<Run|MPos:1,2,3|FS:0,0|WCO:1,1,1>",
      true,
      false,
      { 0, 25.4f, 50.8f },
      { 25.4f, 50.8f, 76.2f },
      2 },
    { "WorkGivesMachine",
      "<Hold:0|WPos:0,1,2|WCO:1,1,1>",
      false,
      false,
      { 0, 1, 2 },
      { 1, 2, 3 },
      3 },
    { "BothGiveTheOffset",
      "<Jog|MPos:4,4,4|WPos:1,2,3>",
      false,
      false,
      { 1, 2, 3 },
      { 4, 4, 4 },
      4 },
    { "OldCommaForm", "<Idle,MPos:5.000,6.000,7.000>", false, true, { 5, 6, 7 }, { 5, 6, 7 }, -1 },
    { "UnknownStateKeepsTheLast",
      "<Door:1|MPos:1,2,3>",
      false,
      true,
      { 1, 2, 3 },
      { 1, 2, 3 },
      -1 },
};

class GrblStatusTest : public testing::TestWithParam<StatusCase> { };

TEST_P(GrblStatusTest, ReportsFillAllThreeFrames)
{
    const StatusCase &c = GetParam();
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    Protocol_GCode_Thread_Grbl thread(&protocol);
    ToolState *state = Globs::Tool()->state();
    state->Reset();
    if (c.offsetKnown) {
        QByteArray earlier("<Idle|WCO:0,0,0>");
        thread.ParseStatus(earlier);
    }
    if (c.inches)
        thread.SetControllerSetting(13, 1);
    thread.machineState = 7;
    QByteArray line(c.line);
    thread.ParseStatus(line);
    EXPECT_EQ(thread.machineState.load(), c.state < 0 ? 7 : c.state);
    const MachineStatusReport report = thread.LatestStatus();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(report.work[i].value_or(-99), c.work[i], 1e-4f);
        EXPECT_NEAR(report.machine[i].value_or(-99), c.machine[i], 1e-4f);
    }
    EXPECT_TRUE(report.offsetKnown);
    if (std::string(c.name) == "BothGiveTheOffset")
        EXPECT_FLOAT_EQ(report.offset.x.value_or(-99), 3);
    // The protocol takes the report on its own thread, through the event
    // loop (every case's work z differs from the reset state's 0).
    ASSERT_TRUE(OstraneTest::waitUntil([&] {
        const ToolPosition work = state->getPosition(OriginWorkpiece);
        return std::fabs(work.x.value_or(-99) - c.work[0]) < 1e-4f
            && std::fabs(work.z.value_or(-99) - c.work[2]) < 1e-4f;
    }));
    EXPECT_TRUE(protocol.wcoKnown);
}

INSTANTIATE_TEST_SUITE_P(All, GrblStatusTest, testing::ValuesIn(kStatusCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GrblRepliesTest, ProbeAndToolLengthReplies)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    Protocol_GCode_Thread_Grbl thread(&protocol);
    QByteArray touched("[PRB:10.000,20.000,-5.000:1]");
    QByteArray missed("[PRB:1,2,3:0]");
    EXPECT_TRUE(thread.IsProbeResult(touched));
    thread.ParseProbe(missed);
    thread.SetControllerSetting(13, 1);
    thread.ParseProbe(touched);
    ToolPosition point;
    ASSERT_TRUE(thread.PopToolPos(point));
    EXPECT_FLOAT_EQ(point.x.value(), 254.0f);
    EXPECT_FLOAT_EQ(point.z.value(), -127.0f);
    EXPECT_FALSE(point.u);
    EXPECT_FALSE(thread.PopToolPos(point)) << "a missed probe queues nothing";

    QByteArray tlo("[TLO:1.250]");
    QByteArray several("[TLO:0,0,1.25]");
    EXPECT_TRUE(thread.IsTLOResult(tlo));
    thread.ParseTLO(tlo);
    thread.ParseTLO(several);
    EXPECT_EQ(thread.LatestStatus().toolLengthOffset.value_or(-1), 1.25f);
    EXPECT_TRUE(OstraneTest::waitUntil([&] { return protocol.reportTLO == 1.25f; }));
}

// A worker parses the reports; the protocol applies them on its own thread.
// Nothing reaches the tool state before that thread's event loop runs, and
// what arrives is the report's content.
TEST(GrblStatusHandOverTest, AReportParsedOnAWorkerIsAppliedOnTheProtocolsThread)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    protocol.SetOutputTransform(true, true);
    Protocol_GCode_Thread_Grbl thread(&protocol);
    ToolState *state = Globs::Tool()->state();
    state->Reset();
    QList<QThread *> appliedOn;
    const QMetaObject::Connection watch = QObject::connect(
        state, &ToolState::updated, state,
        [&appliedOn](void *) { appliedOn.append(QThread::currentThread()); }, Qt::DirectConnection);
    std::thread worker([&thread] {
        QByteArray line("<Idle|MPos:4,5,6|WCO:1,1,1>");
        thread.ParseStatus(line);
    });
    worker.join();
    EXPECT_TRUE(appliedOn.isEmpty()) << "the worker wrote the tool state itself";
    EXPECT_FALSE(protocol.wcoKnown);

    // Swapped and negated: the report is in the protocol's output frame.
    const ToolPosition machine(-5, -4, 6, 0);
    const ToolPosition work(-4, -3, 5, 0);
    ASSERT_TRUE(
        OstraneTest::waitUntil([&] { return state->getPosition(OriginMachine) == machine; }));
    EXPECT_EQ(state->getPosition(OriginWorkpiece), work);
    EXPECT_EQ(state->getWCO(), ToolPosition(-1, -1, 1, 0));
    EXPECT_TRUE(protocol.wcoKnown);
    ASSERT_FALSE(appliedOn.isEmpty());
    for (QThread *applier : std::as_const(appliedOn))
        EXPECT_EQ(applier, QThread::currentThread());
    QObject::disconnect(watch);
}

// A waiter applies the newest report at once; the queued older copies that
// arrive afterwards must not take the tool state back.
TEST(GrblStatusHandOverTest, AnOlderReportAfterANewerOneChangesNothing)
{
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    ToolState *state = Globs::Tool()->state();
    state->Reset();
    MachineStatusReport older;
    older.sequence = 4;
    older.machine = ToolPosition(1, 1, 1, 0);
    older.offsetKnown = true;
    MachineStatusReport newer;
    newer.sequence = 5;
    newer.machine = ToolPosition(2, 2, 2, 0);
    newer.toolLengthOffset = 0.5f;
    protocol.ApplyStatusReport(newer);
    protocol.ApplyStatusReport(older);
    EXPECT_EQ(state->getPosition(OriginMachine), newer.machine);
    EXPECT_FALSE(protocol.wcoKnown);
    EXPECT_EQ(protocol.reportTLO, 0.5f);
}

TEST(GrblRepliesTest, FieldsNeedThreeNumbers)
{
    float out[4] = { 9, 9, 9, 9 };
    EXPECT_FALSE(Protocol_GCode_Thread_Grbl::ParseFloatsInto(QStringLiteral("MPos:1,2"), out));
    EXPECT_FALSE(Protocol_GCode_Thread_Grbl::ParseFloatsInto(QStringLiteral("MPos:1,x,3"), out));
    EXPECT_FLOAT_EQ(out[0], 9);
    EXPECT_TRUE(Protocol_GCode_Thread_Grbl::ParseFloatsInto(QStringLiteral("MPos:1,2,3,,"), out));
    EXPECT_FLOAT_EQ(out[2], 3);
    EXPECT_FLOAT_EQ(out[3], 9) << "a three-value report keeps the fourth";
    EXPECT_TRUE(Protocol_GCode_Thread_Grbl::ParseFloatsInto(QStringLiteral("MPos:1,2,3,4,5"), out));
    EXPECT_FLOAT_EQ(out[3], 4);
}

} // namespace
