#pragma once

#include <QDialog>

class QPlainTextEdit;

// Shows the open project's notes (plain text, never markup: they come from
// the file).
class NotesDialog : public QDialog {
    Q_OBJECT

public:
    NotesDialog(const QString &notes, QWidget *parent);

    QString notesShown() const;

private:
    QPlainTextEdit *m_text = nullptr;
};
