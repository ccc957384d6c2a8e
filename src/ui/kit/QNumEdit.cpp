#include "QNumEdit.h"

#include "app/CZSpinBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>

QNumEdit::QNumEdit(QWidget *parent, QNumEditChange *listener)
    : QFrame(parent)
    , m_form(std::make_unique<Form>())
    , m_listener(listener)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QNumEdit"));
    resize(101, 20);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setLineWidth(0);

    Form &f = *m_form;
    f.horizontalLayout = new QHBoxLayout(this);
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.horizontalLayout->setSpacing(2);
    f.horizontalLayout->setContentsMargins(2, 0, 1, 0);
    f.lblName = new QLabel(this);
    f.lblName->setObjectName(QStringLiteral("lblName"));
    f.lblName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f.horizontalLayout->addWidget(f.lblName);
    f.sbValue = new CZSpinBox(this);
    f.sbValue->setObjectName(QStringLiteral("sbValue"));
    f.sbValue->setFrame(true);
    f.sbValue->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    f.sbValue->setDecimals(3);
    f.sbValue->setRange(0.0, 99.0);
    f.horizontalLayout->addWidget(f.sbValue);

    setWindowTitle(QCoreApplication::translate("QNumEdit", "Frame"));
    f.lblName->setText(QCoreApplication::translate("QNumEdit", "Name"));
    QMetaObject::connectSlotsByName(this);
    m_updating = false;
}

// The spin box may still lose focus while QWidget deletes it: its signals
// must not reach this half-destroyed edit.
QNumEdit::~QNumEdit() { m_form->sbValue->disconnect(this); }

void QNumEdit::setRange(float minimum, float maximum)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    m_form->sbValue->setRange(minimum, maximum);
}

void QNumEdit::setDecimals(int decimals)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    m_form->sbValue->setDecimals(decimals);
}

void QNumEdit::setValue(float value)
{
    if (value == float(m_form->sbValue->value()))
        return;
    const QScopedValueRollback<bool> guard(m_updating, true);
    m_form->sbValue->setValue(value);
    m_lastText = m_form->sbValue->text();
}

void QNumEdit::setText(const QString &caption) { m_form->lblName->setText(caption); }

void QNumEdit::on_sbValue_valueChanged(double) { }

void QNumEdit::on_sbValue_editingFinished()
{
    if (m_updating || !m_listener)
        return;
    if (m_form->sbValue->text() != m_lastText)
        m_listener->QNumEdit_ValueChanged(this, float(m_form->sbValue->value()));
}
