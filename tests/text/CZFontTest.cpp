#include "text/CZFont.h"
#include "text/CZFontMetricsF.h"
#include "text/Core_VariableText.h"
#include "text/VariableTextManager.h"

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

TEST(CZFontTest, MetricsInkWidthAndShift)
{
    CZFont font = CZFont::FromFamily(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(4096);
    const CZFontMetricsF metrics(font);
    double shift = -1.0;
    const qreal ink = metrics.widthAndShift(QStringLiteral("H"), shift);
    EXPECT_GT(ink, 0.0);
    EXPECT_LT(ink, metrics.advance(QStringLiteral("H")));
    EXPECT_GT(shift, 0.0); // "H" has a left side bearing
    EXPECT_DOUBLE_EQ(metrics.width(QStringLiteral("HH"), 1), ink);
    EXPECT_GT(metrics.lineSpacing(), 4096.0 * 0.9);
}

TEST(CZFontTest, SerialAndMergeFormats)
{
    struct Case {
        const char *format;
        int value;
        const char *expected;
    };
    const Case cases[] = {
        { "SN-0dddd", 42, "SN-0042" },
        { "dddd", 42, "42" },
        { "d", 42, "2" },
        { "0hhh", 42, "02a" },
        { "HH", 42, "2A" },
        { "'Box' 00dd", 42, "Box 042" },
        { "dd-dd", 42, "bad serial format" },
        { "0dddd", 123456, "3456" },
        { "x0", 42, "x0" },
        { "''", 1, "'" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Core_VariableText::FormatSerial(QString::fromLatin1(c.format), c.value),
                  QString::fromLatin1(c.expected));
    }

    TextMgr.SetRows({ { QStringLiteral("Ann"), QString(), QStringLiteral("Town") } });
    EXPECT_EQ(Core_VariableText::FormatMerge(QStringLiteral("%0\n%1\n%2"), 0, true),
              QStringLiteral("Ann\nTown"));
    EXPECT_EQ(Core_VariableText::FormatMerge(QStringLiteral("%0\n%1\n%2"), 0, false),
              QStringLiteral("Ann\n\nTown"));
    EXPECT_EQ(Core_VariableText::FormatMerge(QStringLiteral("100%% %x%7"), 0, false),
              QStringLiteral("100% x"));
    TextMgr.SetRows({});
}
