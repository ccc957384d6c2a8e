#include "machine/protocol/Protocol_GCode_Thread_Grbl.h"

#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include "TestSupport.h"

#include <memory>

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
    if (c.inches)
        thread.SetControllerSetting(13, 1);
    thread.machineState = 7;
    protocol.wcoKnown = c.offsetKnown;
    QByteArray line(c.line);
    thread.ParseStatus(line);
    EXPECT_EQ(thread.machineState.load(), c.state < 0 ? 7 : c.state);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(protocol.reportWPos[i], c.work[i], 1e-4f);
        EXPECT_NEAR(protocol.reportMPos[i], c.machine[i], 1e-4f);
    }
    if (std::string(c.name) == "BothGiveTheOffset") {
        EXPECT_TRUE(protocol.wcoKnown);
        EXPECT_FLOAT_EQ(protocol.reportWCO[0], 3);
    }
    const ToolPosition work = Globs::Tool()->state()->getPosition(OriginWorkpiece);
    EXPECT_NEAR(work.x.value_or(-99), c.work[0], 1e-4f);
    EXPECT_NEAR(work.z.value_or(-99), c.work[2], 1e-4f);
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
    EXPECT_FLOAT_EQ(protocol.reportTLO, 1.25f);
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
