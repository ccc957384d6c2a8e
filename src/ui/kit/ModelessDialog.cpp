#include "ModelessDialog.h"

#include <QDebug>

ModelessDialog::ModelessDialog(QWidget *parent)
    : QDialog(parent)
    , m_parent(parent)
{
}

ModelessDialog::~ModelessDialog() { qDebug() << "ModelessDialog Destroy"; }

void ModelessDialog::showEvent(QShowEvent *event)
{
    // The dialog's own show handling is skipped on purpose: it stays where it
    // was put instead of centring over its parent.
    QWidget::showEvent(event);
    qDebug() << "ModelessDialog Show";
}
