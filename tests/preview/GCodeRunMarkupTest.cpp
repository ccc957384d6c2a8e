#include "preview/GCodeRunMarkup.h"

#include "TestSupport.h"

namespace {

using MarkupRun = GCodeRunMarkup::Run;

QString describe(const QList<MarkupRun> &runs)
{
    QString text;
    for (const MarkupRun &run : runs) {
        text += QStringLiteral("[%1%2]%3|")
                    .arg(run.italic ? QStringLiteral("I") : QString(),
                         run.colour.isValid() ? run.colour.name(QColor::HexArgb) : QString(),
                         run.text);
    }
    return text;
}

struct ReadCase {
    const char *name;
    const char *line;
    const char *runs; // as describe() writes them
};

// Markers set colour and slant for the text after them; text before any
// marker has no colour; empty pieces and markers without text give nothing.
TEST(GCodeRunMarkupTest, PiecesSetColoursForTheTextAfterThem)
{
    const ReadCase cases[] = {
        { "plain", "G1 X5", "[]G1 X5|" },
        { "empty", "", "" },
        { "coloured", "\r[#ff102030\rG1", "[#ff102030]G1|" },
        { "before the first", "N1 \r[#ff102030\rG1", "[]N1 |[#ff102030]G1|" },
        { "italic then upright", "\r[I#ff000001\r; a\r[#ff000002\rb",
          "[I#ff000001]; a|[#ff000002]b|" },
        { "marker after marker", "\r[#ff000001\r\r[I#ff000002\rx", "[I#ff000002]x|" },
        { "trailing marker", "x\r[#ff000001\r", "[]x|" },
        { "foreign bracket piece is text", "\r[2*", "[][2*|" },
        { "escaped bracket", "\r[#ff000001\r&#91;I#ff000002", "[#ff000001][I#ff000002|" },
        { "escaped carriage return", "\r[I#ff000001\r;a&#13;b", "[I#ff000001];a\rb|" },
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(GCodeRunMarkup::ReadLine(QString::fromUtf8(c.line))),
                  QString::fromUtf8(c.runs));
    }
}

TEST(GCodeRunMarkupTest, TextUnescapesWhatTheWriterEscapes)
{
    EXPECT_EQ(GCodeRunMarkup::UnescapeText(u"&amp;&lt;&gt;&quot;&#91;&#13;&#x5B;&#128578;"),
              QStringLiteral("&<>\"[\r[") + QString::fromUtf8("\xF0\x9F\x99\x82"));
    // Anything that is no reference of ours stays as it stands.
    for (const char *kept : { "&", "a & b", "&bogus;", "&#;", "&#xD800;", "&#1114112;",
                              "&#12345678901234;", "&amp", "&;" }) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(GCodeRunMarkup::UnescapeText(QString::fromUtf8(kept)), QString::fromUtf8(kept));
    }

    // Whatever the text, written as a piece it reads back whole.
    for (const char *text : { "[", "[I#ff000000", "[#ff000000", "a\rb", "\r[#ff000000\r", "&#91;",
                              "<&>\"'", "x[y", "" }) {
        SCOPED_TRACE(text);
        for (const bool startsPiece : { true, false }) {
            QString line = GCodeRunMarkup::Marker(QStringLiteral("#ff000001"), false);
            if (!startsPiece)
                line += QLatin1Char('x');
            GCodeRunMarkup::AppendText(line, QString::fromUtf8(text), startsPiece);
            QString read;
            for (const MarkupRun &run : GCodeRunMarkup::ReadLine(line))
                read += run.text;
            EXPECT_EQ(read,
                      (startsPiece ? QString() : QStringLiteral("x")) + QString::fromUtf8(text));
        }
    }
}

} // namespace
