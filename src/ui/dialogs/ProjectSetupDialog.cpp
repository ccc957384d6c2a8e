#include "ProjectSetupDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace {

constexpr double MaxStockMm = 100000.0;

QDoubleSpinBox *stockBox(const QString &name, double value, double minimum, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(minimum, MaxStockMm);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace

ProjectSetupDialog::ProjectSetupDialog(Mode mode, const CNCProjectSetup &start, QWidget *parent)
    : QDialog(parent)
    , m_mode(mode)
    , m_start(start)
{
    setObjectName(QStringLiteral("ProjectSetupDialog"));
    setWindowTitle(mode == Mode::PageSetupOnly ? tr("Page Setup") : tr("Project Setup"));
    auto *form = new QFormLayout(this);
    m_width = stockBox(QStringLiteral("stockWidth"), start.stockWidth, 0.1, this);
    m_height = stockBox(QStringLiteral("stockHeight"), start.stockHeight, 0.1, this);
    form->addRow(tr("Stock width:"), m_width);
    form->addRow(tr("Stock height:"), m_height);
    if (mode != Mode::PageSetupOnly) {
        m_thickness = stockBox(QStringLiteral("stockThickness"), start.maxDepth, 0.0, this);
        form->addRow(tr("Stock thickness:"), m_thickness);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

CNCProjectSetup ProjectSetupDialog::result() const
{
    CNCProjectSetup setup = m_start;
    setup.stockWidth = float(m_width->value());
    setup.stockHeight = float(m_height->value());
    if (m_thickness)
        setup.maxDepth = float(m_thickness->value());
    return setup;
}
