#include "EditGenericNumberDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

EditGenericNumberDialog::EditGenericNumberDialog(QWidget *parent)
    : QDialog(parent)
    , m_form(std::make_unique<Form>())
{
    Form &f = *m_form;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EditGenericNumberDialog"));
    resize(328, 84);
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.horizontalLayout = new QHBoxLayout();
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.lblNumberLabel = new QLabel(this);
    f.lblNumberLabel->setObjectName(QStringLiteral("lblNumberLabel"));
    f.lblNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f.horizontalLayout->addWidget(f.lblNumberLabel);
    f.sbValue = new QDoubleSpinBox(this);
    f.sbValue->setObjectName(QStringLiteral("sbValue"));
    f.sbValue->setDecimals(1);
    f.horizontalLayout->addWidget(f.sbValue);
    f.horizontalSpacer = new QSpacerItem(15, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    f.horizontalLayout->addItem(f.horizontalSpacer);
    f.horizontalLayout->setStretch(0, 2);
    f.horizontalLayout->setStretch(1, 1);
    f.horizontalLayout->setStretch(2, 1);
    f.verticalLayout->addLayout(f.horizontalLayout);
    f.buttonBox = new QDialogButtonBox(this);
    f.buttonBox->setObjectName(QStringLiteral("buttonBox"));
    f.buttonBox->setOrientation(Qt::Horizontal);
    f.buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    f.verticalLayout->addWidget(f.buttonBox);

    setWindowTitle(QCoreApplication::translate("EditGenericNumberDialog", "Dialog"));
    f.lblNumberLabel->setText(QCoreApplication::translate("EditGenericNumberDialog", "Label"));

    connect(f.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(f.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

EditGenericNumberDialog::~EditGenericNumberDialog() = default;

void EditGenericNumberDialog::SetLabel(const QString &caption)
{
    m_form->lblNumberLabel->setText(caption);
}

void EditGenericNumberDialog::SetMinMax(float minimum, float maximum)
{
    m_form->sbValue->setMinimum(minimum);
    m_form->sbValue->setMaximum(maximum);
}

void EditGenericNumberDialog::SetValue(float value) { m_form->sbValue->setValue(value); }

float EditGenericNumberDialog::GetValue() const { return float(m_form->sbValue->value()); }
