#include "machine/protocol/Protocol_GCode_Thread.h"

#include "machine/protocol/Protocol_GCode_Custom.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "machine/device/UserDeviceDef.h"

#include "FakeGrbl.h"
#include "GrblRig.h"
#include "LineConnection.h"
#include "RecordingMessages.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <optional>

using OstraneTest::FakeGrbl;
using OstraneTest::GrblRig;

namespace {

class ThreadLinkTest : public OstraneTest::TempFolderTest,
                       public testing::WithParamInterface<FakeGrbl::Link> { };

// The lines of a session up to (not including) the first position poll.
QList<QByteArray> handshakeLines(const QList<QByteArray> &session)
{
    return OstraneTest::FoldWakeUps(session).mid(0, 3);
}

} // namespace

TEST_P(ThreadLinkTest, HandshakeRunsOnEveryConnect)
{
    GrblRig rig(GetParam(), path());
    rig.device.Set(QLatin1StringView("AllowSettingsFetch"), true);
    ASSERT_TRUE(rig.Start());
    const QList<QByteArray> expected { "G0", "$I", "$$" };
    EXPECT_EQ(handshakeLines(rig.fake.sessionLines().value(0)), expected);
    EXPECT_EQ(rig.thread()->targetBufferSize.load(), 128);
    EXPECT_EQ(rig.thread()->ControllerSettings().value(110), 5000.0f);
    EXPECT_EQ(rig.thread()->DeviceType(), QStringLiteral("Grbl 1.1h"));

    // A pulled cable: the thread notices, waits, and shakes hands again.
    rig.fake.dropLink();
    ASSERT_TRUE(rig.fake.waitFor([&] { return !rig.protocol->IsConnected(); }));
    ASSERT_TRUE(rig.fake.restoreLink());
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.sessions() == 2; }, 10000));
    ASSERT_TRUE(rig.WaitReady());
    EXPECT_EQ(handshakeLines(rig.fake.sessionLines().value(1)), expected);
    EXPECT_EQ(rig.messages.count(0, QStringLiteral("Target buffer size found: 128")), 2);
}

TEST_P(ThreadLinkTest, NoisyLineWithoutEndNeitherStallsNorCrashes)
{
    GrblRig rig(GetParam(), path());
    ASSERT_TRUE(rig.Start());
    rig.fake.Inject(QByteArray(2100, 'n'));
    rig.fake.Inject("\r\n");
    // The thread still answers: a command goes out and its ok comes back.
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_TRUE(rig.RoundTrip("G4 P0\n"));
    EXPECT_EQ(rig.fake.sessionLines().value(0).constLast(), QByteArray("G4 P0"));
}

INSTANTIATE_TEST_SUITE_P(Links, ThreadLinkTest,
                         testing::Values(FakeGrbl::Link::Pty, FakeGrbl::Link::Tcp),
                         [](const testing::TestParamInfo<FakeGrbl::Link> &info) {
                             return std::string(info.param == FakeGrbl::Link::Pty ? "Pty" : "Tcp");
                         });

class ThreadTcpTest : public OstraneTest::TempFolderTest { };

TEST_F(ThreadTcpTest, ReportedBufferSizeSetsTheWindowUnlessOverridden)
{
    struct Case {
        const char *name;
        const char *optionLine;
        bool override;
        int window;
        const char *message;
    };
    const Case cases[] = {
        { "reported", "[OPT:V,15,256]", false, 256, "Target buffer size found: 256" },
        { "overridden", "[OPT:V,15,256]", true, 100,
          "Target buffer size reported: 256 (override active, keeping user value 100)" },
        { "no size", "[OPT:V,15]", false, 100, nullptr },
        { "empty size", "[OPT:V,15,]", false, 100, nullptr },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGrbl::Options options;
        options.optionsLine = c.optionLine;
        GrblRig rig(FakeGrbl::Link::Tcp, path(), options);
        rig.device.Set(QLatin1StringView("TargetBufferSize"), 100);
        rig.device.Set(QLatin1StringView("TargetBufferOverride"), c.override);
        ASSERT_TRUE(rig.Start());
        EXPECT_EQ(rig.thread()->targetBufferSize.load(), c.window);
        if (c.message)
            EXPECT_EQ(rig.messages.count(0, QString::fromLatin1(c.message)), 1);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

// A caller waiting for a position blocks its thread, so the queued copy of
// the report cannot reach it yet: the answer and the tool state come from
// the report that ended the wait, and the queued copies change nothing later.
TEST_F(ThreadTcpTest, AWaitedPositionIsTheReportedOneAtOnce)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    ToolState *state = Globs::Tool()->state();
    state->Reset();
    rig.fake.ReportPosition("12.500,-3.000,4.000");
    float x = 0;
    float y = 0;
    std::optional<float> z;
    std::optional<float> a;
    ASSERT_TRUE(rig.protocol->GetPositions(x, y, z, a));
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, -3.0f);
    EXPECT_FLOAT_EQ(z.value_or(-99), 4.0f);
    const ToolPosition reported(12.5f, -3.0f, 4.0f, 0.0f);
    EXPECT_EQ(state->getPosition(OriginWorkpiece), reported);

    rig.fake.ReportPosition("1.000,1.000,1.000");
    QCoreApplication::sendPostedEvents(rig.protocol.get(), QEvent::MetaCall);
    EXPECT_EQ(state->getPosition(OriginMachine), reported);
    state->Reset();
}

TEST_F(ThreadTcpTest, UnlockIsAutomaticOnlyForAFreshPowerUpLock)
{
    FakeGrbl::Options options;
    options.startLocked = true;
    GrblRig rig(FakeGrbl::Link::Tcp, path(), options);
    ASSERT_TRUE(rig.Start());
    // Powered up locked, no alarm: the thread lifts the lock itself.
    const QList<QByteArray> first = rig.fake.sessionLines().value(0);
    EXPECT_TRUE(first.contains("$X")) << first.join(' ').toStdString();

    // After an alarm the machine may not be where it thinks it is: the
    // prompt that follows the reset is shown, never answered.
    struct Case {
        const char *alarm;
    };
    const Case cases[] = { { "ALARM:Abort during cycle" }, { "ALARM:1" } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alarm);
        rig.messages.clear();
        const qsizetype before = rig.fake.sessionLines().value(0).size();
        rig.fake.Inject(QByteArray(c.alarm) + "\r\n[MSG:'$H'|'$X' to unlock]\r\n");
        ASSERT_TRUE(rig.fake.waitFor(
            [&] { return rig.messages.count(2, QString::fromLatin1(c.alarm)) == 1; }));
        // A round trip proves nothing was sent in between.
        ASSERT_TRUE(rig.WaitIdle());
        EXPECT_TRUE(rig.RoundTrip("G4 P0\n"));
        const QList<QByteArray> lines = rig.fake.sessionLines().value(0);
        EXPECT_EQ(lines.mid(before), QList<QByteArray> { "G4 P0" });
        ++ran;
    }
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(rig.messages.count(1, Protocol_GCode_Thread::GrblAlarmText(1)), 1);
}

// --- Replies without a link ------------------------------------------------------

namespace {

// A thread of a protocol, not started: the reply parser alone.
struct ReplyBench {
    explicit ReplyBench(const char *flavor)
    {
        device.Set(QLatin1StringView("GCodeFlavor"), QString::fromLatin1(flavor));
        std::unique_ptr<Protocol> created(
            Protocol::Create(QStringLiteral("Custom GCode"), QString::fromLatin1(flavor)));
        protocol.reset(dynamic_cast<Protocol_GCode_Custom *>(created.release()));
        protocol->SetDevicePointer(&device);
        protocol->msgCallback = &messages;
        thread.reset(protocol->CreateThreadObject());
    }
    ~ReplyBench() { protocol->msgCallback = nullptr; }

    UserDeviceDef device;
    OstraneTest::RecordingMessages messages;
    std::unique_ptr<Protocol_GCode_Custom> protocol;
    std::unique_ptr<Protocol_GCode_Thread> thread;
};

} // namespace

TEST(ThreadReplyTest, ErrorsAndAlarmsAreExplained)
{
    struct Case {
        const char *flavor;
        const char *line;
        QList<OstraneTest::RecordingMessages::Entry> shown;
    };
    const QString feed = QStringLiteral("Feed rate has not yet been set or is undefined.");
    const Case cases[] = {
        { "grbl", "error:22", { { 2, "error:22" }, { 1, feed } } },
        { "marlin", "error:22", { { 2, "error:22" } } },
        { "grbl", "error:17", { { 2, "error:17" }, { 1, "Seventeen" } } },
        { "grbl", "error:99", { { 2, "error:99" } } },
        { "grbl", "error:x", { { 2, "error:x" } } },
        { "grbl", "ALARM:9", { { 2, "ALARM:9" }, { 1, Protocol_GCode_Thread::GrblAlarmText(9) } } },
        { "grbl", "ALARM:12", { { 2, "ALARM:12" }, { 1, "Twelve" } } },
        { "grbl",
          "error:3",
          { { 2, "error:3" }, { 1, "Grbl '$' system command was not recognized or supported." } } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.flavor) + " " + c.line);
        ReplyBench bench(c.flavor);
        bench.device.CustomErrorCodes.insert(QStringLiteral("17"), QStringLiteral("Seventeen"));
        bench.device.CustomErrorCodes.insert(QStringLiteral("22"), QStringLiteral("never used"));
        bench.device.CustomAlarmCodes.insert(QStringLiteral("12"), QStringLiteral("Twelve"));
        QByteArray line(c.line);
        EXPECT_TRUE(bench.thread->ParseCommandResult(line, true, true));
        EXPECT_EQ(bench.messages.entries(), c.shown);
        EXPECT_FALSE(bench.protocol->commandOk.load());
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    EXPECT_TRUE(Protocol_GCode_Thread::GrblErrorText(38).endsWith(QLatin1String("parser")));
    EXPECT_TRUE(Protocol_GCode_Thread::GrblErrorText(37).isEmpty());
    EXPECT_TRUE(Protocol_GCode_Thread::GrblErrorText(39).isEmpty());
}

TEST(ThreadReplyTest, RepliesAreClassified)
{
    ReplyBench bench("grbl");
    Protocol_GCode_Thread &thread = *bench.thread;
    struct Case {
        const char *line;
        int state;
        bool endsCommand;
        int shownCode; // -100: nothing shown
    };
    const Case cases[] = {
        { "{12}ok", 4, true, -10 },     { "ok  \r", 4, true, -10 },
        { "error:9", 1, true, -100 }, // a locked controller answering the wake-up
        { "error:9", 4, true, 2 },      { "$110=5000.000", 4, false, 0 },
        { "$N0=G20", 4, false, 0 },     { "$13=1 (report inches, bool)", 4, false, 0 },
        { "[MSG:Hello]", 4, false, 0 }, { "<Idle|MPos:1.000,2.000,3.000|FS:0,0>", 4, false, -13 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        bench.messages.clear();
        thread.connectionState = c.state;
        QByteArray line(c.line);
        EXPECT_EQ(thread.ParseCommandResult(line, true, c.shownCode != -13), c.endsCommand);
        const auto shown = bench.messages.entries();
        if (c.shownCode == -100)
            EXPECT_TRUE(shown.isEmpty());
        else
            ASSERT_FALSE(shown.isEmpty()) << "a status report is shown even unechoed";
        if (!shown.isEmpty())
            EXPECT_EQ(shown.first().first, c.shownCode);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    const QMap<int, float> settings = thread.ControllerSettings();
    EXPECT_EQ(settings.value(110), 5000.0f);
    EXPECT_EQ(settings.value(13), 1.0f);
    EXPECT_FALSE(settings.contains(0)) << "a setting whose number is no number is not stored";
    EXPECT_EQ(thread.machineState.load(), 1);
}

TEST(ThreadReplyTest, ResetRequestAndCapture)
{
    // On a controller outside the GRBL family a reset request keeps the
    // protocol busy until it is recreated.
    ReplyBench smoothie("smoothie");
    QByteArray line("[MSG:Reset to continue]");
    smoothie.thread->ParseCommandResult(line, true, true);
    EXPECT_TRUE(smoothie.thread->resetRequired.load());

    ReplyBench grbl("grbl");
    grbl.thread->captureOutput = true;
    for (const char *reply : { "$0=10", "<Idle|MPos:0,0,0>", "[VER:1.1h:]", "ok", "$1=25" }) {
        QByteArray text(reply);
        grbl.thread->ParseCommandResult(text, false, false);
    }
    EXPECT_EQ(grbl.thread->TakeCaptureBuffer(), QByteArray("$0=10\n[VER:1.1h:]\n"))
        << "status reports are never captured; the ok ends the capture";
}

TEST(ThreadReplyTest, HandshakeRepliesAreRead)
{
    ReplyBench bench("grbl");
    Protocol_GCode_Thread &thread = *bench.thread;
    OstraneTest::LineConnection link;
    thread.connection = &link;
    thread.connectionState = Protocol_GCode_Thread::CommConnected;
    struct Case {
        const char *line;
        int cluster;
        bool offsetNotice;
    };
    const Case cases[] = {
        { "[CLUSTER:0]", 1, false },
        { "[CLUSTER:40]", 16, false },
        { "[CLUSTER:7]", 7, false },
        { "[G54:0.000,0.000,0.000]", 7, false },
        { "[G54:-10.000,0.000,0.000]", 7, true },
        { "[G54:0.000,-0.00005,3.000]", 7, false },
        { "[G54:0.000,0.002]", 7, true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        bench.messages.clear();
        link.Reply({ c.line });
        thread.GetCommandResult();
        EXPECT_EQ(thread.clusterSize.load(), c.cluster);
        EXPECT_EQ(bench.messages.count(-4, QStringLiteral("G54 Offset values not 0")),
                  c.offsetNotice ? 1 : 0);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    thread.connection = nullptr;
}

TEST(ThreadReplyTest, BannersIdentifyTheControllerAndItsPowerMode)
{
    struct Case {
        const char *banner;
        const char *type;
        bool warns;
    };
    const Case cases[] = {
        { "Grbl 1.1e ['$' for help]", "Grbl 1.1e", true },
        { "Grbl 1.1f ['$' for help]", "Grbl 1.1f", false },
        { "Grbl 1.1h ['$' for help]", "Grbl 1.1h", false },
        { "Grbl 1.1.2 ['$' for help]", "Grbl 1.1.2", false },
        { "Grbl 1.0c ['$' for help]", "Grbl 1.0c", true },
        { "Grbl 0.9j ['$' for help]", "Grbl 0.9j", true },
        { "Grbl 2.0 ['$' for help]", "Grbl 2.0", false },
        { "Smoothie", "Smoothie", false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.banner);
        ReplyBench bench("grbl");
        bench.protocol->variablePower = 1;
        OstraneTest::LineConnection link;
        bench.thread->connection = &link;
        bench.thread->connectionState = Protocol_GCode_Thread::CommConnecting;
        link.Reply({ c.banner });
        bench.thread->GetCommandResult();
        EXPECT_EQ(bench.thread->DeviceType(), QString::fromLatin1(c.type));
        EXPECT_EQ(bench.messages.count(1, QStringLiteral("switch to the GRBL-M3 device")),
                  c.warns ? 1 : 0);
        EXPECT_EQ(bench.thread->responsive, QByteArray(c.banner).startsWith("Grbl"));
        bench.thread->connection = nullptr;
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(ThreadReplyTest, LongCommandsGoOutInChunks)
{
    ReplyBench bench("grbl");
    OstraneTest::LineConnection link;
    bench.thread->connection = &link;
    int ran = 0;
    for (const int size : { 1023, 1024, 2500 }) {
        SCOPED_TRACE(size);
        bench.protocol->pendingCommand = QByteArray(size, 'x');
        bench.thread->SendCommand();
        EXPECT_EQ(link.TakeSent().size(), size);
        EXPECT_EQ(bench.thread->progress.load(), 1.0f);
        EXPECT_EQ(bench.thread->connectionState.load(), Protocol_GCode_Thread::CommAwaitingReply);
        EXPECT_TRUE(bench.thread->busy.load());
        link.Reply({ "ok" });
        bench.thread->GetCommandResult();
        EXPECT_FALSE(bench.thread->busy.load());
        EXPECT_TRUE(bench.protocol->commandDone.load());
        ++ran;
    }
    EXPECT_EQ(ran, 3);
    // A real-time byte goes straight out and needs no answer.
    bench.protocol->pendingCommand = "!\n";
    bench.thread->SendCommand();
    EXPECT_EQ(link.TakeSent(), QByteArray("!"));
    EXPECT_TRUE(bench.thread->paused.load());
    EXPECT_FALSE(bench.thread->busy.load());
    bench.thread->connection = nullptr;
}

TEST(ThreadFamilyTest, PositionRepliesOfEachControllerFamily)
{
    struct Pos {
        float x, y, z, u;
    };
    struct Case {
        const char *flavor;
        const char *line;
        bool swapNegate;
        Pos machine;
        Pos work;
    };
    constexpr float n = -99; // the value before the reply: not touched
    const Case cases[] = {
        { "marlin",
          "X:1.00 Y:2.00 Z:3.00 E:0.00 Count X:0 Y:0 Z:0",
          false,
          { 1, 2, 3, n },
          { 1, 2, 3, n } },
        { "marlin", "X:5.00 A:7.5 Count X:9 Y:9", false, { 5, n, n, 7.5f }, { 5, n, n, 7.5f } },
        { "marlin", "ok X:5", false, { n, n, n, n }, { n, n, n, n } },
        { "marlin", "X:5.00 Y:2.00 Z:1", true, { -2, -5, 1, n }, { -2, -5, 1, n } },
        { "rrf",
          "X:1 Y:2 Z:3 E:4 Count 0 0 0 Machine 5 6 7 Bed comp 0",
          false,
          { 5, 6, 7, n },
          { 1, 2, 3, 4 } },
        { "rrf", "X:1 Y:2 Z:3 E:4 Count 0 0 0", false, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "rrf", "X:1 Y:2 Z:3 E:4 Count 0 0 0 Machine 5 6", false, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "smoothie",
          "<Idle|MPos:1.0000,2.0000,3.0000|WPos:4.0000,5.0000,6.0000>",
          false,
          { 1, 2, 3, n },
          { 4, 5, 6, n } },
        { "smoothie", "<Idle,MPos:1,2,3,WPos:4,5,6>", false, { 1, 2, 3, n }, { n, n, n, n } },
        { "smoothie", "<Idle|MPos:1|WPos:4,5,6>", false, { n, n, n, n }, { n, n, n, n } },
        { "grbl", "<Idle|MPos:1,2,3|FS:0,0|WCO:1,1,1>", false, { 1, 2, 3, 0 }, { 0, 1, 2, 0 } },
    };
    ToolState *state = Globs::Tool()->state();
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.flavor) + " " + c.line);
        ReplyBench bench(c.flavor);
        ASSERT_TRUE(bench.thread);
        if (c.swapNegate) {
            bench.protocol->swapXY = true;
            bench.protocol->xSign = -1;
        }
        state->updateAllPositions(ToolPosition(n, n, n, n), nullptr);
        QByteArray line(c.line);
        bench.thread->ParseCommandResult(line, false, false);
        // The report reaches the tool state through the protocol's queue.
        QCoreApplication::sendPostedEvents(bench.protocol.get(), QEvent::MetaCall);
        for (const auto &[origin, want] :
             { std::pair { OriginMachine, c.machine }, std::pair { OriginWorkpiece, c.work } }) {
            const ToolPosition got = state->getPosition(origin);
            EXPECT_FLOAT_EQ(got.x.value_or(n), want.x) << origin;
            EXPECT_FLOAT_EQ(got.y.value_or(n), want.y) << origin;
            EXPECT_FLOAT_EQ(got.z.value_or(n), want.z) << origin;
            EXPECT_FLOAT_EQ(got.u.value_or(n), want.u) << origin;
        }
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    // File-only flavours have no thread at all.
    ReplyBench linuxcnc("linuxcnc");
    EXPECT_EQ(linuxcnc.thread, nullptr);
}

TEST(ThreadReplyTest, HomingTellsTheOriginCorner)
{
    struct Case {
        float x, y;
        int corner; // -1: unchanged, the settings are read again
    };
    const Case cases[] = {
        { 5, 5, 0 }, { -5, 5, 1 }, { 5, -5, 2 }, { -5, -5, 3 }, { 0, 5, -1 }, { 0, 0, -1 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ReplyBench bench("grbl");
        OstraneTest::LineConnection link;
        bench.thread->connection = &link;
        bench.device.XYOrigin = 9;
        bench.protocol->commandOk = true;
        // The homed position comes from the thread's own view of the reports.
        QByteArray report
            = "<Run|MPos:" + QByteArray::number(c.x) + "," + QByteArray::number(c.y) + ",0>";
        bench.thread->ParseStatus(report);
        bench.thread->sentHomeCommand(false);
        bool current = true;
        bench.thread->checkDeviceOriginFromHomePos(current);
        EXPECT_EQ(current, c.corner >= 0);
        if (c.corner >= 0) {
            ASSERT_TRUE(OstraneTest::waitUntil([&] { return bench.device.XYOrigin == c.corner; }));
            bool detected = false;
            bench.device.Get(QLatin1StringView("DeviceOriginDetected"), detected);
            EXPECT_TRUE(detected);
            EXPECT_TRUE(link.TakeSent().isEmpty());
        } else {
            EXPECT_EQ(link.TakeSent(), QByteArray("$$\n"));
        }
        // Once per homing: the next report changes nothing.
        current = true;
        bench.thread->checkDeviceOriginFromHomePos(current);
        EXPECT_TRUE(current);
        bench.thread->connection = nullptr;
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}
