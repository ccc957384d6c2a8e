#include "Core_GCodeSyntaxHighlighter.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "machine/device/UserDeviceDef.h"
#include "preview/GCodeRunMarkup.h"

#include <QCoreApplication>
#include <QStringView>

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {
// Own names: unity builds put this file beside others.
namespace GCodeSyntax {

// Colour slots: the theme roles a run can take.
enum Slot {
    SlotText,
    SlotComment,
    SlotG,
    SlotG1,
    SlotM,
    SlotFS,
    SlotT,
    SlotX,
    SlotY,
    SlotZ,
    SlotA,
    SlotB,
    SlotC,
    SlotU,
    SlotV,
    SlotW,
    SlotL,
    SlotP,
    SlotDollar,
    SlotEscape,
    SlotCount
};

constexpr Core_Theme::ThemeRoleOpt kSlotRoles[SlotCount] = {
    Core_Theme::GCodeSyntaxText,   Core_Theme::GCodeSyntaxComment, Core_Theme::GCodeSyntaxG,
    Core_Theme::GCodeSyntaxG1,     Core_Theme::GCodeSyntaxM,       Core_Theme::GCodeSyntaxFS,
    Core_Theme::GCodeSyntaxT,      Core_Theme::GCodeSyntaxX,       Core_Theme::GCodeSyntaxY,
    Core_Theme::GCodeSyntaxZ,      Core_Theme::GCodeSyntaxA,       Core_Theme::GCodeSyntaxB,
    Core_Theme::GCodeSyntaxC,      Core_Theme::GCodeSyntaxU,       Core_Theme::GCodeSyntaxV,
    Core_Theme::GCodeSyntaxW,      Core_Theme::GCodeSyntaxL,       Core_Theme::GCodeSyntaxP,
    Core_Theme::GCodeSyntaxDOLLAR, Core_Theme::GCodeSyntaxESC,
};

Slot slotOf(QChar letter, float value)
{
    switch (letter.unicode()) {
    case u'G':
        return std::fabs(value - 1.0f) < 0.0001f ? SlotG1 : SlotG;
    case u'M':
        return SlotM;
    case u'F':
    case u'S':
        return SlotFS;
    case u'T':
        return SlotT;
    case u'X':
        return SlotX;
    case u'Y':
        return SlotY;
    case u'Z':
        return SlotZ;
    case u'A':
        return SlotA;
    case u'B':
        return SlotB;
    case u'C':
        return SlotC;
    case u'U':
        return SlotU;
    case u'V':
        return SlotV;
    case u'W':
        return SlotW;
    case u'L':
        return SlotL;
    case u'P':
        return SlotP;
    case u'$':
        return SlotDollar;
    default:
        return SlotText;
    }
}

struct Meaning {
    int key;
    const char *text;
};

// G words keyed by ten times their value, M words by their value.
constexpr Meaning kGMeanings[] = {
    { 40, QT_TRANSLATE_NOOP("QObject", "Dwell") },
    { 50, QT_TRANSLATE_NOOP("QObject", "Cubic Spline") },
    { 51, QT_TRANSLATE_NOOP("QObject", "Quadratic B-Spline") },
    { 70, QT_TRANSLATE_NOOP("QObject", "Diameter Mode (lathe)") },
    { 80, QT_TRANSLATE_NOOP("QObject", "Radius Mode (lathe)") },
    { 100, QT_TRANSLATE_NOOP("QObject", "Tool Table") },
    { 170, QT_TRANSLATE_NOOP("QObject", "Plane X-Y Select") },
    { 180, QT_TRANSLATE_NOOP("QObject", "Plane Z-X Select") },
    { 190, QT_TRANSLATE_NOOP("QObject", "Plane Z-Y Select") },
    { 200, QT_TRANSLATE_NOOP("QObject", "Restore Imperial Mode") },
    { 210, QT_TRANSLATE_NOOP("QObject", "Restore Metric Mode") },
    { 330, QT_TRANSLATE_NOOP("QObject", "Spindle Synchronized Motion") },
    { 331, QT_TRANSLATE_NOOP("QObject", "Rapid Tapping") },
    { 400, QT_TRANSLATE_NOOP("QObject", "Cancel Cutter Compensation") },
    { 410, QT_TRANSLATE_NOOP("QObject", "Left cutter compensation") },
    { 420, QT_TRANSLATE_NOOP("QObject", "Right Cutter Compensation") },
    { 530, QT_TRANSLATE_NOOP("QObject", "Select Machine Datum") },
    { 540, QT_TRANSLATE_NOOP("QObject", "Select New Coordinate Datum") },
    { 700, QT_TRANSLATE_NOOP("QObject", "Finishing Cycle") },
    { 710, QT_TRANSLATE_NOOP("QObject", "OD ID Roughing Cycle") },
    { 720, QT_TRANSLATE_NOOP("QObject", "Rough Facing Cycle") },
    { 730, QT_TRANSLATE_NOOP("QObject", "Pattern Repeating Cycle") },
    { 740, QT_TRANSLATE_NOOP("QObject", "Face Grooving Cycle") },
    { 750, QT_TRANSLATE_NOOP("QObject", "Grooving Cycle") },
    { 760, QT_TRANSLATE_NOOP("QObject", "Screw Thread Cutting Cycle") },
    { 800, QT_TRANSLATE_NOOP("QObject", "Cancel Motion Mode") },
    { 810, QT_TRANSLATE_NOOP("QObject", "Drilling Cycle") },
    { 820, QT_TRANSLATE_NOOP("QObject", "Counter Bore Cycle") },
    { 830, QT_TRANSLATE_NOOP("QObject", "Peck Drilling Cycle") },
    { 840, QT_TRANSLATE_NOOP("QObject", "Rigid Tapping Cycle") },
    { 850, QT_TRANSLATE_NOOP("QObject", "Boring Cycle (in-out)") },
    { 860, QT_TRANSLATE_NOOP("QObject", "Boring Cycle (in-out)") },
    { 900, QT_TRANSLATE_NOOP("QObject", "Absolute Positioning") },
    { 910, QT_TRANSLATE_NOOP("QObject", "Incremental Positioning") },
    { 940, QT_TRANSLATE_NOOP("QObject", "Per Minute Feed") },
    { 950, QT_TRANSLATE_NOOP("QObject", "Per Revolution Feed") },
};

constexpr Meaning kMMeanings[] = {
    { 0, QT_TRANSLATE_NOOP("QObject", "Pause") },
    { 1, QT_TRANSLATE_NOOP("QObject", "Pause") },
    { 2, QT_TRANSLATE_NOOP("QObject", "Program End") },
    { 3, QT_TRANSLATE_NOOP("QObject", "Start Spindle CW") },
    { 4, QT_TRANSLATE_NOOP("QObject", "Start Spindle CCW") },
    { 5, QT_TRANSLATE_NOOP("QObject", "Stop Spindle") },
    { 6, QT_TRANSLATE_NOOP("QObject", "Tool Change") },
    { 7, QT_TRANSLATE_NOOP("QObject", "Start Coolant Mist") },
    { 8, QT_TRANSLATE_NOOP("QObject", "Start Coolant Flood") },
    { 9, QT_TRANSLATE_NOOP("QObject", "Stop All Coolant Flow") },
    { 19, QT_TRANSLATE_NOOP("QObject", "Orient Spindle") },
    { 30, QT_TRANSLATE_NOOP("QObject", "Program End") },
    { 48, QT_TRANSLATE_NOOP("QObject", "Feed & Spindle Overrides") },
    { 49, QT_TRANSLATE_NOOP("QObject", "Feed & Spindle Overrides") },
    { 61, QT_TRANSLATE_NOOP("QObject", "Set Current Tool Number") },
};

constexpr const char *kDragMeaning = QT_TRANSLATE_NOOP("QObject", "DRAG");
constexpr const char *kChangeToolMeaning = QT_TRANSLATE_NOOP("QObject", "Change Tool");

constexpr int kGCount = int(std::size(kGMeanings));
constexpr int kMCount = int(std::size(kMMeanings));
// Slots of the lazily translated texts: G table, M table, then the two words.
constexpr int kDragIndex = kGCount + kMCount;
constexpr int kChangeToolIndex = kDragIndex + 1;
constexpr int kMeaningCount = kChangeToolIndex + 1;

int findMeaning(const Meaning *table, int count, int key)
{
    for (int i = 0; i < count; ++i) {
        if (table[i].key == key)
            return i;
    }
    return -1;
}

// Number text (digits, "-" and "."), read as 32-bit float like
// QString::toFloat: through double, out-of-range values failing.
float wordValue(const QChar *begin, const QChar *end)
{
    char buffer[64];
    const qsizetype length = end - begin;
    if (length >= qsizetype(sizeof(buffer)))
        return 0.0f; // no float that fits has this many characters and digits
    for (qsizetype i = 0; i < length; ++i)
        buffer[i] = char(begin[i].unicode());
    double value = 0.0;
    const auto [last, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || last != buffer + length)
        return 0.0f;
    if (std::fabs(value) > double(FLT_MAX))
        return 0.0f;
    const float single = float(value);
    if (single == 0.0f && value != 0.0)
        return 0.0f; // underflow fails in QString::toFloat
    return single;
}

bool isNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'-' || u == u'.';
}

// The colour texts and run openers of one set of theme colours, kept while
// the theme's colours stay the same so a call per line stays cheap.
struct Palette {
    std::array<QRgb, SlotCount> rgb {};
    bool valid = false;
    QString htmlOpen[SlotCount];
    QString htmlComment;
    QString markupOpen[SlotCount];
    QString markupComment;

    void refresh(const Core_Theme &theme)
    {
        std::array<QRgb, SlotCount> now;
        for (int i = 0; i < SlotCount; ++i)
            now[i] = theme.color(kSlotRoles[i]).rgb();
        if (valid && now == rgb)
            return;
        rgb = now;
        valid = true;
        for (int i = 0; i < SlotCount; ++i) {
            const QString colour = QStringLiteral("#%1").arg(rgb[i], 6, 16, QLatin1Char('0'));
            htmlOpen[i] = QStringLiteral("<span style='color:") + colour + QStringLiteral("'>");
            markupOpen[i] = GCodeRunMarkup::Marker(colour, false);
            if (i == SlotComment) {
                htmlComment = QStringLiteral("<span style='font-style: italic;color:") + colour
                    + QStringLiteral("'>");
                markupComment = GCodeRunMarkup::Marker(colour, true);
            }
        }
    }
};

const QLatin1String kSpanClose("</span>");

void appendHtml(QString &out, QStringView text)
{
    const QChar *run = text.begin();
    const QChar *end = text.end();
    for (const QChar *p = run; p < end; ++p) {
        const char16_t c = p->unicode();
        if (c > u'>')
            continue;
        QLatin1String replacement;
        switch (c) {
        case u'&':
            replacement = QLatin1String("&amp;");
            break;
        case u'<':
            replacement = QLatin1String("&lt;");
            break;
        case u'>':
            replacement = QLatin1String("&gt;");
            break;
        case u'"':
            replacement = QLatin1String("&quot;");
            break;
        default:
            continue;
        }
        out.append(QStringView(run, p));
        out.append(replacement);
        run = p + 1;
    }
    out.append(QStringView(run, end));
}

class LineWriter {
public:
    LineWriter(QString &out, const Palette &palette, bool meanings, bool markup, QChar escape)
        : m_out(out)
        , m_palette(palette)
        , m_meanings(meanings)
        , m_markup(markup)
        , m_escape(escape)
    {
    }

    void write(QStringView line);

private:
    void text(QStringView text, bool startsPiece)
    {
        if (m_markup)
            GCodeRunMarkup::AppendText(m_out, text, startsPiece);
        else
            appendHtml(m_out, text);
    }
    // A coloured run; blank adds one " " to its text.
    void run(Slot slot, QStringView content, bool blank = false)
    {
        m_out += m_markup ? m_palette.markupOpen[slot] : m_palette.htmlOpen[slot];
        text(content, true);
        if (blank)
            m_out += QLatin1Char(' ');
        if (!m_markup)
            m_out += kSpanClose;
    }
    void commentRun(QStringView content)
    {
        m_out += m_markup ? m_palette.markupComment : m_palette.htmlComment;
        text(content, true);
        if (!m_markup)
            m_out += kSpanClose;
    }
    // A character without a number: as it is, or by its code when it cannot
    // be printed.
    void plain(const QChar *c, qsizetype length);
    void addMeaning(QStringView line, int index);
    const QString &meaningText(int index);

    QString &m_out;
    const Palette &m_palette;
    const bool m_meanings;
    const bool m_markup;
    const QChar m_escape;
    qsizetype m_lineStart = 0;
    QString m_accumulator;
    std::unique_ptr<QString[]> m_translated; // by meaning index, translated when first used
};

const QString &LineWriter::meaningText(int index)
{
    // Most lines have no meaning: the table is made on the first one.
    if (!m_translated)
        m_translated = std::make_unique<QString[]>(kMeaningCount);
    QString &text = m_translated[index];
    if (text.isNull()) {
        const char *source = index < kGCount ? kGMeanings[index].text
            : index < kDragIndex             ? kMMeanings[index - kGCount].text
            : index == kDragIndex            ? kDragMeaning
                                             : kChangeToolMeaning;
        text = QCoreApplication::translate("QObject", source);
    }
    return text;
}

void LineWriter::addMeaning(QStringView line, int index)
{
    const QString &meaning = meaningText(index);
    if (line.contains(meaning))
        return;
    if (!m_accumulator.isEmpty())
        m_accumulator += QLatin1String(", ");
    m_accumulator += meaning;
}

void LineWriter::plain(const QChar *c, qsizetype length)
{
    const char32_t code = length == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c->unicode();
    if (QChar::isPrint(code)) {
        text(QStringView(c, length), m_out.size() == m_lineStart);
        return;
    }
    if (code < 256) {
        static const char digits[] = "0123456789abcdef";
        const char code8[] = { '\\', 'x', digits[code >> 4], digits[code & 15] };
        m_out += QLatin1String(code8, 4);
    } else {
        m_out += QLatin1String("\\x00");
    }
}

void LineWriter::write(QStringView line)
{
    m_lineStart = m_out.size();
    m_accumulator.clear();
    bool hadComment = false;
    const QChar *p = line.begin();
    const QChar *end = line.end();
    while (p < end) {
        const QChar c = *p;
        // A valid surrogate pair is one character.
        const qsizetype length
            = c.isHighSurrogate() && p + 1 < end && p[1].isLowSurrogate() ? 2 : 1;
        const QChar *after = p + length;
        const QChar n = after < end ? *after : QChar(u'_');
        // Keeps an appended meaning's ";" apart from the text before it.
        const bool blankAfter = m_meanings && n == u';' && c != u' ' && c != u'\t';

        if (c == u';') {
            commentRun(QStringView(p, end));
            hadComment = true;
            break;
        }
        if (c == m_escape) {
            const QChar *close = after;
            while (close < end && *close != m_escape)
                ++close;
            if (close < end)
                ++close;
            run(SlotEscape, QStringView(p, close));
            p = close;
        } else if (isNumberChar(n)) {
            const QChar *numberEnd = after + 1;
            while (numberEnd < end && isNumberChar(*numberEnd))
                ++numberEnd;
            const char16_t letter = length == 1 ? c.unicode() : 0;
            // Only G's colour and the G and M meanings need the value.
            const float value
                = letter == u'G' || letter == u'M' ? wordValue(after, numberEnd) : 0.0f;
            run(slotOf(c, value), QStringView(p, numberEnd), m_meanings);
            if (m_meanings) {
                // Beyond these the truncation to int would overflow.
                const bool finite = std::fabs(value) < 1e8f;
                int index = -1;
                if (letter == u'G' && finite)
                    index = findMeaning(kGMeanings, kGCount, int(value * 10.0f));
                else if (letter == u'M' && finite) {
                    index = findMeaning(kMMeanings, kMCount, int(value));
                    if (index >= 0)
                        index += kGCount;
                } else if (letter == u'S' && QStringView(after, numberEnd) == u"0")
                    index = kDragIndex;
                else if (letter == u'T')
                    index = kChangeToolIndex;
                if (index >= 0)
                    addMeaning(line, index);
            }
            p = numberEnd;
        } else {
            plain(p, length);
            if (m_meanings && c == u'T')
                addMeaning(line, kChangeToolIndex);
            p = after;
        }
        if (blankAfter)
            m_out += QLatin1Char(' ');
    }
    if (m_meanings && !m_accumulator.isEmpty()) {
        // The line's own comment, if any, carries the ";" already.
        m_accumulator.prepend(hadComment ? QLatin1String(", ") : QLatin1String(";"));
        commentRun(m_accumulator);
    }
}

} // namespace GCodeSyntax
} // namespace

QChar Core_GCodeSyntaxHighlighter::EscapeCharacter()
{
    QString setting;
    if (const UserDeviceDef *device = Globs::UserDevice())
        device->Get(QLatin1String("EscapeChar"), setting);
    return setting.isEmpty() ? QChar(u'^') : setting.front();
}

QString Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(const QString &text, bool meanings,
                                                               bool runMarkup)
{
    using namespace GCodeSyntax;
    // GUI thread in the application; a palette per thread keeps others safe.
    thread_local Palette palette;
    palette.refresh(*Globs::Theme());

    QString out;
    // Markup costs some 40 characters a word; large texts grow as they go.
    out.reserve(text.size() < 4096 ? text.size() * 8 + 64 : text.size() * 4);
    LineWriter writer(out, palette, meanings, runMarkup, EscapeCharacter());
    if (!runMarkup)
        out += QLatin1String("<div>");
    const QStringView all(text);
    qsizetype start = 0;
    for (;;) {
        const qsizetype newline = all.indexOf(u'\n', start);
        writer.write(all.mid(start, (newline < 0 ? all.size() : newline) - start));
        if (newline < 0)
            break;
        out += runMarkup ? QLatin1String("\n") : QLatin1String("</div><div>");
        start = newline + 1;
    }
    if (!runMarkup)
        out += QLatin1String("</div>");
    return out;
}
