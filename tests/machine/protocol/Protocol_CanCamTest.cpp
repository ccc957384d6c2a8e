#include "machine/protocol/Protocol_CanCam.h"

#include "machine/protocol/Protocol_GRBL.h"

#include "FixedJobKit.h"

#include <gtest/gtest.h>

namespace {

using OstraneTest::DeviceUnits;

void canCamStart(Protocol_GCode &p)
{
    OstraneTest::StartMoves(p, OstraneTest::Distances::Absolute, 10, 50);
}

TEST(CanCamTest, SwitchesTheLaserAndWritesNoPower)
{
    DeviceUnits units(UNITS_MM_SEC);
    Protocol_CanCam cancam;
    canCamStart(cancam);
    QByteArray out;
    cancam.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(1, 1), out, true, 3, false);
    cancam.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(5, 1), out, true, 3, false);
    cancam.cutPower = 80;
    cancam.EmitMoveOrCut(Protocol_GCode::MV_Cut, Point2(5, 4), out, true, 3, false);
    cancam.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(0, 0), out, true, 3, false);
    EXPECT_EQ(out, "M05\nG0X1 Y1\nM03\nG1X5 F600\nG1 Y4\nM05\nG0X0 Y0\n");
    EXPECT_EQ(cancam.lastPower, 80) << "power changes are tracked, not written";
}

TEST(CanCamTest, DropsMovesUnderOneHundredthWhereTheWriterDoesNot)
{
    DeviceUnits units(UNITS_MM_SEC);
    Protocol_CanCam cancam;
    Protocol_GRBL grbl;
    for (Protocol_GCode *p :
         { static_cast<Protocol_GCode *>(&cancam), static_cast<Protocol_GCode *>(&grbl) }) {
        canCamStart(*p);
        p->lastMotion = 0;
    }
    QByteArray fromCanCam;
    QByteArray fromWriter;
    cancam.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(0.008f, 0), fromCanCam, false, 0, false);
    grbl.EmitMoveOrCut(Protocol_GCode::MV_Rapid, Point2(0.008f, 0), fromWriter, false, 0, false);
    EXPECT_TRUE(fromCanCam.isEmpty()) << fromCanCam.toStdString();
    EXPECT_EQ(fromWriter, "G0 X0.008\n");
}

TEST(CanCamTest, ScanStepsSwitchOnPowerChanges)
{
    DeviceUnits units(UNITS_MM_SEC);
    Protocol_CanCam cancam;
    canCamStart(cancam);
    cancam.relativeMode = true;
    QByteArray out;
    cancam.EmitScanMove(Protocol_GCode::MV_Cut, Point2(2, 0), out, false);
    cancam.cutPower = 0;
    cancam.EmitScanMove(Protocol_GCode::MV_Cut, Point2(3, 0), out, false);
    EXPECT_EQ(out, "M03\nG1X2 F600\nM05\nG1X1\n");
    EXPECT_FALSE(out.contains('S'));
}

} // namespace
