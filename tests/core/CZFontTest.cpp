#include "core/CZFont.h"

#include <gtest/gtest.h>

TEST(CZFontTest, FontTextHasTenFieldsAndRoundTrips)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    const QString text = CZFont::FontText(font);
    EXPECT_EQ(text.split(QLatin1Char(',')).size(), 10);
    EXPECT_TRUE(text.startsWith(QStringLiteral("DejaVu Sans,12,-1,")));

    QFont parsed;
    ASSERT_TRUE(CZFont::ParseFontText(text, parsed));
    EXPECT_EQ(parsed.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(parsed.pointSize(), 12);
    EXPECT_EQ(parsed.weight(), QFont::Bold);
    EXPECT_TRUE(parsed.italic());

    ASSERT_TRUE(CZFont::ParseFontText(QStringLiteral("Arial,12,-1,5,400,0,0,0,0,0"), parsed));
    EXPECT_EQ(CZFont::FontText(parsed), QStringLiteral("Arial,12,-1,5,400,0,0,0,0,0"));
}

TEST(CZFontTest, FontTextRejectsBadInput)
{
    const char *bad[] = {
        "",
        "Arial,12",
        ",12,-1,5,400,0,0,0,0,0",
        "Arial,nan,-1,5,400,0,0,0,0,0",
        "Arial,inf,-1,5,400,0,0,0,0,0",
        "Arial,12,-1,5,99999,0,0,0,0,0",
        "Arial,12,x,5,400,0,0,0,0,0",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        QFont font(QStringLiteral("Keep"));
        QString error;
        EXPECT_FALSE(CZFont::ParseFontText(QString::fromLatin1(text), font, &error));
        EXPECT_EQ(font.family(), QStringLiteral("Keep"));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(CZFontTest, KindFlagsAndListOrderStayAsBefore)
{
    EXPECT_EQ(CZFont::FromFamily(QStringLiteral("SLF-OPF Sans")).flags, CZFont::FlagSingleLine);
    EXPECT_EQ(CZFont::FromFamily(QStringLiteral("DejaVu Sans")).flags, 0);
    const CZFont a { 0, QStringLiteral("alpha") };
    const CZFont b { 2, QStringLiteral("Beta") };
    EXPECT_TRUE(a < b);
    EXPECT_NE(a, (CZFont { 0, QStringLiteral("Alpha") }));
    // SHX fonts keep their toolkit font as it is.
    CZFont shx { CZFont::FlagShx, QStringLiteral("romans.shx") };
    const QFont before = shx.font;
    shx.setBold(true);
    shx.setPixelSize(4096);
    EXPECT_EQ(shx.font, before);
}
