#include "GCodeRunMarkup.h"

namespace GCodeRunMarkup {

QString Marker(const QString &colour, bool italic)
{
    QString marker;
    marker.reserve(colour.size() + 4);
    marker += Separator;
    marker += italic ? QLatin1String("[I") : QLatin1String("[");
    marker += colour;
    marker += Separator;
    return marker;
}

void AppendText(QString &out, QStringView text, bool startsPiece)
{
    const QChar *run = text.begin();
    const QChar *end = text.end();
    for (const QChar *p = run; p < end; ++p) {
        const char16_t c = p->unicode();
        // Everything the markup treats specially lies below 'A' but '['.
        if (c > u'>' && c != u'[')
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
        case u'\r':
            replacement = QLatin1String("&#13;");
            break;
        case u'[':
            if (p == text.begin() && startsPiece)
                replacement = QLatin1String("&#91;");
            break;
        default:
            break;
        }
        if (replacement.isEmpty())
            continue;
        out.append(QStringView(run, p));
        out.append(replacement);
        run = p + 1;
    }
    out.append(QStringView(run, end));
}

namespace {

// The character of a numeric reference body ("91", "x5b"), or -1.
int numericReference(QStringView body)
{
    bool ok = false;
    uint code = 0;
    if (body.size() > 1 && (body.front() == u'x' || body.front() == u'X'))
        code = body.mid(1).toUInt(&ok, 16);
    else if (!body.isEmpty() && body.front().isDigit())
        code = body.toUInt(&ok, 10);
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return int(code);
}

} // namespace

QString UnescapeText(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const qsizetype semicolon = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        // References are short; a lone "&" far from any ";" is plain text.
        if (semicolon < 0 || semicolon - i > 10) {
            out += c;
            ++i;
            continue;
        }
        const QStringView body = text.mid(i + 1, semicolon - i - 1);
        int code = -1;
        if (body == u"amp")
            code = '&';
        else if (body == u"lt")
            code = '<';
        else if (body == u"gt")
            code = '>';
        else if (body == u"quot")
            code = '"';
        else if (body.startsWith(u'#'))
            code = numericReference(body.mid(1));
        if (code < 0) {
            out += c;
            ++i;
            continue;
        }
        const char32_t point = char32_t(code);
        out.append(QStringView(QChar::fromUcs4(point)));
        i = semicolon + 1;
    }
    return out;
}

QList<Run> ReadLine(QStringView line)
{
    QList<Run> runs;
    QColor colour;
    bool italic = false;
    for (const QStringView piece : line.split(Separator)) {
        if (piece.isEmpty())
            continue;
        if (piece.startsWith(u"[I")) {
            italic = true;
            colour = QColor::fromString(piece.mid(2));
            continue;
        }
        if (piece.startsWith(u"[#")) {
            italic = false;
            colour = QColor::fromString(piece.mid(1));
            continue;
        }
        runs.append(Run { UnescapeText(piece), colour, italic });
    }
    return runs;
}

} // namespace GCodeRunMarkup
