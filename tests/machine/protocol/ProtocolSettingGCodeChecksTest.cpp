#include "machine/protocol/ProtocolSettingGCodeChecks.h"

#include "machine/device/UserDeviceDef.h"

#include "TestSupport.h"

#include <QMap>
#include <QVariant>

namespace {

QLatin1StringView checksKey(const char *k) { return QLatin1StringView(k); }

class SettingChecksTest : public testing::Test {
protected:
    void SetUp() override
    {
        device.Name = QStringLiteral("Custom GCode");
        device.Set(checksKey("GCodeFlavor"), QStringLiteral("grbl"));
        checks.setDevice(&device);
        checks.addSettingToGCBlockLink(checksKey("HasVacuum"),
                                       QStringList { "vacuum_on", "vacuum_off" });
        checks.addSettingToGCBlockLink(checksKey("HasCoolant"), QStringLiteral("coolant_on"));
        checks.addSettingToGCBlockLink(checksKey("HasCoolant"), QStringLiteral("coolant_on"));
        checks.addSettingToGCBlockLink(checksKey("HasCoolant"), QString());
        checks.addSettingToGCBlockLink(checksKey(""), QStringLiteral("coolant_off"));
    }

    UserDeviceDef device;
    ProtocolSettingGCodeChecks checks;
};

TEST_F(SettingChecksTest, LinksKeepOneEntryPerBlock)
{
    EXPECT_EQ(checks.gcodeBlockKeys(checksKey("HasCoolant")), QStringList({ "coolant_on" }));
    EXPECT_EQ(checks.protocolSettingKeys().size(), 2);
    EXPECT_EQ(checks.protocolSettingKeys(QStringLiteral("vacuum_off")),
              QList<QLatin1StringView>({ checksKey("HasVacuum") }));
}

TEST_F(SettingChecksTest, AnEnabledSettingWithAnEmptyBlockIsReported)
{
    // The grbl defaults have no vacuum text.
    EXPECT_TRUE(checks.settingsValid()) << "nothing enabled";
    device.Set(checksKey("HasVacuum"), true);
    EXPECT_FALSE(checks.settingsValid());
    EXPECT_EQ(checks.getInvalidSettingKeys(), QList<QLatin1StringView>({ checksKey("HasVacuum") }));
    EXPECT_EQ(checks.getInvalidGCBlockKeys(checksKey("HasVacuum")),
              QStringList({ "vacuum_on", "vacuum_off" }));
    EXPECT_EQ(checks.getInvalidSettingDisplayNames(), QStringList({ "Has Vacuum" }));
    EXPECT_EQ(checks.getInvalidGCBlockDisplayNames(checksKey("HasVacuum")).size(), 2);

    // The user's own texts fill the blocks.
    device.Set(checksKey("GCodeBlocks"),
               QMap<QString, QVariant> { { "vacuum_on", QStringLiteral("M10") },
                                         { "vacuum_off", QStringLiteral("M11") } });
    EXPECT_TRUE(checks.settingsValid());
    device.Set(checksKey("GCodeBlocks"),
               QMap<QString, QVariant> { { "vacuum_on", QStringLiteral("M10") } });
    EXPECT_FALSE(checks.settingsValid());
    EXPECT_EQ(checks.getInvalidGCBlockKeys(checksKey("HasVacuum")), QStringList({ "vacuum_off" }));

    checks.clearSettings();
    EXPECT_FALSE(checks.settingsValid());
    EXPECT_TRUE(checks.getInvalidSettingKeys().isEmpty());
}

TEST_F(SettingChecksTest, NoGCodeProtocolChecksNothing)
{
    device.Name = QStringLiteral("GRBL");
    device.Set(checksKey("HasVacuum"), true);
    EXPECT_FALSE(checks.settingsValid());
    EXPECT_TRUE(checks.getInvalidSettingKeys().isEmpty());
}

} // namespace
