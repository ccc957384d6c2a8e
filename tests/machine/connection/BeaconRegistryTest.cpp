#include "machine/connection/BeaconRegistry.h"

#include "TestSupport.h"

namespace {

TEST(BeaconRegistryTest, BuiltInsComeNewestFirstAndCannotBeShadowedOrRemoved)
{
    const QStringList names = Beacon::registeredProfiles();
    const qsizetype v2 = names.indexOf(QStringLiteral("xtool.v2"));
    ASSERT_GE(v2, 0);
    EXPECT_EQ(names.value(v2 + 1), QStringLiteral("xtool.v1"));
    EXPECT_EQ(names.value(v2 + 2), QStringLiteral("creality.falcon"));

    auto factory = [] { return Beacon::Profile(); };
    EXPECT_FALSE(Beacon::registerProfile(QStringLiteral("xtool.v1"), factory));
    EXPECT_FALSE(Beacon::unregisterProfile(QStringLiteral("xtool.v1")));
    EXPECT_FALSE(Beacon::registerProfile(QString(), factory));
    EXPECT_FALSE(Beacon::registerProfile(QStringLiteral("test.empty"), {}));
}

TEST(BeaconRegistryTest, RuntimeFactoriesRegisterOnceAndComeAfterTheBuiltIns)
{
    auto factory = [] {
        Beacon::Profile p;
        p.family = QStringLiteral("test");
        return p;
    };
    ASSERT_TRUE(Beacon::registerProfile(QStringLiteral("test.b"), factory));
    ASSERT_TRUE(Beacon::registerProfile(QStringLiteral("test.a"), factory));
    EXPECT_FALSE(Beacon::registerProfile(QStringLiteral("test.a"), factory));
    const QStringList names = Beacon::registeredProfiles();
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList { "test.a", "test.b" }));
    EXPECT_LT(names.indexOf(QStringLiteral("creality.falcon")),
              names.indexOf(QStringLiteral("test.a")));

    const auto made = Beacon::detail::createProfile(QStringLiteral("test.a"));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->id, QStringLiteral("test.a")); // the engine's name, not the factory's
    EXPECT_EQ(Beacon::detail::createProfile(QStringLiteral("xtool.v2"))->id,
              QStringLiteral("xtool.v2"));
    EXPECT_FALSE(Beacon::detail::createProfile(QStringLiteral("test.none")).has_value());

    EXPECT_TRUE(Beacon::unregisterProfile(QStringLiteral("test.a")));
    EXPECT_TRUE(Beacon::unregisterProfile(QStringLiteral("test.b")));
    EXPECT_FALSE(Beacon::unregisterProfile(QStringLiteral("test.a")));
}

} // namespace
