#include "CZSpinBox.h"

#include <QEvent>

CZSpinBox::CZSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

bool CZSpinBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QDoubleSpinBox::event(event);
}
