#pragma once

#include <QLineEdit>

#include <functional>

// A line edit that reports every change with a validity flag and its cause,
// so an owner can warn while the text is invalid and commit only when
// editing finishes. Without a validator it reports nothing.
class CZLineEdit : public QLineEdit {
    Q_OBJECT

public:
    enum Event : int {
        TextEdited = 0, // the user changed the text
        EditingFinished = 1, // Return pressed or focus lost
        TextSet = 2, // the program set a different text
    };
    Q_ENUM(Event)

    explicit CZLineEdit(QWidget *parent);

    // Hides QLineEdit::setText: the same text again changes and emits nothing.
    void setText(const QString &text);

    std::function<bool(const QString &)> validator;

signals:
    void lineEditChanged(bool valid, CZLineEdit::Event event);

public slots:
    void onTextEdited(const QString &text);
    void onEditingDone();
};
