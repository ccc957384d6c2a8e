// The machine operations of the fixed-firmware writer on a fake stream
// thread: frames, jog programs and the origin and finish positions.
#include "machine/protocol/Protocol_GRBL.h"

#include "FakeStreamThread.h"
#include "FixedJobKit.h"

#include <gtest/gtest.h>
#include "MessageResponder.h"

#include <QRegularExpression>

namespace {

using OstraneTest::FakeStreamThread;

// GRBL-M3 writes plain jogs; its thread is the fake one.
class FixedMachineTest : public testing::Test {
protected:
    void SetUp() override
    {
        device.Width = 400;
        device.Height = 300;
        protocol.SetDevicePointer(&device);
        protocol.CacheSettings();
        thread = new FakeStreamThread(&protocol);
        protocol.streamThread = thread;
        FakeStreamThread *stepped = thread;
        Protocol_GCode_Base::SetPollSleepForTest([stepped](int) { stepped->StepSleep(); });
        thread->start();
    }
    void TearDown() override
    {
        protocol.Release();
        Protocol_GCode_Base::SetPollSleepForTest(nullptr);
    }
    QByteArray lastProgram()
    {
        EXPECT_TRUE(protocol.SendCommand("G4 P0\n", true)); // the thread took the program
        const auto taken = thread->taken();
        for (int i = int(taken.size()) - 1; i >= 0; --i)
            if (!taken[i].pieces.isEmpty())
                return taken[i].pieces.join();
        return {};
    }

    OstraneTest::DeviceUnits units { UNITS_MM_SEC };
    UserDeviceDef device;
    Protocol_GRBL_M3 protocol;
    FakeStreamThread *thread = nullptr; // owned by the protocol
};

TEST_F(FixedMachineTest, TightFrameVisitsEachHullPointOnce)
{
    // A closed hull whose last point repeats the first; the frame starts at
    // the point nearest the job origin.
    QList<Point2> hull { { 10, 10 }, { 50, 10 }, { 50, 40 }, { 10, 40 }, { 10, 10 } };
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_CURRENT;
    settings.origin = Point2(48, 38);
    ASSERT_TRUE(protocol.ShowTightFrame(hull, settings, 20, 5, false, false));
    const QByteArray program = lastProgram();
    ASSERT_FALSE(program.isEmpty());
    // Follow the relative steps and collect the points the laser cuts to.
    static const QRegularExpression word(QStringLiteral("([XY])(-?[\\d.]+)"));
    double x = 0;
    double y = 0;
    QList<QPointF> cuts;
    QPointF start;
    bool moved = false;
    for (const QByteArray &text : program.split('\n')) {
        const bool cut = text.startsWith("G1 ");
        if (!cut && !text.startsWith("G0 "))
            continue;
        auto it = word.globalMatch(QString::fromLatin1(text));
        while (it.hasNext()) {
            const auto m = it.next();
            (m.captured(1) == "X" ? x : y) += m.captured(2).toDouble();
        }
        if (cut)
            cuts.append(QPointF(x + 48, y + 38));
        else if (!moved) {
            start = QPointF(x + 48, y + 38);
            moved = true;
        }
    }
    EXPECT_EQ(start, QPointF(50, 40)) << program.toStdString();
    EXPECT_EQ(cuts, (QList<QPointF> { { 10, 40 }, { 10, 10 }, { 50, 10 }, { 50, 40 } }))
        << program.toStdString();
    EXPECT_NEAR(x, 0, 1e-6) << "back at the reference point";
    EXPECT_NEAR(y, 0, 1e-6);
    EXPECT_TRUE(program.startsWith("G00 G17 G40 G21 G54\nG91\n"));
    EXPECT_TRUE(program.endsWith("G90\n"));
    EXPECT_FALSE(protocol.rotaryEnabled);

    QList<Point2> single { { 1, 1 } };
    EXPECT_FALSE(protocol.ShowTightFrame(single, settings, 20, 5, false, false));
}

TEST_F(FixedMachineTest, JogProgramsAndTheSafeLift)
{
    protocol.useG53 = true;
    ASSERT_TRUE(protocol.JogXYZ(10, 20, -2, 50, 5, 0, OriginMachine));
    const QByteArray xyz = lastProgram();
    // Every line writes its feed per minute, the lift included.
    EXPECT_EQ(xyz,
              QByteArray("G21 G90\nG53G1  Z") + QByteArray::number(protocol.safeZ)
                  + " F3000\nG53G1  X10 Y20 F3000\nG53G1  Z-2 F300\nG90\nM2\n");

    ASSERT_TRUE(protocol.JogZ(1.5f, 0, 0, OriginRelative));
    EXPECT_EQ(lastProgram(), "G21 \nG91\nG0 Z 1.5\nG90\nM2\n");
    device.Set(QLatin1StringView("NegativeZ"), true);
    ASSERT_TRUE(protocol.JogZ(1.5f, 0, 0, OriginRelative));
    EXPECT_EQ(lastProgram(), "G21 \nG91\nG0 Z -1.5\nG90\nM2\n");

    ASSERT_TRUE(protocol.JogA(90, 10, 0, OriginRelative));
    EXPECT_EQ(lastProgram(), "G21 G91 G1  A90F600 S0\nG90\nM2\n");
}

TEST_F(FixedMachineTest, OriginAndFinishAreStoredInTheDevice)
{
    EXPECT_TRUE(protocol.SetOriginToAbsoluteZero());
    float stored = -1;
    device.Get(QLatin1StringView("UserOriginX"), stored);
    EXPECT_EQ(stored, 0);
    Point2 origin(5, 5);
    EXPECT_TRUE(protocol.GetOrigin(origin));
    EXPECT_EQ(origin, Point2(0, 0));
}

TEST(FixedMachineRefusalTest, NothingWithoutAConnection)
{
    Protocol_GRBL grbl;
    QList<Point2> hull { { 0, 0 }, { 1, 1 } };
    PROTOCOL_CUTSETTINGS settings;
    EXPECT_FALSE(grbl.JogXY(1, 1, 0, 0, OriginRelative));
    EXPECT_FALSE(grbl.HomeXY(0));
    EXPECT_FALSE(grbl.ShowTightFrame(hull, settings, 1, 1, false, false));
    EXPECT_FALSE(grbl.ZeroAxis(0));
    EXPECT_FALSE(grbl.SetFinishToCurrentPosition());
}

} // namespace
