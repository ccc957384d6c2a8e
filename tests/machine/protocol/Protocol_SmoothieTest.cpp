#include "machine/protocol/Protocol_Smoothie.h"

#include "FixedJobKit.h"

#include <gtest/gtest.h>

namespace {

TEST(SmoothieTest, PierceWigglesZAndKeepsTheCoordinateMode)
{
    OstraneTest::DeviceUnits units(UNITS_MM_SEC);
    Protocol_Smoothie smoothie;
    smoothie.relativeMode = true;
    QByteArray out;
    smoothie.EmitPierce(40, 200, out);
    // 0.01 mm up and down in 200 ms: 0.1 mm/s.
    EXPECT_EQ(out, "G91\nG1 Z0.01 F0.1 S0.4\nG1 Z-0.01 F0.1 S0.4\nG1 S0\nG0\n");
    EXPECT_EQ(smoothie.lastMotion, 0);
    EXPECT_EQ(smoothie.lastFeed, -1);
    EXPECT_EQ(smoothie.lastPower, 0);

    smoothie.relativeMode = false;
    out.clear();
    smoothie.EmitPierce(40, 200, out);
    EXPECT_TRUE(out.endsWith("G0\nG90\n")) << "an absolute job returns to G90";
}

TEST(SmoothieTest, CommandsAndConsole)
{
    Protocol_Smoothie smoothie;
    EXPECT_EQ(smoothie.GetHomeXYCommand(), "$X\nG28.2 XY\n");
    EXPECT_EQ(smoothie.GetFireOnCommand(12.5f), "fire 12.5\n");
    EXPECT_EQ(smoothie.GetPositionsCommand(), "G21\n?\n");
    QByteArray empty;
    EXPECT_FALSE(smoothie.SendConsoleCommand(empty, false));
    UserDeviceDef device;
    device.Set(QLatin1StringView("S_Scale"), 5.0f);
    smoothie.SetDevicePointer(&device);
    smoothie.CacheSettings();
    EXPECT_EQ(smoothie.sScale, 1);
}

} // namespace
