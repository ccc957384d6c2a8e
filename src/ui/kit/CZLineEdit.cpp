#include "CZLineEdit.h"

CZLineEdit::CZLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    if (parent)
        parent->setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::textEdited, this, &CZLineEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &CZLineEdit::onEditingDone);
}

void CZLineEdit::setText(const QString &text)
{
    if (text == QLineEdit::text())
        return;
    QLineEdit::setText(text);
    if (validator)
        emit lineEditChanged(validator(QLineEdit::text()), TextSet);
}

void CZLineEdit::onTextEdited(const QString &text)
{
    if (validator)
        emit lineEditChanged(validator(text), TextEdited);
}

void CZLineEdit::onEditingDone()
{
    if (validator)
        emit lineEditChanged(validator(QLineEdit::text()), EditingFinished);
}
