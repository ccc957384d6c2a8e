// A GRBL job of the fixed-firmware writer streamed through the real stream
// thread and a loopback TCP link to the scripted GRBL controller.
#include "machine/protocol/Protocol_GRBL.h"

#include "machine/connection/Connection_TCP.h"

#include "FakeGrbl.h"
#include "FixedJobKit.h"
#include "TestSupport.h"

namespace {

class GrblStreamTest : public OstraneTest::TempFolderTest {
protected:
    void TearDown() override
    {
        grbl.Release();
        tcp.Release();
        TempFolderTest::TearDown();
    }

    OstraneTest::DeviceUnits units { UNITS_MM_SEC };
    UserDeviceDef device;
    Protocol_GRBL grbl;
    Connection_TCP tcp;
};

TEST_F(GrblStreamTest, AJobReachesTheControllerLineByLine)
{
    OstraneTest::FakeGrbl fake(OstraneTest::FakeGrbl::Link::Tcp, path());
    ASSERT_TRUE(fake.start());
    device.PositionTimerEnable = false;
    device.HomeOnStartup = false;
    grbl.SetDevicePointer(&device);
    tcp.SetTargetPorts(fake.port(), fake.port());
    tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    grbl.SetConnection(&tcp);
    ASSERT_TRUE(grbl.Init());
    ASSERT_NE(grbl.streamThread, nullptr);
    ASSERT_TRUE(fake.waitFor([this] { return grbl.IsReady(); }, 10000));

    OstraneTest::FixedJob job;
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_CURRENT;
    settings.origin = Point2(5, 5);
    QByteArray program = job.Generate(grbl, settings);
    QList<QByteArray> moves;
    for (const QByteArray &line : program.split('\n'))
        if (line.startsWith("G0 ") || line.startsWith("G1 "))
            moves.append(line.trimmed());
    fake.Arm();
    ASSERT_EQ(grbl.SendCutData(program, false, Protocol::JobData), 0);
    ASSERT_TRUE(fake.waitFor(
        [&] {
            int found = 0;
            for (const QByteArray &line : fake.armedLines())
                found += moves.contains(line.trimmed());
            return found >= moves.size();
        },
        20000))
        << program.toStdString();
    // Every move arrived, in the order written.
    QList<QByteArray> arrived;
    for (const QByteArray &line : fake.armedLines())
        if (moves.contains(line.trimmed()))
            arrived.append(line.trimmed());
    EXPECT_EQ(arrived, moves);
    EXPECT_EQ(fake.overflows(), 0);
    EXPECT_TRUE(fake.waitFor([this] { return !grbl.IsBusy(); }, 20000));
}

} // namespace
