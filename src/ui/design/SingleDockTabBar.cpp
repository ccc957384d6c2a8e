#include "SingleDockTabBar.h"

#include <QMouseEvent>

SingleDockTabBar::SingleDockTabBar(QWidget *parent)
    : QTabBar(parent)
{
}

void SingleDockTabBar::mousePressEvent(QMouseEvent *event) { event->ignore(); }

void SingleDockTabBar::mouseReleaseEvent(QMouseEvent *event) { event->ignore(); }

void SingleDockTabBar::mouseDoubleClickEvent(QMouseEvent *event) { event->ignore(); }

void SingleDockTabBar::mouseMoveEvent(QMouseEvent *event) { event->ignore(); }
