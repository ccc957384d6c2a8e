#include "RefitShapesDialog.h"

#include "ui/design/RefitShapesWidget.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

RefitShapesDialog::RefitShapesDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Refit Shapes"));
    auto *layout = new QVBoxLayout(this);
    m_panel = new RefitShapesWidget(this);
    layout->addWidget(m_panel);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, this);
    layout->addWidget(m_buttons);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { emit applyRequested(); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
