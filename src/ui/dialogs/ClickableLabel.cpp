#include "ClickableLabel.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    // The press is the label's own: text selection and links stay out of it.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
