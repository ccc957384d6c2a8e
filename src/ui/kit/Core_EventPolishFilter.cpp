#include "Core_EventPolishFilter.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

Core_EventPolishFilter::Core_EventPolishFilter(QObject *parent)
    : QObject(parent)
{
}

bool Core_EventPolishFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Sees every event of the GUI thread: one comparison for all others.
    if (event->type() != QEvent::EnabledChange)
        return false;
    if (qobject_cast<QCheckBox *>(watched) || qobject_cast<QRadioButton *>(watched)
        || qobject_cast<QLineEdit *>(watched) || qobject_cast<QAbstractSpinBox *>(watched)) {
        auto *widget = static_cast<QWidget *>(watched);
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    return false;
}
