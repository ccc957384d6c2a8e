#include "QComboBoxScrollable.h"

#include <QWheelEvent>

QComboBoxScrollable::QComboBoxScrollable(QWidget *parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void QComboBoxScrollable::wheelEvent(QWheelEvent *event)
{
    // Without focus the event is neither handled nor ignored: neither the
    // choice nor the parents react to it.
    if (hasFocus())
        QComboBox::wheelEvent(event);
}
