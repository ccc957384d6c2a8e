#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

// The compact markup of coloured G-code that the highlighter writes for the
// preview's G-code list, which paints the runs itself instead of laying out
// rich text. One line per text line; in a line, pieces are separated by "\r".
// A piece "[#aarrggbb" sets the colour of the text after it, "[I#aarrggbb"
// the same in italics; every other piece is text, HTML-escaped. A text piece
// never holds "\r" nor begins with "[": they are written "&#13;" and "&#91;",
// so no text (a comment, «X[2*#1]») can pass for a colour or split a piece.
namespace GCodeRunMarkup {

constexpr QChar Separator = u'\r';

struct Run {
    QString text;
    QColor colour; // invalid for text before the first marker
    bool italic = false;
};

// "\r[#aarrggbb\r" or "\r[I#aarrggbb\r": text appended next starts a piece.
QString Marker(const QString &colour, bool italic);

// Appends text escaped for the markup. startsPiece says whether the text
// begins a piece (right after a marker or at the start of a line).
void AppendText(QString &out, QStringView text, bool startsPiece);

// The runs of one line with their text unescaped, in order; empty pieces and
// markers followed by no text give no run.
QList<Run> ReadLine(QStringView line);
// The text of a piece: "&amp;", "&lt;", "&gt;", "&quot;" and numeric
// references "&#91;", "&#x5b;" are decoded; any other "&" stays as it is.
QString UnescapeText(QStringView text);

} // namespace GCodeRunMarkup
