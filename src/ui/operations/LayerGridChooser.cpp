#include "ui/operations/LayerGridChooser.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>

LayerGridChooser::LayerGridChooser(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LayerGridChooser"));
    setWindowTitle(tr("Choose Layer"));
    resize(620, 280);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    for (int n = 0; n < LayerButtonCount; ++n) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("pbLayer%1").arg(n, 2, 10, QLatin1Char('0')));
        button->setCheckable(true);
        button->setIconSize(QSize(32, 24));
        button->setMinimumSize(70, 50);
        button->setMaximumSize(48, 16777215);
        grid->addWidget(button, n / 8, n % 8);
        connect(button, &QPushButton::clicked, this, [this, n] { ChooseIndex(n); });
        m_buttons.append(button);
    }
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(box, 7, 0, 1, 8);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QIcon LayerGridChooser::LayerIcon(int index)
{
    QPixmap swatch(32, 24);
    const Core_Theme *theme = Globs::WorkspaceTheme();
    swatch.fill(theme ? theme->color(index, true) : QColor(Qt::black));
    return QIcon(swatch);
}

void LayerGridChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_iconsPending)
        return;
    m_iconsPending = false;
    InitButtons();
}

void LayerGridChooser::InitButtons()
{
    for (int n = 0; n < m_buttons.size(); ++n) {
        m_buttons[n]->setIcon(LayerIcon(n));
        m_buttons[n]->setChecked(n == chosenIndex);
    }
}

void LayerGridChooser::ChooseIndex(int index)
{
    if (chosenIndex >= 0 && chosenIndex < m_buttons.size())
        m_buttons[chosenIndex]->setChecked(false);
    chosenIndex = index;
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
}
