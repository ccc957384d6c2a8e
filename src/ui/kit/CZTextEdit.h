#pragma once

#include <QTextEdit>

// A text edit that takes only plain text from pastes and drops, with tabs
// turned into spaces up to the next stop of four columns.
class CZTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

    // The text with each tab replaced by spaces to the next tab stop, counting
    // columns from startColumn and from 0 after each line feed.
    static QString ExpandTabs(const QString &text, int startColumn);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
