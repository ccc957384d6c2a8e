// The G-code highlighter on any text: its HTML must read as one <div> per
// input line of spans and escaped text, its run markup must give the same
// runs, and the text shown must be the input, with unprintable characters
// shown by their code (and, with meanings, blanks and meanings added).
// Input: one escape-character byte, then UTF-8 text, or after a 0xff byte
// raw UTF-16 (so lone surrogates come through).
#include "FuzzSupport.h"

#include "core/Engine.h"
#include "machine/device/UserDeviceDef.h"
#include "preview/GCodeRunMarkup.h"
#include "ui/kit/Core_GCodeSyntaxHighlighter.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &detail)
{
    fprintf(stderr, "gcodehighlight: %s\n%s\n", what, detail.toUtf8().constData());
    abort();
}

#define HL_CHECK(condition, detail)                                                                \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fail(#condition, detail);                                                              \
    } while (0)

using GCodeRunMarkup::Run;

// A strict reader of exactly the HTML the highlighter writes: the runs of
// each line as the run markup would carry them (a span with the uncoloured
// text after it).
QList<QList<Run>> readHtml(const QString &html)
{
    static const QString open = QStringLiteral("<div>");
    static const QString between = QStringLiteral("</div><div>");
    static const QString close = QStringLiteral("</div>");
    static const QString spanOpen = QStringLiteral("<span style='");
    static const QString italic = QStringLiteral("font-style: italic;color:");
    static const QString upright = QStringLiteral("color:");
    static const QString spanClose = QStringLiteral("</span>");
    HL_CHECK(html.startsWith(open) && html.endsWith(close), html);
    QList<QList<Run>> lines(1);
    qsizetype i = open.size();
    const qsizetype end = html.size() - close.size();
    bool inSpan = false;
    QString raw; // escaped text of the current run
    const auto flush = [&] {
        if (raw.isEmpty())
            return;
        const QString text = GCodeRunMarkup::UnescapeText(raw);
        QList<Run> &runs = lines.last();
        if (inSpan || runs.isEmpty())
            runs.append({ text, QColor(), false });
        else
            runs.last().text += text;
        raw.clear();
    };
    QColor spanColour;
    bool spanItalic = false;
    while (i < end) {
        if (html.at(i) != u'<') {
            const QChar c = html.at(i);
            HL_CHECK(c != u'>' && c != u'"', html.mid(i, 40));
            if (c == u'&') {
                const QStringView rest = QStringView(html).mid(i);
                HL_CHECK(rest.startsWith(u"&amp;") || rest.startsWith(u"&lt;")
                             || rest.startsWith(u"&gt;") || rest.startsWith(u"&quot;"),
                         html.mid(i, 40));
            }
            raw += c;
            ++i;
            continue;
        }
        const QStringView rest = QStringView(html).mid(i);
        if (!inSpan && rest.startsWith(between)) {
            flush();
            lines.append(QList<Run>());
            i += between.size();
        } else if (!inSpan && rest.startsWith(spanOpen)) {
            flush();
            const qsizetype styleStart = i + spanOpen.size();
            const qsizetype styleEnd = html.indexOf(QStringLiteral("'>"), styleStart);
            HL_CHECK(styleEnd > 0 && styleEnd <= end, html.mid(i, 60));
            const QString style = html.mid(styleStart, styleEnd - styleStart);
            spanItalic = style.startsWith(italic);
            HL_CHECK(spanItalic || style.startsWith(upright), style);
            const QString colour = style.mid(spanItalic ? italic.size() : upright.size());
            HL_CHECK(colour.size() == 9 && colour.startsWith(QStringLiteral("#ff")), style);
            spanColour = QColor::fromString(colour);
            HL_CHECK(spanColour.isValid(), style);
            inSpan = true;
            i = styleEnd + 2;
            // A span always holds text.
            HL_CHECK(!QStringView(html).mid(i).startsWith(spanClose), html.mid(i - 40, 60));
            lines.last().append({ QString(), spanColour, spanItalic });
        } else if (inSpan && rest.startsWith(spanClose)) {
            const QString text = GCodeRunMarkup::UnescapeText(raw);
            raw.clear();
            lines.last().last().text = text;
            inSpan = false;
            i += spanClose.size();
        } else {
            fail("unexpected tag", html.mid(i, 60));
        }
    }
    HL_CHECK(!inSpan, html.right(60));
    flush();
    return lines;
}

QString textOf(const QList<Run> &runs)
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}

bool sameRuns(const QList<Run> &a, const QList<Run> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].italic != b[i].italic
            || a[i].colour.isValid() != b[i].colour.isValid() || a[i].colour != b[i].colour)
            return false;
    }
    return true;
}

QString codeText(char32_t code)
{
    return code < 256 ? QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'))
                      : QStringLiteral("\\x00");
}

// Whether shown is input with some unprintable characters shown by their
// code; wholly, or (prefix) with more shown after the input.
bool showsInput(const QString &shown, const QString &input, bool prefix)
{
    qsizetype s = 0;
    qsizetype i = 0;
    while (i < input.size()) {
        const bool pair = input.at(i).isHighSurrogate() && i + 1 < input.size()
            && input.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const QStringView character = QStringView(input).mid(i, length);
        if (QStringView(shown).mid(s).startsWith(character)) {
            s += length;
        } else {
            const char32_t code = pair ? QChar::surrogateToUcs4(input.at(i), input.at(i + 1))
                                       : input.at(i).unicode();
            const QString code8 = codeText(code);
            if (QChar::isPrint(code) || !QStringView(shown).mid(s).startsWith(code8))
                return false;
            s += code8.size();
        }
        i += length;
    }
    return prefix || s == shown.size();
}

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size < 1)
        return 0;
    static UserDeviceDef device;
    device.SetJsonObject({});
    if (data[0] != 0)
        device.Set(QLatin1String("EscapeChar"), QString(QChar(data[0])));
    ENG.userDevice = &device;

    QString text;
    if (size > 1 && data[1] == 0xff)
        text = QString(reinterpret_cast<const QChar *>(data + 2), qsizetype((size - 2) / 2));
    else
        text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QStringList lines = text.split(QLatin1Char('\n'));

    for (const bool meanings : { false, true }) {
        const QList<QList<Run>> html = readHtml(
            Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(text, meanings, false));
        const QString markup
            = Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(text, meanings, true);
        const QStringList markupLines = markup.split(QLatin1Char('\n'));
        HL_CHECK(html.size() == lines.size(), text);
        HL_CHECK(markupLines.size() == lines.size(), text);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString shown = textOf(html[i]);
            const QList<Run> runs = GCodeRunMarkup::ReadLine(markupLines[i]);
            HL_CHECK(sameRuns(runs, html[i]), markupLines[i]);
            if (meanings)
                HL_CHECK(showsInput(withoutBlanks(shown), withoutBlanks(lines[i]), true), shown);
            else
                HL_CHECK(showsInput(shown, lines[i], false), shown);
        }
    }
    ENG.userDevice = nullptr;
    return 0;
}
