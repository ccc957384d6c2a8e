#include "cnc/ui/OperationHeader.h"

#include "ui/kit/Core_Prompt.h"
#include "ui/operations/LayerGridChooser.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

OperationHeader::OperationHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("leName"));
    outputBox = new QCheckBox(tr("Output"), this);
    outputBox->setObjectName(QStringLiteral("cbOutput"));
    colorButton = new QPushButton(tr("Paint Color"), this);
    colorButton->setObjectName(QStringLiteral("pbColor"));
    autoUseLayerBox = new QCheckBox(tr("Auto Use Layer"), this);
    autoUseLayerBox->setObjectName(QStringLiteral("cbAutoUseLayer"));
    layerButton = new QPushButton(this);
    layerButton->setObjectName(QStringLiteral("pbLayer"));
    layerButton->setIconSize(QSize(30, 20));
    grid->addWidget(new QLabel(tr("Name"), this), 0, 0);
    grid->addWidget(nameEdit, 0, 1);
    grid->addWidget(outputBox, 0, 2);
    grid->addWidget(colorButton, 0, 3);
    grid->addWidget(autoUseLayerBox, 1, 2);
    grid->addWidget(layerButton, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(colorButton, &QPushButton::clicked, this, &OperationHeader::onPbColorClicked);
    connect(layerButton, &QPushButton::clicked, this, &OperationHeader::onPbLayerClicked);
}

QIcon OperationHeader::makeColorSwatch(const QColor &colour)
{
    QPixmap swatch(32, 24);
    swatch.fill(colour);
    return QIcon(swatch);
}

void OperationHeader::setPaintColor(const QColor &colour)
{
    m_paintColor = colour;
    colorButton->setIcon(colour.isValid() ? makeColorSwatch(colour) : QIcon());
}

void OperationHeader::setLayerIndex(int index)
{
    m_layerIndex = index;
    layerButton->setIcon(index >= 0 && index < LayerGridChooser::LayerButtonCount
                             ? LayerGridChooser::LayerIcon(index)
                             : QIcon());
}

void OperationHeader::onPbColorClicked()
{
    QColorDialog dialog(m_paintColor, this);
    if (Core_Prompt::RunModal(&dialog) != QDialog::Accepted)
        return;
    setPaintColor(dialog.selectedColor());
}

void OperationHeader::onPbLayerClicked()
{
    LayerGridChooser chooser(this);
    chooser.chosenIndex = m_layerIndex;
    if (Core_Prompt::RunModal(&chooser) != QDialog::Accepted)
        return;
    setLayerIndex(chooser.chosenIndex);
}
