#include "CZTextEdit.h"

#include <QMimeData>
#include <QTextCursor>

namespace {

constexpr int TabStopColumns = 4;

} // namespace

QString CZTextEdit::ExpandTabs(const QString &text, int startColumn)
{
    QString out;
    out.reserve(text.size());
    int column = startColumn;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            const int spaces = TabStopColumns - column % TabStopColumns;
            out.append(QString(spaces, QLatin1Char(' ')));
            column += spaces;
        } else if (c == QLatin1Char('\n')) {
            out.append(c);
            column = 0;
        } else {
            out.append(c);
            ++column;
        }
    }
    return out;
}

void CZTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Formatting from the clipboard never enters the document.
    if (!source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(ExpandTabs(source->text(), cursor.positionInBlock()));
    setTextCursor(cursor);
}
