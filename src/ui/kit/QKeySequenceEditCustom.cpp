#include "QKeySequenceEditCustom.h"

#include "Core_Style.h"
#include "core/Globs.h"

namespace {

constexpr char ActiveSheet[] = "KeySeqEditActive";
constexpr char InactiveSheet[] = "KeySeqEditInactive";

} // namespace

QKeySequenceEditCustom::QKeySequenceEditCustom(QWidget *parent)
    : QKeySequenceEdit(parent)
{
    InitStyles();
}

QKeySequenceEditCustom::QKeySequenceEditCustom(const QKeySequence &sequence, QWidget *parent)
    : QKeySequenceEdit(sequence, parent)
{
    InitStyles();
}

bool QKeySequenceEditCustom::FindLineEdit(QObject *object)
{
    for (QObject *child : object->children()) {
        if (FindLineEdit(child))
            return true;
        if (child->isWidgetType()
            && child->objectName() == QLatin1String("qt_keysequenceedit_lineedit")) {
            m_lineEdit = static_cast<QWidget *>(child);
            m_lineEdit->setAutoFillBackground(true);
            return true;
        }
    }
    return false;
}

void QKeySequenceEditCustom::InitStyles()
{
    m_lineEdit = nullptr;
    FindLineEdit(this);
    setAutoFillBackground(true);
    const QString sheet = Globs::Style()->getStyleSheet(QString::fromLatin1(InactiveSheet));
    setStyleSheet(sheet);
    if (m_lineEdit) {
        m_lineEdit->setStyleSheet(sheet);
        m_lineEdit->update();
    }
}

void QKeySequenceEditCustom::restyle(const char *sheetName)
{
    const QString sheet = Globs::Style()->getStyleSheet(QString::fromLatin1(sheetName));
    setStyleSheet(sheet);
    if (m_lineEdit) {
        m_lineEdit->setStyleSheet(sheet);
        m_lineEdit->update();
    }
    repaint();
}

// Only the look changes; the base class's focus handling is left out.
void QKeySequenceEditCustom::focusInEvent(QFocusEvent *) { restyle(ActiveSheet); }

void QKeySequenceEditCustom::focusOutEvent(QFocusEvent *) { restyle(InactiveSheet); }
