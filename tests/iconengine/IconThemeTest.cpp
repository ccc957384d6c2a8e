#include "iconengine/IconTheme.h"

#include "IconTestKit.h"

#include <QMetaType>
#include <QVariant>

namespace {

using IT = IconTheme;

TEST(IconThemeTest, DefaultColoursAndLookUps)
{
    IT theme;
    EXPECT_TRUE(theme.isDefault());
    EXPECT_EQ(theme.color(IT::IconWarning, IT::Disabled, IT::Off), QColor(0x8b, 0x8b, 0x61));
    // Normal's question colour differs from the other groups'.
    EXPECT_EQ(theme.color(IT::IconQuestion, IT::Normal, IT::Off), QColor(0x17, 0x00, 0x00));
    EXPECT_EQ(theme.color(IT::IconQuestion, IT::Active, IT::On), QColor(0x33, 0x33, 0x88));

    QColor out(1, 2, 3);
    // A full key names its group and state, whatever is passed.
    EXPECT_TRUE(theme.color(QStringLiteral("IconInfo:Disabled:On"), IT::Normal, out, IT::Off));
    EXPECT_EQ(out, QColor(0x66, 0xaa, 0x66));
    EXPECT_TRUE(theme.color(QStringLiteral("IconInfo"), IT::Selected, out, IT::On));
    EXPECT_EQ(out, QColor(0x00, 0xff, 0x00));

    out = QColor(1, 2, 3);
    EXPECT_FALSE(theme.color(QStringLiteral("Info"), IT::Normal, out, IT::Off));
    EXPECT_FALSE(theme.color(QStringLiteral("Info:Normal:Off"), IT::Normal, out, IT::Off));
    EXPECT_EQ(out, QColor(1, 2, 3));
    EXPECT_FALSE(theme.color(QStringLiteral("Info"), IT::Normal, IT::Off).isValid());

    const QMap<QString, QColor> &disabledOn = theme.colorMap(IT::Disabled, IT::On);
    ASSERT_EQ(disabledOn.size(), IT::RoleCount) << "a failed look-up must add nothing";
    for (int role = 0; role < IT::RoleCount; ++role) {
        SCOPED_TRACE(IT::IconThemeRoleKeys[role].toStdString());
        EXPECT_EQ(disabledOn.value(IT::IconThemeRoleKeys[role]),
                  theme.color(IT::IconThemeRole(role), IT::Disabled, IT::On));
    }
    // Groups and states out of range read Normal and Off.
    EXPECT_EQ(theme.color(IT::IconInfo, IT::IconThemeGroup(9), IT::IconThemeState(5)),
              theme.color(IT::IconInfo, IT::Normal, IT::Off));
}

TEST(IconThemeTest, StoredColoursAreOpaqueAndOutOfRangeStoresNothing)
{
    IT theme;
    theme.setColor(QColor(10, 20, 30, 64), IT::IconInfo, IT::Active, IT::On);
    EXPECT_EQ(theme.color(IT::IconInfo, IT::Active, IT::On), QColor(10, 20, 30, 255));
    theme.setColor(QColor(), IT::IconInfo, IT::Active, IT::On);
    EXPECT_EQ(theme.color(IT::IconInfo, IT::Active, IT::On), QColor(0, 0, 0));
    // Active and Selected colours are no part of isDefault.
    theme.setColor(QColor(1, 2, 3), IT::IconCritical, IT::Selected, IT::Off);
    EXPECT_TRUE(theme.isDefault());

    IT untouched;
    const quint64 before = theme.hash();
    theme.setColor(QColor(9, 9, 9), IT::IconInfo, IT::IconThemeGroup(7), IT::Off);
    theme.setColor(QColor(9, 9, 9), IT::IconThemeRole(12), IT::Normal, IT::Off);
    EXPECT_EQ(theme.hash(), before);
    for (int role = 0; role < IT::RoleCount; ++role)
        EXPECT_EQ(theme.color(IT::IconThemeRole(role), IT::Normal, IT::Off),
                  untouched.color(IT::IconThemeRole(role), IT::Normal, IT::Off));

    theme.setColor(QColor(1, 1, 1), IT::IconBase, IT::Normal, IT::Off);
    EXPECT_FALSE(theme.isDefault());
}

// Every byte of every colour enters the hash: themes that differ in red or
// green alone must not share cached icons.
TEST(IconThemeTest, HashSeesEveryComponent)
{
    struct Case {
        const char *name;
        QColor colour;
    };
    const Case cases[] = {
        { "red", QColor(0xdc, 0x9b, 0x11) },
        { "green", QColor(0xdb, 0x9c, 0x11) },
        { "blue", QColor(0xdb, 0x9b, 0x12) },
    };
    const quint64 base = IT().hash();
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IT theme;
        theme.setColor(c.colour, IT::IconWarning, IT::Selected, IT::On);
        EXPECT_NE(theme.hash(), base);
        ++ran;
    }
    EXPECT_EQ(ran, 3);

    IT a;
    IT b;
    a.setColor(QColor(5, 6, 7), IT::IconInfo, IT::Disabled, IT::Off);
    b.setColor(QColor(5, 6, 7), IT::IconInfo, IT::Disabled, IT::Off);
    EXPECT_EQ(a.hash(), b.hash());
}

TEST(IconThemeTest, HashMatchesAnIndependentModel)
{
    QByteArray output;
    ASSERT_TRUE(IconTestKit::runIconModel({ QStringLiteral("hash") }, &output))
        << output.constData();
    EXPECT_EQ(IT().hash(), output.trimmed().toULongLong()) << output.constData();
}

TEST(IconThemeTest, CopiesCarryTheCachedHash)
{
    IT theme = IconTestKit::distinctTheme();
    const quint64 hash = theme.hash();
    IT copy = theme;
    EXPECT_EQ(copy.hash(), hash);
    copy.setColor(QColor(1, 2, 3), IT::IconBase, IT::Normal, IT::Off);
    EXPECT_NE(copy.hash(), hash);
    EXPECT_EQ(theme.hash(), hash);
}

TEST(IconThemeTest, HexStringDropsAlpha)
{
    EXPECT_EQ(IT::HexStringFromColor(QColor(255, 0, 16, 128)), QStringLiteral("#ff0010"));
    EXPECT_EQ(IT::HexStringFromColor(QColor(0, 0, 0)), QStringLiteral("#000000"));
}

TEST(IconThemeTest, TheAliasNamesTheSameType)
{
    // The engine registers the type and its alias before it first stores one.
    VelsparIconEngine::setTheme(IT());
    const QMetaType alias = QMetaType::fromName("VsIconTheme");
    ASSERT_TRUE(alias.isValid());
    EXPECT_EQ(alias, QMetaType::fromType<IT>());
    EXPECT_EQ(QMetaType::fromName("IconTheme"), QMetaType::fromType<IT>());

    const IT theme = IconTestKit::distinctTheme(2);
    const QVariant variant(alias, &theme);
    IT back = variant.value<IT>();
    EXPECT_EQ(back.color(IT::IconSuccess, IT::Selected, IT::On),
              theme.color(IT::IconSuccess, IT::Selected, IT::On));
}

} // namespace
