#include "machine/protocol/Protocol_GCode_Thread.h"

#include "core/Engine.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include "FakeGrbl.h"
#include "GrblRig.h"
#include "TestSupport.h"
#include "WireLines.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

using OstraneTest::FakeGrbl;
using OstraneTest::GrblRig;

namespace {

using OstraneTest::WireLines;

// A job of varied line lengths (up to 40 bytes), with comments, blank lines
// and indented lines mixed in.
QByteArray makeJob(int lines)
{
    QByteArray job;
    for (int i = 0; i < lines; ++i) {
        if (i % 97 == 5)
            job += "; a comment nobody receives\n";
        if (i % 89 == 3)
            job += "\n   \n";
        if (i % 13 == 0)
            job += "  ";
        job += QByteArray("G1 X") + QByteArray::number(i % 1000) + "." + QByteArray::number(i % 7)
            + " Y" + QByteArray::number((i * 37) % 500);
        if (i % 3 == 0)
            job += " F" + QByteArray::number(1000 + i % 50) + " S" + QByteArray::number(i % 1000);
        job += '\n';
    }
    return job;
}

int longest(const QList<QByteArray> &lines)
{
    int n = 0;
    for (const QByteArray &line : lines)
        n = std::max(n, int(line.size()));
    return n;
}

bool sendJob(GrblRig &rig, QByteArray job)
{
    return rig.protocol->SendCutData(job, false, Protocol::JobData) == 0;
}

class StreamLinkTest : public OstraneTest::TempFolderTest,
                       public testing::WithParamInterface<FakeGrbl::Link> { };

class StreamTest : public OstraneTest::TempFolderTest { };

std::string linkName(const testing::TestParamInfo<FakeGrbl::Link> &info)
{
    return info.param == FakeGrbl::Link::Pty ? "Pty" : "Tcp";
}

} // namespace

TEST_P(StreamLinkTest, BufferedJobNeverOverflowsAndArrivesWhole)
{
    GrblRig rig(GetParam(), path());
    ASSERT_TRUE(rig.Start());
    // The network link polls its socket every few milliseconds, so its
    // share stays shorter to keep the suite quick.
    const int count = GetParam() == FakeGrbl::Link::Pty ? 10000 : 2000;
    const QByteArray job = makeJob(count);
    rig.fake.Arm();
    ENG.streamingLine = 0;
    ASSERT_TRUE(sendJob(rig, job));
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= count; }, 120000));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.armedLines(), WireLines(job));
    EXPECT_EQ(rig.fake.overflows(), 0);
    EXPECT_LE(rig.fake.maxLevel(), 127);
    EXPECT_TRUE(rig.protocol->commandOk.load());
    EXPECT_EQ(ENG.streamingLine.load(), count);
    EXPECT_EQ(rig.messages.texts(-1).size(), 1) << "one completion note";
    EXPECT_TRUE(rig.messages.texts(2).isEmpty()) << rig.messages.texts(2).join('|').toStdString();
}

TEST_P(StreamLinkTest, DisconnectMidStreamKeepsWholeLinesAndSendsNothingAfter)
{
    GrblRig rig(GetParam(), path());
    ASSERT_TRUE(rig.Start());
    const QByteArray job = makeJob(600);
    const QList<QByteArray> expected = WireLines(job);
    rig.fake.Arm();
    rig.fake.StallAfter(50);
    ASSERT_TRUE(sendJob(rig, job));
    // The window is full once the stalled controller holds nearly a
    // buffer's worth: nothing more can be on its way.
    const int full = 127 - longest(expected) - 1;
    ASSERT_TRUE(rig.fake.waitFor(
        [&] { return rig.fake.armedLines().size() == 50 && rig.fake.level() >= full; }));
    rig.fake.dropLink();
    rig.fake.StallAfter(0);
    ASSERT_TRUE(rig.fake.waitFor(
        [&] { return rig.messages.count(2, QStringLiteral("Connection lost")) == 1; }));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_FALSE(rig.protocol->commandOk.load());

    // What the controller held: lines 1 to k of the job, in order, whole.
    const QList<QByteArray> first = rig.fake.sessionLines().value(0);
    const qsizetype start = first.indexOf(expected.first());
    ASSERT_GE(start, 0);
    const QList<QByteArray> held = first.mid(start);
    ASSERT_GE(held.size(), 50);
    EXPECT_EQ(held, expected.mid(0, held.size()));

    ASSERT_TRUE(rig.fake.restoreLink());
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.sessions() == 2; }, 10000));
    ASSERT_TRUE(rig.WaitReady());
    // A round trip: nothing of the old job came before it.
    EXPECT_TRUE(rig.RoundTrip("G4 P0\n"));
    const QList<QByteArray> second = OstraneTest::FoldWakeUps(rig.fake.sessionLines().value(1));
    EXPECT_EQ(second, (QList<QByteArray> { "G0", "$I", "$$", "G4 P0" }));
    EXPECT_EQ(rig.messages.count(2, QStringLiteral("Connection lost")), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, StreamLinkTest,
                         testing::Values(FakeGrbl::Link::Pty, FakeGrbl::Link::Tcp), linkName);

TEST_F(StreamTest, SlowControllerKeepsItsBufferFull)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    const QByteArray job = makeJob(120);
    const QList<QByteArray> expected = WireLines(job);
    // While lines remain, each line waits until the buffer holds at least
    // the window minus the longest line (and its line end): the streamer
    // must refill after every ok, or the job stalls.
    const int threshold = 128 - longest(expected) - 1;
    rig.fake.Arm();
    rig.fake.setReplyDelay(1);
    rig.fake.RequireFill(threshold, int(expected.size()));
    ASSERT_TRUE(sendJob(rig, job));
    ASSERT_TRUE(
        rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= expected.size(); }, 60000))
        << "the streamer stopped refilling after line " << rig.fake.armedLines().size() << ", with "
        << rig.fake.level() << " bytes in the buffer";
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.overflows(), 0);
    EXPECT_EQ(rig.fake.armedLines(), expected);
}

TEST_F(StreamTest, FortyByteLinesGoAtMostThreeInFlight)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    // "$" lines count like any other: their ok releases them.
    QByteArray job;
    for (int i = 0; i < 12; ++i) {
        QByteArray line
            = (i % 4 == 1 ? QByteArray("$J=G91 X") : QByteArray("G1 X")) + QByteArray::number(i);
        line += QByteArray(40 - line.size(), '0');
        job += line + '\n';
    }
    rig.fake.Arm();
    rig.fake.Stall(true);
    ASSERT_TRUE(sendJob(rig, job));
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.level() == 3 * 41; }));
    rig.fake.Stall(false);
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.armedLines().size() == 12; }));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.maxLevel(), 3 * 41);
    EXPECT_EQ(rig.fake.overflows(), 0);
    EXPECT_TRUE(rig.protocol->commandOk.load());
}

TEST_F(StreamTest, CommentsBlanksAndIndentsNeverReachTheController)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    const QByteArray job = "G21\n\n   G0 X1\n; Layer 2\n\t; not a layer\n;x\nG1 X2 F100\r\nG0 X0";
    rig.fake.Arm();
    ASSERT_TRUE(sendJob(rig, job));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.armedLines(), (QList<QByteArray> { "G21", "G0 X1", "G1 X2 F100", "G0 X0" }));
    EXPECT_EQ(rig.messages.texts(-1).value(0), QStringLiteral("Layer 2"));
    EXPECT_TRUE(rig.protocol->commandOk.load());
}

TEST_F(StreamTest, SamplePrograms)
{
    const QString folder = QStringLiteral("/usr/share/linuxcnc/ncfiles");
    const QStringList names
        = QDir(folder).entryList({ QStringLiteral("*.ngc") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "LinuxCNC's sample programs are missing: install the "
                                     "Debian package linuxcnc-uspace";
    FakeGrbl::Options options;
    options.rxCapacity = 256;
    options.optionsLine = "[OPT:V,15,256]";
    GrblRig rig(FakeGrbl::Link::Tcp, path(), options);
    ASSERT_TRUE(rig.Start());
    int streamed = 0;
    for (const QString &name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray program = file.readAll();
        const QList<QByteArray> expected = WireLines(program);
        // Programs with a line the window cannot hold are the long-line
        // test's business; large ones would only slow the suite.
        // A controller takes '?', '!', '~' and bytes above 0x7F out of the
        // stream wherever they stand, so programs holding them are not
        // streamed as they are.
        static const QRegularExpression realtime(QStringLiteral("[?!~\\x{80}-\\x{ff}]"));
        if (expected.isEmpty() || longest(expected) >= 254 || expected.size() > 3000
            || QString::fromLatin1(program).contains(realtime))
            continue;
        SCOPED_TRACE(name.toStdString());
        rig.fake.Arm();
        ASSERT_TRUE(sendJob(rig, program));
        ASSERT_TRUE(rig.WaitIdle());
        EXPECT_EQ(rig.fake.armedLines(), expected);
        EXPECT_TRUE(rig.protocol->commandOk.load());
        if (++streamed == 6)
            break;
    }
    EXPECT_GE(streamed, 5);
    EXPECT_EQ(rig.fake.overflows(), 0);
}

TEST_F(StreamTest, ALineLongerThanTheWindowEndsTheJobNamingIt)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    const QByteArray longLine = "G1 X1 (" + QByteArray(130, 'c') + ")";
    const QByteArray job = "G0 X0\nG1 X1 F100\n" + longLine + "\nG0 X5\n";
    rig.fake.Arm();
    ASSERT_TRUE(sendJob(rig, job));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_FALSE(rig.protocol->commandOk.load());
    // A round trip: the lines before it went out, nothing after it.
    EXPECT_TRUE(rig.RoundTrip("G4 P0\n"));
    EXPECT_EQ(rig.fake.armedLines(), (QList<QByteArray> { "G0 X0", "G1 X1 F100", "G4 P0" }));
    const QStringList errors = rig.messages.texts(2);
    ASSERT_EQ(errors.size(), 2) << errors.join('|').toStdString();
    EXPECT_TRUE(errors[0].contains(QLatin1String("Line 3 "))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QLatin1String("G1 X1 (ccc")));
    EXPECT_EQ(errors[1], QStringLiteral("Job halted"));
}

// The lines before a refused one are still unanswered when the job ends;
// their replies, held back here until then, must not turn the failed job
// into a success.
TEST_F(StreamTest, LateRepliesOfAnEndedJobDoNotCountForIt)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    const QByteArray longLine = "G1 X1 (" + QByteArray(130, 'c') + ")";
    rig.fake.Arm();
    rig.fake.Stall(true);
    ASSERT_TRUE(sendJob(rig, "G0 X0\nG1 X1 F100\n" + longLine + "\nG0 X5\n"));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_FALSE(rig.protocol->commandOk.load());
    const int oksBefore = rig.messages.count(-10, QStringLiteral("ok"));
    rig.fake.Stall(false);
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.armedLines().size() == 2; }));
    ASSERT_TRUE(rig.fake.waitFor([&] {
        return rig.messages.count(-10, QStringLiteral("ok")) >= oksBefore + 2;
    })) << "the late replies reached the thread";
    EXPECT_FALSE(rig.protocol->commandOk.load());
    // The next command counts on its own.
    EXPECT_TRUE(rig.RoundTrip("G4 P0\n"));
    EXPECT_TRUE(rig.protocol->commandOk.load());
}

class StreamModeTest : public OstraneTest::TempFolderTest,
                       public testing::WithParamInterface<int> { };

// The refused line is named by its line in the job's text, with the text,
// whatever comments and blank lines came before it, in both modes.
TEST_P(StreamModeTest, AnErrorNamesTheLineAndEndsTheJob)
{
    struct Case {
        const char *name;
        const char *preamble;
        int preambleLines;
    };
    const Case cases[] = {
        { "plain", "", 0 },
        { "commentsAndBlanks", "; head\n\n   \n; more\n\t\nG21\n\n", 7 },
        { "crLf", "; head\r\n\r\nG21\r\n", 3 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GrblRig rig(FakeGrbl::Link::Tcp, path());
        rig.device.Set(QLatin1StringView("TransferMode"), GetParam());
        ASSERT_TRUE(rig.Start());
        rig.fake.setScript([](const QByteArray &line, int) {
            return line == "G1 X13" ? QByteArray("error:22") : QByteArray();
        });
        QByteArray job = c.preamble;
        for (int i = 1; i <= 60; ++i) {
            job += "G1 X" + QByteArray::number(i) + "\n";
            if (i % 5 == 0)
                job += "; every fifth\n\n";
        }
        rig.fake.Arm();
        ASSERT_TRUE(sendJob(rig, job));
        const QString named
            = QStringLiteral("On or near line %1: G1 X13").arg(c.preambleLines + 13 + 4);
        ASSERT_TRUE(rig.fake.waitFor([&] { return rig.messages.count(1, named) == 1; }))
            << rig.messages.texts(1).join('|').toStdString();
        ASSERT_TRUE(rig.WaitIdle());
        EXPECT_FALSE(rig.protocol->commandOk.load());

        const QList<OstraneTest::RecordingMessages::Entry> shown = rig.messages.entries();
        const int error = rig.messages.indexOf(2, QStringLiteral("error:22"));
        ASSERT_GE(error, 0);
        ASSERT_LT(error + 2, shown.size());
        EXPECT_EQ(shown[error + 1],
                  OstraneTest::RecordingMessages::Entry(
                      1, QStringLiteral("Feed rate has not yet been set or is undefined.")));
        EXPECT_EQ(shown[error + 2], OstraneTest::RecordingMessages::Entry(1, named));
        // Buffered streaming ends the job saying so; send-and-wait has
        // already said where it stopped.
        if (GetParam() == 0) {
            EXPECT_EQ(rig.messages.indexOf(2, QStringLiteral("Job halted")), error + 3);
        } else {
            EXPECT_EQ(rig.messages.count(2, QStringLiteral("Job halted")), 0);
        }

        // Nothing after the failing line: send-and-wait stops at it; buffered
        // streaming only had the window's worth out when the error came. Read
        // after a round trip, so lines still on the wire are counted too.
        EXPECT_TRUE(rig.RoundTrip("G4 P0\n"));
        const QList<QByteArray> lines = rig.fake.armedLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.constLast(), QByteArray("G4 P0"));
        const QList<QByteArray> before = lines.mid(0, lines.size() - 1);
        const qsizetype failing = before.indexOf("G1 X13");
        ASSERT_GE(failing, 0);
        if (GetParam() != 0)
            EXPECT_EQ(before.size(), failing + 1);
        else
            EXPECT_LE(before.size(), failing + 1 + 128 / 6);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

INSTANTIATE_TEST_SUITE_P(Modes, StreamModeTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param == 0 ? "Buffered" : "SendAndWait");
                         });

TEST_F(StreamTest, HoldAndResumeBypassARunningStream)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    rig.fake.Arm();
    rig.fake.Stall(true);
    ASSERT_TRUE(sendJob(rig, makeJob(200)));
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.level() > 60; }));
    // The buffer is full and no ok comes: only a real-time byte can pass.
    ASSERT_TRUE(rig.protocol->Pause());
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.realtimeBytes().contains('!'); }));
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.protocol->IsPaused(); }));
    ASSERT_TRUE(rig.protocol->Resume());
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.realtimeBytes().contains('~'); }));
    ASSERT_TRUE(rig.fake.waitFor([&] { return !rig.protocol->IsPaused(); }));
    EXPECT_TRUE(rig.fake.armedLines().isEmpty());
    rig.fake.Stall(false);
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.armedLines().size() == 200; }));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_TRUE(rig.protocol->commandOk.load());
}

TEST_F(StreamTest, APausePointWaitsForTheOperator)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    rig.fake.Arm();
    ASSERT_TRUE(sendJob(rig, "G1 X1 F100\nG1 X2\n@P Change the bit\nG1 X3\n"));
    ASSERT_TRUE(rig.fake.waitFor(
        [&] { return rig.messages.count(-2, QStringLiteral("Change the bit")) == 1; }));
    EXPECT_TRUE(rig.protocol->waitingAtPause.load());
    EXPECT_TRUE(rig.protocol->IsBusy());
    EXPECT_EQ(rig.fake.armedLines(), (QList<QByteArray> { "G1 X1 F100", "G1 X2" }));
    // The machine was asked whether it rests before the operator was.
    EXPECT_TRUE(rig.fake.realtimeBytes().contains('?'));

    rig.protocol->waitingAtPause = false;
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.armedLines(), (QList<QByteArray> { "G1 X1 F100", "G1 X2", "G1 X3" }));
    EXPECT_TRUE(rig.protocol->commandOk.load());

    // Cancelled at the pause point: the rest never goes out.
    rig.fake.Arm();
    ASSERT_TRUE(sendJob(rig, "G1 X1\n@P Stop here\nG1 X9\n"));
    ASSERT_TRUE(
        rig.fake.waitFor([&] { return rig.messages.count(-2, QStringLiteral("Stop here")) == 1; }));
    rig.protocol->abortAtPause = true;
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.armedLines(), QList<QByteArray> { "G1 X1" });
    EXPECT_FALSE(rig.protocol->commandOk.load());
}

TEST_F(StreamTest, AToolProbePointWithoutAProbeIsPassedOver)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(rig.Start());
    rig.fake.Arm();
    ASSERT_TRUE(sendJob(rig, "G1 X1 F100\n@T\nG1 X3\n"));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.armedLines(), (QList<QByteArray> { "G1 X1 F100", "G1 X3" }));
    EXPECT_TRUE(rig.messages.texts(-2).isEmpty());
    EXPECT_TRUE(rig.protocol->commandOk.load());
}

namespace {

// A protocol with a tool length probe: its cycle is one probing line, and
// the wait for the probe's reports looks at the thread's queue once.
class ProbingProtocol : public Protocol_GCode_Custom {
public:
    ProbingProtocol()
        : Protocol_GCode_Custom(GCodeFlavor_Grbl)
    {
    }
    bool GetTLOProbe(CNCProbeDefinition &) override { return true; }
    QByteArray TLOMoveData() override { return "G38.2 Z-20 F50\n"; }
    QByteArray GetTLOCommand(const float &tlo) override
    {
        return "G43.1 Z" + QByteArray::number(tlo, 'f', 3) + "\n";
    }
    bool WaitForProbeParse(int count, int, const std::function<bool()> &keepGoing) override
    {
        // The stream thread asks only after the probing line's ok, which the
        // controller sends after its reports: every report is parsed by now.
        if (keepGoing && !keepGoing())
            return false;
        return streamThread->ToolPosCount() >= count;
    }
};

} // namespace

TEST_F(StreamTest, AToolProbePointProbesOrEndsTheJob)
{
    struct Case {
        const char *name;
        const char *probeReply;
        bool completes;
    };
    const Case cases[] = {
        { "touched", "[PRB:0.000,0.000,-5.000:1]\r\n[PRB:0.000,0.000,-5.250:1]\r\nok", true },
        { "missed", "[PRB:0.000,0.000,0.000:0]\r\nok", false },
        { "refused", "error:9", false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GrblRig rig(FakeGrbl::Link::Tcp, path());
        rig.protocol = std::make_unique<ProbingProtocol>();
        ASSERT_TRUE(rig.Start());
        const QByteArray reply(c.probeReply);
        rig.fake.setScript([reply](const QByteArray &line, int) {
            return line.startsWith("G38.2") ? reply : QByteArray();
        });
        rig.fake.Arm();
        ASSERT_TRUE(sendJob(rig, "G1 X1 F100\n@T\nG1 X3\n"));
        if (c.completes) {
            // Probed and offset: the operator confirms the new tool.
            ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= 3; }));
            EXPECT_TRUE(rig.fake.armedLines().value(2).startsWith("G43.1 Z"));
            rig.protocol->waitingAtPause = false;
        }
        ASSERT_TRUE(rig.WaitIdle());
        EXPECT_EQ(rig.protocol->commandOk.load(), c.completes);
        EXPECT_EQ(rig.fake.armedLines().contains("G1 X3"), c.completes);
        EXPECT_EQ(rig.messages.count(2, QStringLiteral("Job halted")), c.completes ? 0 : 1);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

// A reset through the real-time path empties the controller: no line of the
// job may follow it, in either mode.
TEST_P(StreamModeTest, AResetStopsTheJobAtOnce)
{
    GrblRig rig(FakeGrbl::Link::Tcp, path());
    rig.device.Set(QLatin1StringView("TransferMode"), GetParam());
    ASSERT_TRUE(rig.Start());
    rig.fake.Arm();
    rig.fake.setReplyDelay(2);
    ASSERT_TRUE(sendJob(rig, makeJob(400)));
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= 20; }));
    ASSERT_TRUE(rig.protocol->SendImmediateCommand(QByteArray(1, char(0x18))));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_FALSE(rig.protocol->commandOk.load());
    rig.fake.setReplyDelay(0);
    ASSERT_TRUE(rig.WaitReady());
    ASSERT_TRUE(rig.RoundTrip("G4 P0\n"));

    const QByteArray realtime = rig.fake.realtimeBytes();
    const QList<qint64> realtimeAt = rig.fake.realtimeArrivals();
    const qsizetype reset = realtime.indexOf(char(0x18));
    ASSERT_GE(reset, 0);
    ASSERT_LT(reset, realtimeAt.size());
    const QList<QByteArray> lines = rig.fake.armedLines();
    const QList<qint64> taken = rig.fake.armedArrivals();
    ASSERT_EQ(lines.size(), taken.size());
    QList<QByteArray> after;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (taken[i] > realtimeAt[reset])
            after << lines[i];
    }
    EXPECT_EQ(after, QList<QByteArray> { "G4 P0" }) << after.join('|').toStdString();
}
