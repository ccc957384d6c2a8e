#include "core/CZFont.h"
#include "text/CZFontMetricsF.h"
#include "text/Core_VariableText.h"
#include "text/VariableTextManager.h"

#include <gtest/gtest.h>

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
