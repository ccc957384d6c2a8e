#include "core/ToolSettings.h"

#include "ToolPositionPrinter.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <limits>

namespace {

int toolSettingsTag = 0;

struct ToolSettingsFloatCase {
    const char *name;
    std::function<void(ToolSettings &, float, void *)> set;
    std::function<float(const ToolSettings &)> get;
};

struct ToolSettingsBoolCase {
    const char *name;
    std::function<void(ToolSettings &, bool, void *)> set;
    std::function<bool(const ToolSettings &)> get;
};

} // namespace

TEST(ToolSettingsTest, FloatSettersSignalOnlyRealChanges)
{
    const ToolSettingsFloatCase cases[] = {
        { "XY distance", &ToolSettings::setXYDistance, &ToolSettings::getXYDistance },
        { "Z distance", &ToolSettings::setZDistance, &ToolSettings::getZDistance },
        { "XY speed", &ToolSettings::setXYSpeed, &ToolSettings::getXYSpeed },
        { "Z speed", &ToolSettings::setZSpeed, &ToolSettings::getZSpeed },
        { "tool power", &ToolSettings::setToolPower, &ToolSettings::getToolPower },
        { "goto x", &ToolSettings::setGotoX,
          [](const ToolSettings &s) { return *s.getGotoPosition().x; } },
        { "goto y", &ToolSettings::setGotoY,
          [](const ToolSettings &s) { return *s.getGotoPosition().y; } },
        { "goto z", &ToolSettings::setGotoZ,
          [](const ToolSettings &s) { return *s.getGotoPosition().z; } },
        { "goto u", &ToolSettings::setGotoU,
          [](const ToolSettings &s) { return *s.getGotoPosition().u; } },
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const ToolSettingsFloatCase &c : cases) {
        SCOPED_TRACE(c.name);
        ToolSettings settings;
        QSignalSpy spy(&settings, &ToolSettings::updated);
        c.set(settings, 0, &toolSettingsTag);
        EXPECT_EQ(spy.count(), 0) << "the initial value";
        c.set(settings, 5, &toolSettingsTag);
        c.set(settings, 5, &toolSettingsTag);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<void *>(), &toolSettingsTag);
        EXPECT_EQ(c.get(settings), 5.0f);
        c.set(settings, nan, nullptr);
        c.set(settings, nan, nullptr);
        EXPECT_EQ(spy.count(), 3) << "a NaN always counts as a change";
        EXPECT_EQ(spy.last().at(0).value<void *>(), nullptr);
    }
}

TEST(ToolSettingsTest, BoolAndOriginSettersSignalOnlyRealChanges)
{
    const ToolSettingsBoolCase cases[] = {
        { "continuous", &ToolSettings::setContinuousJog, &ToolSettings::getContinuousJog },
        { "fast", &ToolSettings::setJogFast, &ToolSettings::getJogFast },
        { "tool", &ToolSettings::setToolEnabled, &ToolSettings::getToolEnabled },
        { "coolant", &ToolSettings::setCoolantEnabled, &ToolSettings::getCoolantEnabled },
        { "vacuum", &ToolSettings::setVacuumEnabled, &ToolSettings::getVacuumEnabled },
    };
    for (const ToolSettingsBoolCase &c : cases) {
        SCOPED_TRACE(c.name);
        ToolSettings settings;
        QSignalSpy spy(&settings, &ToolSettings::updated);
        c.set(settings, false, &toolSettingsTag);
        c.set(settings, true, &toolSettingsTag);
        c.set(settings, true, &toolSettingsTag);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(c.get(settings));
    }

    ToolSettings settings;
    QSignalSpy spy(&settings, &ToolSettings::updated);
    EXPECT_EQ(settings.getFromOrigin(), OriginMachine);
    settings.setFromOrigin(OriginMachine, &toolSettingsTag);
    settings.setFromOrigin(OriginWorkpiece, &toolSettingsTag);
    EXPECT_EQ(spy.count(), 1);
}

TEST(ToolSettingsTest, GotoPositionMergesPresentAxes)
{
    ToolSettings settings;
    QSignalSpy spy(&settings, &ToolSettings::updated);
    settings.setGotoX(5, &toolSettingsTag);
    settings.setGotoX(5, &toolSettingsTag);
    EXPECT_EQ(spy.count(), 1);

    ToolPosition onlyY;
    onlyY.y = 7;
    settings.updateGotoPosition(onlyY, &toolSettingsTag);
    settings.updateGotoPosition(onlyY, &toolSettingsTag);
    settings.updateGotoPosition(ToolPosition(), &toolSettingsTag);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(settings.getGotoPosition(), ToolPosition(5, 7, 0, 0));
}

TEST(ToolSettingsTest, FastJogHidesTheSpeedsWithoutLosingThem)
{
    ToolSettings settings;
    settings.setXYSpeed(40, nullptr);
    settings.setZSpeed(10, nullptr);
    settings.setJogFast(true, nullptr);
    EXPECT_EQ(settings.getXYSpeed(), 0.0f);
    EXPECT_EQ(settings.getZSpeed(), 0.0f);

    // The device keeps the real speeds even while fast jog is on.
    settings.ReadFrom(DeviceJogSettings {});
    settings.setXYSpeed(40, nullptr);
    settings.setZSpeed(10, nullptr);
    DeviceJogSettings device;
    ASSERT_TRUE(settings.WriteTo(device));
    EXPECT_EQ(device.moveJogSpeed, 40.0f);
    EXPECT_EQ(device.moveJogZSpeed, 10.0f);

    settings.setJogFast(false, nullptr);
    EXPECT_EQ(settings.getXYSpeed(), 40.0f);
    EXPECT_EQ(settings.getZSpeed(), 10.0f);
}

TEST(ToolSettingsTest, DeviceRoundTripOnlyAfterReading)
{
    DeviceJogSettings untouched { 1, 2, 3, 4, 5, true, true };
    DeviceJogSettings device = untouched;
    ToolSettings settings;
    EXPECT_FALSE(settings.WriteTo(device)) << "nothing read yet";
    EXPECT_EQ(device, untouched);

    QSignalSpy spy(&settings, &ToolSettings::updated);
    settings.ReadFrom(DeviceJogSettings { 10, 1, 50, 5, 80, false, true });
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(settings.isLoaded());
    EXPECT_EQ(settings.getXYDistance(), 10.0f);
    EXPECT_EQ(settings.getZDistance(), 1.0f);
    EXPECT_EQ(settings.getXYSpeed(), 50.0f);
    EXPECT_EQ(settings.getZSpeed(), 5.0f);
    EXPECT_EQ(settings.getToolPower(), 80.0f);
    EXPECT_EQ(settings.getFromOrigin(), OriginRelative);
    EXPECT_TRUE(settings.getContinuousJog());

    // Origin 2 is stored as "from origin" and comes back as the machine frame.
    settings.setFromOrigin(OriginWorkpiece, nullptr);
    settings.setJogFast(true, nullptr);
    settings.setToolEnabled(true, nullptr);
    ASSERT_TRUE(settings.WriteTo(device));
    EXPECT_EQ(device, (DeviceJogSettings { 10, 1, 50, 5, 80, true, true }));
    settings.ReadFrom(device);
    EXPECT_EQ(settings.getFromOrigin(), OriginMachine);

    settings.Reset();
    EXPECT_FALSE(settings.isLoaded());
    EXPECT_FALSE(settings.getJogFast());
    EXPECT_FALSE(settings.getToolEnabled());
    EXPECT_EQ(settings.getGotoPosition(), ToolPosition(0, 0, 0, 0));
    device = untouched;
    EXPECT_FALSE(settings.WriteTo(device));
    EXPECT_EQ(device, untouched);
}
