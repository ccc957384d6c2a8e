#include "NotesDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

NotesDialog::NotesDialog(const QString &notes, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NotesDialog"));
    setWindowTitle(tr("Project Notes"));
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("notesText"));
    m_text->setReadOnly(true);
    m_text->setPlainText(notes);
    layout->addWidget(m_text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString NotesDialog::notesShown() const { return m_text->toPlainText(); }
