// Machine commands against the scripted GRBL controller, through a real
// transport and the stream thread: the tool length run, the "@T" point of a
// streamed job and the origin check after homing.
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include "cnc/tools/CNCProbeDefinition.h"
#include "core/Core_Clock.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"

#include "GrblRig.h"
#include "ManualClock.h"
#include "ToolSetterKit.h"
#include "TestSupport.h"

#include <QJsonObject>
#include <QMap>
#include <QVariant>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

using OstraneTest::FakeGrbl;
using OstraneTest::GrblRig;
using OstraneTest::ToolSetterReports;

int linesStartingWith(const QList<QByteArray> &lines, const char *start)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [start](const QByteArray &line) { return line.startsWith(start); }));
}

class MachineRigTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Globs::Tool()->state()->Reset();
    }
    void TearDown() override
    {
        rig.reset();
        Protocol_GCode_Base::SetPollSleepForTest(nullptr);
        clock.reset();
        Globs::Tool()->state()->Reset();
        TempFolderTest::TearDown();
    }

    // A grbl device with a tool setter and its cycle as the "tool_probe"
    // block, connected over loopback TCP.
    void StartRig(FakeGrbl::Options options = FakeGrbl::Options())
    {
        rig = std::make_unique<GrblRig>(FakeGrbl::Link::Tcp, path(), std::move(options));
        ASSERT_TRUE(rig->Start());
        OstraneTest::InstallToolSetter(*rig);
    }

    // From here the 100 ms waits of the probe code move an injected clock
    // instead of sleeping: on the stream thread itself, or elsewhere once
    // the stream thread has nothing in hand (its own time-outs read the
    // same clock).
    void ShortenWaits()
    {
        clock = std::make_unique<OstraneTest::ManualClock>(Core_Clock::MonotonicMs());
        OstraneTest::ManualClock *c = clock.get();
        GrblRig *r = rig.get();
        Protocol_GCode_Base::SetPollSleepForTest([c, r](int ms) {
            if (QThread::currentThread() != r->thread()) {
                // A hand-over waits for the stream thread to take it.
                r->fake.waitFor([r] { return !r->protocol->commandQueued.load(); });
                if (r->protocol->IsBusy()) {
                    std::this_thread::yield();
                    return;
                }
            }
            c->Advance(ms);
            std::this_thread::yield();
        });
    }

    std::unique_ptr<GrblRig> rig;
    std::unique_ptr<OstraneTest::ManualClock> clock;
};

TEST_F(MachineRigTest, ToolLengthRunAppliesTheOffsetFromTwoReports)
{
    StartRig();
    ToolState *state = Globs::Tool()->state();
    state->resetProbe(nullptr);
    state->updateProbe(ToolPosition(-10, -20, -30), nullptr); // the reference tool
    rig->fake.setScript(ToolSetterReports({ -31.2f, -31.5f }));
    rig->fake.Arm();
    ASSERT_EQ(rig->protocol->TLOMove({}), MachineOp_Done);
    const QList<QByteArray> lines = rig->fake.armedLines();
    EXPECT_EQ(lines.count("G38.2 Z-25 F150"), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.count("G38.2 Z-7 F30"), 1);
    ASSERT_TRUE(rig->fake.waitFor([&] {
        return rig->fake.armedLines().contains(QByteArray("G43.1 Z-1.5"));
    })) << rig->fake.armedLines().join('|').toStdString();
    EXPECT_EQ(state->getProbe().z, -31.5f) << "the newer, precise report";
    EXPECT_TRUE(state->HasDoneTLO());
    EXPECT_EQ(rig->thread()->ToolPosCount(), 0);
}

TEST_F(MachineRigTest, ToolLengthRunWithOneReportTimesOut)
{
    StartRig();
    // The precise probe misses: its ":0" report queues nothing.
    rig->fake.setScript(ToolSetterReports({ -31.2f }));
    rig->fake.Arm();
    ShortenWaits();
    const qint64 begin = clock->NowMs();
    EXPECT_EQ(rig->protocol->TLOMove({}), MachineOp_TimedOut);
    EXPECT_GE(clock->NowMs() - begin, 120000);
    EXPECT_EQ(rig->thread()->ToolPosCount(), 1);
    EXPECT_EQ(linesStartingWith(rig->fake.armedLines(), "G43.1"), 0) << "no offset after a miss";

    std::atomic<int> asked { 0 };
    EXPECT_EQ(rig->protocol->TLOMove([&asked] { return ++asked < 3; }), MachineOp_Cancelled);
}

TEST_F(MachineRigTest, ToolProbePointOfAJobMeasuresAndGoesOn)
{
    StartRig();
    Globs::Tool()->state()->resetProbe(nullptr);
    rig->fake.setScript(ToolSetterReports({ -31.2f, -31.5f }));
    rig->fake.Arm();
    QByteArray job("G1 X1 F100\n@T\nG1 X3\n");
    ASSERT_EQ(rig->protocol->SendCutData(job, false, Protocol::JobData), 0);
    ASSERT_TRUE(rig->WaitIdle());
    const QList<QByteArray> lines = rig->fake.armedLines();
    const qsizetype probe = lines.indexOf("G38.2 Z-7 F30");
    const qsizetype offset = lines.indexOf("G43.1 Z0");
    ASSERT_GE(probe, 0) << lines.join('|').toStdString();
    EXPECT_GT(offset, probe) << "the first measured tool is the reference";
    EXPECT_EQ(lines.first(), "G1 X1 F100");
    EXPECT_EQ(lines.last(), "G1 X3");
    EXPECT_TRUE(rig->protocol->commandOk.load());
}

TEST_F(MachineRigTest, FailedProbeAtAToolProbePointEndsTheJob)
{
    StartRig();
    rig->fake.setScript(ToolSetterReports({ -31.2f }));
    rig->fake.Arm();
    ShortenWaits();
    QByteArray job("G1 X1 F100\n@T\nG1 X3\n");
    ASSERT_EQ(rig->protocol->SendCutData(job, false, Protocol::JobData), 0);
    ASSERT_TRUE(rig->WaitIdle());
    const QList<QByteArray> lines = rig->fake.armedLines();
    EXPECT_FALSE(lines.contains(QByteArray("G1 X3"))) << lines.join('|').toStdString();
    EXPECT_EQ(linesStartingWith(lines, "G43.1"), 0);
    EXPECT_FALSE(rig->protocol->commandOk.load());
    EXPECT_EQ(rig->messages.count(2, QStringLiteral("Job halted")), 1)
        << rig->messages.texts(2).join('|').toStdString();
}

TEST_F(MachineRigTest, OnConnectBlockFollowsTheHandshake)
{
    rig = std::make_unique<GrblRig>(FakeGrbl::Link::Tcp, path());
    rig->device.Set(QLatin1StringView("GCodeBlocks"),
                    QMap<QString, QVariant> { { "on_connect", QStringLiteral("G21\nG54") } });
    ASSERT_TRUE(rig->Start());
    ASSERT_TRUE(rig->fake.waitFor([&] {
        const QList<QList<QByteArray>> sessions = rig->fake.sessionLines();
        return !sessions.isEmpty() && sessions.last().contains(QByteArray("G54"));
    }));
    const QList<QByteArray> lines = rig->fake.sessionLines().last();
    const qsizetype settings = lines.indexOf("$$");
    ASSERT_GE(settings, 0) << lines.join('|').toStdString();
    EXPECT_GT(lines.indexOf("G21"), settings) << "after the controller's settings were read";
    EXPECT_EQ(lines.indexOf("G54"), lines.indexOf("G21") + 1);
}

// The homing directions ("$23") read at connect tell the origin corner;
// only without them does homing arm the check of the homed position, and a
// position of (0, 0) then tells nothing: the settings are read again.
TEST_F(MachineRigTest, HomingChecksTheHomedPositionOnlyWhileTheCornerIsUnknown)
{
    struct Case {
        const char *name;
        bool directionsReported;
        int originAfterConnect; // -1: still unknown
        QList<QByteArray> linesAfterHoming;
    };
    const Case cases[] = {
        { "directions reported", true, 0, { "$H", "G4 P0" } },
        { "no directions", false, -1, { "$H", "$$", "G4 P0" } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGrbl::Options options;
        if (!c.directionsReported)
            options.settings.removeIf([](const QByteArray &s) { return s.startsWith("$23="); });
        StartRig(options);
        UserDeviceDef &device = rig->device;
        bool detected = false;
        // The settings read at connect are applied on the protocol's thread.
        if (c.originAfterConnect >= 0) {
            EXPECT_TRUE(rig->fake.waitFor([&] {
                device.Get(QLatin1StringView("DeviceOriginDetected"), detected);
                return detected;
            }));
            EXPECT_EQ(device.XYOrigin, c.originAfterConnect);
        } else {
            device.Get(QLatin1StringView("DeviceOriginDetected"), detected);
            EXPECT_FALSE(detected);
        }
        device.XYOrigin = 3;
        rig->fake.Arm();
        ASSERT_TRUE(rig->protocol->HomeXY(0));
        // The next Idle report runs the check, when armed.
        ASSERT_TRUE(rig->protocol->WaitForIdle({}));
        // The check sends from within the report, before the wait ends:
        // once the thread is idle, a round trip shows all it sent.
        ASSERT_TRUE(rig->WaitIdle());
        ASSERT_TRUE(rig->RoundTrip("G4 P0\n"));
        EXPECT_EQ(rig->fake.armedLines(), c.linesAfterHoming)
            << rig->fake.armedLines().join('|').toStdString();
        EXPECT_EQ(device.XYOrigin, 3) << "(0, 0) tells no corner";
        detected = false;
        device.Get(QLatin1StringView("DeviceOriginDetected"), detected);
        EXPECT_EQ(detected, c.originAfterConnect >= 0);
        rig.reset();
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

} // namespace
