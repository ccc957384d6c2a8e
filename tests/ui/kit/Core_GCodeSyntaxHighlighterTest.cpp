#include "ui/kit/Core_GCodeSyntaxHighlighter.h"

#include "HighlightChecks.h"
#include "TestSupport.h"

#include "core/Core_Theme.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "machine/device/UserDeviceDef.h"
#include "preview/GCodeRunMarkup.h"

#include <QFile>

namespace {

using MarkupRun = GCodeRunMarkup::Run;

constexpr Core_Theme::ThemeRoleOpt kFirstRole = Core_Theme::GCodeSyntaxText;
constexpr Core_Theme::ThemeRoleOpt kLastRole = Core_Theme::GCodeSyntaxESC;

// Every G-code role gets a colour of its own, "#ff1234" and its index, and
// no device is selected (so "^" escapes).
class GCodeHighlighterTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int role = kFirstRole; role <= kLastRole; ++role) {
            m_saved.append(theme().color(Core_Theme::ThemeRoleOpt(role)));
            theme().setColor(colourOf(Core_Theme::ThemeRoleOpt(role)),
                             Core_Theme::ThemeRoleOpt(role));
        }
        m_savedDevice = ENG.userDevice;
        ENG.userDevice = nullptr;
    }
    void TearDown() override
    {
        for (int role = kFirstRole; role <= kLastRole; ++role)
            theme().setColor(m_saved.at(role - kFirstRole), Core_Theme::ThemeRoleOpt(role));
        ENG.userDevice = m_savedDevice;
    }

    static Core_Theme &theme() { return *Globs::Theme(); }
    static QColor colourOf(Core_Theme::ThemeRoleOpt role)
    {
        return QColor(0x12, 0x34, role - kFirstRole);
    }
    static QString hex(Core_Theme::ThemeRoleOpt role)
    {
        return QStringLiteral("#ff1234%1").arg(role - kFirstRole, 2, 16, QLatin1Char('0'));
    }
    static QString span(Core_Theme::ThemeRoleOpt role, const QString &text)
    {
        return QStringLiteral("<span style='color:%1'>%2</span>").arg(hex(role), text);
    }
    static QString comment(const QString &text)
    {
        return QStringLiteral("<span style='font-style: italic;color:%1'>%2</span>")
            .arg(hex(Core_Theme::GCodeSyntaxComment), text);
    }
    static QString html(const QString &text, bool meanings = false)
    {
        return Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(text, meanings, false);
    }
    static QList<MarkupRun> runs(const QString &line, bool meanings = false)
    {
        return GCodeRunMarkup::ReadLine(
            Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(line, meanings, true));
    }
    // The device whose settings the highlighter reads, selected for the test.
    void selectDevice(const char *escapeChar)
    {
        m_device.SetJsonObject({});
        if (escapeChar)
            m_device.Set(QLatin1String("EscapeChar"), escapeChar);
        ENG.userDevice = &m_device;
    }

private:
    QList<QColor> m_saved;
    UserDeviceDef *m_savedDevice = nullptr;
    UserDeviceDef m_device;
};

TEST_F(GCodeHighlighterTest, WordsCommentsAndLinesAsHtml)
{
    EXPECT_EQ(html(QStringLiteral("G1 X10.5 ; move")),
              QStringLiteral("<div><span style='color:#ff123403'>G1</span> "
                             "<span style='color:#ff123407'>X10.5</span> "
                             "<span style='font-style: italic;color:#ff123401'>; move</span>"
                             "</div>"));
    EXPECT_EQ(html(QString()), QStringLiteral("<div></div>"));
    EXPECT_EQ(Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(QString(), true, true),
              QString());
    // Empty lines are kept; parentheses are no comment.
    EXPECT_EQ(html(QStringLiteral("M3\n\n(x)")),
              QStringLiteral("<div>%1</div><div></div><div>(x)</div>")
                  .arg(span(Core_Theme::GCodeSyntaxM, QStringLiteral("M3"))));
    // Markup in the text stays text.
    EXPECT_EQ(html(QStringLiteral("<b>&\"; <i>")),
              QStringLiteral("<div>&lt;b&gt;&amp;&quot;%1</div>")
                  .arg(comment(QStringLiteral("; &lt;i&gt;"))));
}

struct LetterCase {
    const char *word;
    Core_Theme::ThemeRoleOpt role;
};

TEST_F(GCodeHighlighterTest, EachLetterTakesItsColour)
{
    const LetterCase cases[] = {
        { "G1", Core_Theme::GCodeSyntaxG1 },       { "G01", Core_Theme::GCodeSyntaxG1 },
        { "G1.00005", Core_Theme::GCodeSyntaxG1 }, { "G1.001", Core_Theme::GCodeSyntaxG },
        { "G0", Core_Theme::GCodeSyntaxG },        { "G", Core_Theme::GCodeSyntaxText },
        { "g1", Core_Theme::GCodeSyntaxText },     { "M3", Core_Theme::GCodeSyntaxM },
        { "F600", Core_Theme::GCodeSyntaxFS },     { "S12000", Core_Theme::GCodeSyntaxFS },
        { "T2", Core_Theme::GCodeSyntaxT },        { "X-1.5", Core_Theme::GCodeSyntaxX },
        { "Y.5", Core_Theme::GCodeSyntaxY },       { "Z-", Core_Theme::GCodeSyntaxZ },
        { "A90", Core_Theme::GCodeSyntaxA },       { "B1", Core_Theme::GCodeSyntaxB },
        { "C1", Core_Theme::GCodeSyntaxC },        { "U1", Core_Theme::GCodeSyntaxU },
        { "V1", Core_Theme::GCodeSyntaxV },        { "W1", Core_Theme::GCodeSyntaxW },
        { "L2", Core_Theme::GCodeSyntaxL },        { "P0.5", Core_Theme::GCodeSyntaxP },
        { "$22", Core_Theme::GCodeSyntaxDOLLAR },  { "N10", Core_Theme::GCodeSyntaxText },
        { "#1", Core_Theme::GCodeSyntaxText },
    };
    for (const LetterCase &c : cases) {
        SCOPED_TRACE(c.word);
        const QString word = QString::fromLatin1(c.word);
        // A lone letter has no number, so no run at all.
        const QString expected = word.size() == 1 ? word : span(c.role, word);
        EXPECT_EQ(html(word), QStringLiteral("<div>%1</div>").arg(expected));
    }
}

struct MeaningCase {
    const char *line;
    const char *shown; // the whole line as shown, meanings on
};

// The shown text: blanks after each number, a blank before a ";" that
// follows text, and the meanings of the line as a trailing comment unless
// the line says them already.
TEST_F(GCodeHighlighterTest, MeaningsFollowTheLine)
{
    const MeaningCase cases[] = {
        { "M3 S1000", "M3  S1000 ;Start Spindle CW" },
        { "M5 ; Stop Spindle", "M5  ; Stop Spindle" },
        { "M3 M8", "M3  M8 ;Start Spindle CW, Start Coolant Flood" },
        { "G1 X5 ; cut", "G1  X5  ; cut" },
        { "M3 ; go", "M3  ; go, Start Spindle CW" },
        { "M3;x", "M3 ;x, Start Spindle CW" },
        { "ab;c", "ab ;c" },
        { "S0", "S0 ;DRAG" },
        { "S0.0", "S0.0 " },
        { "T2", "T2 ;Change Tool" },
        { "T", "T;Change Tool" },
        { "t2", "t2 " },
        { "G33.1", "G33.1 ;Rapid Tapping" },
        { "G5.1", "G5.1 ;Quadratic B-Spline" },
        { "G4 P1", "G4  P1 ;Dwell" },
        { "G85 G86", "G85  G86 ;Boring Cycle (in-out), Boring Cycle (in-out)" },
        { "M2.9", "M2.9 ;Program End" },
        { "M30 M61", "M30  M61 ;Program End, Set Current Tool Number" },
        { "M48", "M48 ;Feed & Spindle Overrides" },
        { "G0 G2 G3 M-1 M99", "G0  G2  G3  M-1  M99 " },
        { "G99999999999", "G99999999999 " },
        { "T1 M6", "T1  M6 ;Change Tool, Tool Change" },
        // Only a comment makes the meanings follow with ", ": not a ";" of an
        // escaped "&" or of an escape section.
        { "M3 &", "M3  &;Start Spindle CW" },
        { "^;^ M3", "^;^  M3 ;Start Spindle CW" },
    };
    for (const MeaningCase &c : cases) {
        SCOPED_TRACE(c.line);
        QString shown;
        for (const MarkupRun &run : runs(QString::fromUtf8(c.line), true))
            shown += run.text;
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }
    // The appended meaning is its own italic comment run, escaped in HTML.
    EXPECT_EQ(html(QStringLiteral("M49"), true),
              QStringLiteral("<div>%1%2</div>")
                  .arg(span(Core_Theme::GCodeSyntaxM, QStringLiteral("M49 ")),
                       comment(QStringLiteral(";Feed &amp; Spindle Overrides"))));
}

TEST_F(GCodeHighlighterTest, EscapeSectionsOfTheDevice)
{
    const auto esc = [](const char *text) {
        return span(Core_Theme::GCodeSyntaxESC, QString::fromLatin1(text));
    };
    EXPECT_EQ(html(QStringLiteral("^X^ G0")),
              QStringLiteral("<div>%1 %2</div>")
                  .arg(esc("^X^"), span(Core_Theme::GCodeSyntaxG, QStringLiteral("G0"))));
    EXPECT_EQ(html(QStringLiteral("G0 ^abc ; x")),
              QStringLiteral("<div>%1 %2</div>")
                  .arg(span(Core_Theme::GCodeSyntaxG, QStringLiteral("G0")), esc("^abc ; x")));
    EXPECT_EQ(html(QStringLiteral("^12^")), QStringLiteral("<div>%1</div>").arg(esc("^12^")));

    selectDevice("~!");
    EXPECT_EQ(html(QStringLiteral("~a~^b")), QStringLiteral("<div>%1^b</div>").arg(esc("~a~")));
    selectDevice("");
    EXPECT_EQ(html(QStringLiteral("^a^")), QStringLiteral("<div>%1</div>").arg(esc("^a^")));
    selectDevice(nullptr);
    EXPECT_EQ(html(QStringLiteral("^a^")), QStringLiteral("<div>%1</div>").arg(esc("^a^")));
}

TEST_F(GCodeHighlighterTest, UnprintableCharactersShowTheirCode)
{
    EXPECT_EQ(html(QStringLiteral("G1\r")),
              QStringLiteral("<div>%1\\x0d</div>")
                  .arg(span(Core_Theme::GCodeSyntaxG1, QStringLiteral("G1"))));
    EXPECT_EQ(html(QStringLiteral("\tX\x07\x1b")), QStringLiteral("<div>\\x09X\\x07\\x1b</div>"));
    // Above 255 the code is not spelled out.
    EXPECT_EQ(html(QString(QChar(0x200B))), QStringLiteral("<div>\\x00</div>"));
    EXPECT_EQ(html(QString(QChar(0xD800))), QStringLiteral("<div>\\x00</div>"));
    // A character beyond 16 bits is one printable character.
    const QString smile = QString::fromUtf8("\xF0\x9F\x99\x82");
    EXPECT_EQ(html(smile), QStringLiteral("<div>%1</div>").arg(smile));
    // Comments keep their text as it is, in both forms.
    EXPECT_EQ(html(QStringLiteral(";a\tb\r")),
              QStringLiteral("<div>%1</div>").arg(comment(QStringLiteral(";a\tb\r"))));
    const QList<MarkupRun> commented = runs(QStringLiteral("G1 ;a\rb\r"));
    ASSERT_EQ(commented.size(), 2);
    EXPECT_EQ(commented[1].text, QStringLiteral(";a\rb\r"));
    EXPECT_TRUE(commented[1].italic);
}

// A "[" that begins a text piece cannot pass for a colour, and what the
// preview reads is what the HTML shows.
TEST_F(GCodeHighlighterTest, RunMarkupCarriesBracketsAsText)
{
    const QString markup = Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(
        QStringLiteral("G1 X[2*#1]"), false, true);
    EXPECT_EQ(markup,
              QStringLiteral("\r[%1\rG1 X\r[%2\r&#91;2*\r[%2\r#1]")
                  .arg(hex(Core_Theme::GCodeSyntaxG1), hex(Core_Theme::GCodeSyntaxText)));
    const QList<MarkupRun> read = GCodeRunMarkup::ReadLine(markup);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].text, QStringLiteral("G1 X"));
    EXPECT_EQ(read[0].colour, colourOf(Core_Theme::GCodeSyntaxG1));
    EXPECT_EQ(read[1].text, QStringLiteral("[2*"));
    EXPECT_EQ(read[1].colour, colourOf(Core_Theme::GCodeSyntaxText));
    EXPECT_EQ(read[2].text, QStringLiteral("#1]"));

    const QList<MarkupRun> leading = runs(QStringLiteral("[I#ffaabbcc x"));
    ASSERT_EQ(leading.size(), 1);
    EXPECT_EQ(leading[0].text, QStringLiteral("[I#ffaabbcc x"));
    EXPECT_FALSE(leading[0].colour.isValid());

    OstraneTest::ExpectHighlightRoundTrip(
        { QStringLiteral("[\n[[\nG1 X[2*#1]\n;[#ff000000\n^[I#ff000000^[\n"
                         "G1 X1 ; a & b < c > \"d\" 'e'\n&#91; &amp; &lt\nM3 [x] ; [y]\n [ \n") });

    selectDevice("[");
    const QList<MarkupRun> escaped = runs(QStringLiteral("[I#ff000000[G0"));
    ASSERT_EQ(escaped.size(), 2);
    EXPECT_EQ(escaped[0].text, QStringLiteral("[I#ff000000["));
    EXPECT_EQ(escaped[0].colour, colourOf(Core_Theme::GCodeSyntaxESC));
}

TEST_F(GCodeHighlighterTest, KeptJobsRoundTrip)
{
    QStringList jobs;
    for (const char *name :
         { "job_CurrentSemicolon.nc", "job_AbsoluteNoComments.nc", "job_UserParen.nc" }) {
        QFile file(QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../../machine/protocol/golden/")
                   + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        jobs.append(QString::fromUtf8(file.readAll()));
    }
    OstraneTest::ExpectHighlightRoundTrip(jobs);
}

} // namespace
