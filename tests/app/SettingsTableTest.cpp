#include "app/SettingsTable.h"

#include "LivePreferencesTest.h"
#include "settings/Preferences.h"

#include <gtest/gtest.h>

namespace {

using OstraneTest::LivePreferencesTest;

TEST(SettingsTableTest, EveryFactoryStartsFromTheSameDefaults)
{
    const QList<SettingEntry> entries {
        SettingsTable::Check(QStringLiteral("a")),
        SettingsTable::FontHeight(QStringLiteral("b")),
        SettingsTable::Choice(QStringLiteral("c")),
        SettingsTable::Font(QStringLiteral("d")),
        SettingsTable::Text(QStringLiteral("e")),
        SettingsTable::Custom(QStringLiteral("f"), nullptr),
    };
    for (const SettingEntry &entry : entries) {
        SCOPED_TRACE(entry.key.toStdString());
        EXPECT_EQ(entry.minimum, 0.0);
        EXPECT_EQ(entry.maximum, 100.0);
        EXPECT_EQ(entry.step, 1.0);
        EXPECT_EQ(entry.decimals, 2);
        EXPECT_TRUE(entry.enabled);
        EXPECT_FALSE(entry.fullWidth || entry.restart || entry.liveOnRelease);
        EXPECT_EQ(entry.maxLength, 0);
        EXPECT_FALSE(entry.defaultValue.isValid());
        EXPECT_TRUE(entry.label.isEmpty() && entry.options.isEmpty() && entry.ticks.isEmpty());
        EXPECT_FALSE(entry.live || entry.visible || entry.enabledWhen || entry.binding.get);
    }
    const SettingEntry distance = SettingsTable::Distance(QStringLiteral("d"), 0.5, 300, 0.1, 3);
    EXPECT_EQ(distance.kind, SettingKind::Distance);
    EXPECT_EQ(distance.maximum, 300.0);
    EXPECT_EQ(distance.step, 0.1);
    EXPECT_EQ(distance.decimals, 3);
    EXPECT_EQ(SettingsTable::Spin(QStringLiteral("s"), -4, 9).minimum, -4.0);
}

TEST(SettingsTableTest, SettersChainOnOneEntry)
{
    SettingEntry entry = SettingsTable::Choice(QStringLiteral("k"));
    entry.Option(QStringLiteral("one"), 1)
        .Option(QStringLiteral("two"), 2)
        .Option(QStringLiteral("three"), 3)
        .Ticks({ QStringLiteral("x") })
        .Ticks({ QStringLiteral("y"), QStringLiteral("z") })
        .Label(QStringLiteral("Label"));
    ASSERT_EQ(entry.options.size(), 3);
    EXPECT_EQ(entry.options.at(2).text, QStringLiteral("three"));
    EXPECT_EQ(entry.ticks, QStringList({ QStringLiteral("y"), QStringLiteral("z") }));
    EXPECT_EQ(entry.label, QStringLiteral("Label"));

    // A copy is independent of its source.
    SettingEntry copy = entry;
    copy.Option(QStringLiteral("four"), 4);
    EXPECT_EQ(entry.options.size(), 3);

    entry.EnabledWhen(QStringLiteral("k"), nullptr);
    ASSERT_TRUE(bool(entry.enabledWhen));
    EXPECT_TRUE(entry.enabledWhen(QVariant(1)));
    EXPECT_FALSE(entry.enabledWhen(QVariant(false)));
    EXPECT_TRUE(SettingsTable::Tr(nullptr).isEmpty());
}

TEST(SettingsTableTest, TwoFunctionBindDropsTheDefaultGetter)
{
    SettingBinding full;
    full.get = [] { return QVariant(1); };
    full.set = [](const QVariant &) {};
    full.getDefault = [] { return QVariant(2); };
    SettingEntry entry = SettingsTable::Spin(QStringLiteral("k"), 0, 9);
    entry.Bind(full).Bind([] { return QVariant(3); }, [](const QVariant &) {});
    EXPECT_FALSE(bool(entry.binding.getDefault));
    EXPECT_EQ(entry.binding.get().toInt(), 3);
    entry.Bind(full);
    ASSERT_TRUE(bool(entry.binding.getDefault));
    EXPECT_EQ(entry.binding.getDefault().toInt(), 2);
}

class SettingsTablePrefTest : public LivePreferencesTest { };

TEST_F(SettingsTablePrefTest, BindingsActOnWhicheverPreferencesAreLive)
{
    const SettingBinding shown = SettingsTable::Pref(&Preferences::ShowCenterCross);
    const SettingBinding scale = SettingsTable::Pref(&Preferences::WindowScale);
    const SettingBinding shade
        = SettingsTable::Pref(&Preferences::GridShade, &Preferences::GridShade);

    live().ShowCenterCross = true;
    EXPECT_TRUE(shown.get().toBool());
    // The default is a fresh object's, not the stored value.
    EXPECT_EQ(shown.getDefault().toBool(), Preferences().ShowCenterCross);
    scale.set(QVariant(1.25));
    EXPECT_EQ(live().WindowScale, 1.25f);
    EXPECT_EQ(scale.get().typeId(), QMetaType::Double);
    shade.set(QVariant(100));
    EXPECT_EQ(live().GridShade(), 100);
    EXPECT_FALSE(bool(shade.getDefault));

    // A replaced live object is followed.
    Preferences other;
    Preferences *const previous = ENG.prefs;
    ENG.prefs = &other;
    shown.set(QVariant(false));
    EXPECT_FALSE(other.ShowCenterCross);
    EXPECT_TRUE(live().ShowCenterCross);
    EXPECT_EQ(shade.get().toInt(), other.GridShade());
    ENG.prefs = previous;
}

} // namespace
