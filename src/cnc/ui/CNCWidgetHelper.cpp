#include "cnc/ui/CNCWidgetHelper.h"

#include "cnc/ui/FieldWarning.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "ui/widgets/QNumEntry.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <vector>

namespace {

int nextRow(QGridLayout *grid) { return grid->count() < 2 ? 0 : grid->rowCount(); }

void setWarningStretch(QGridLayout *grid, int columnsBefore)
{
    if (columnsBefore != 2)
        return;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 0);
}

} // namespace

CNCWidgetHelper::CNCWidgetHelper(QWidget *parent)
    : QWidget(parent)
{
}

QLabel *CNCWidgetHelper::addFieldAtRow(int row, const QString &caption, QWidget *widget,
                                       QGridLayout *grid, CutMask mask, const QString &tooltip,
                                       FieldWarning *warning)
{
    auto *label = new QLabel(caption, this);
    if (!tooltip.isEmpty())
        widget->setToolTip(tooltip);
    const int columnsBefore = grid->columnCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(widget, row, 1);
    if (warning) {
        grid->addWidget(warning, row, 2);
        setWarningStretch(grid, columnsBefore);
    }
    m_fields.insert(widget, FeldPaar(widget, label, mask, warning));
    return label;
}

QLabel *CNCWidgetHelper::addField(const QString &caption, QWidget *widget, QGridLayout *grid,
                                  CutMask mask, const QString &tooltip, FieldWarning *warning)
{
    return addFieldAtRow(nextRow(grid), caption, widget, grid, mask, tooltip, warning);
}

QLabel *CNCWidgetHelper::addFieldAfter(QWidget *anchor, const QString &caption, QWidget *widget,
                                       QGridLayout *grid, CutMask mask, const QString &tooltip,
                                       FieldWarning *warning)
{
    int anchorRow = -1;
    for (int row = 0; row < grid->rowCount() && anchorRow < 0; ++row) {
        QLayoutItem *item = grid->itemAtPosition(row, 1);
        if (item && item->widget() == anchor)
            anchorRow = row;
    }
    if (anchorRow < 0)
        return addField(caption, widget, grid, mask, tooltip, warning);

    struct Placed {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> moved;
    for (int index = grid->count() - 1; index >= 0; --index) {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        if (row > anchorRow)
            moved.push_back({ grid->takeAt(index), row, column, rowSpan, columnSpan });
    }
    // Bottom rows first, so a moved row never lands on one still in place.
    std::sort(moved.begin(), moved.end(),
              [](const Placed &a, const Placed &b) { return a.row > b.row; });
    for (const Placed &p : moved)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
    return addFieldAtRow(anchorRow + 1, caption, widget, grid, mask, tooltip, warning);
}

QLabel *CNCWidgetHelper::addFieldPair(const QString &caption, QWidget *first, QWidget *second,
                                      QGridLayout *grid, CutMask mask, const QString &tooltip,
                                      FieldWarning *warning)
{
    const int row = nextRow(grid);
    auto *label = new QLabel(caption, this);
    if (!tooltip.isEmpty()) {
        first->setToolTip(tooltip);
        second->setToolTip(tooltip);
    }
    auto *box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(first, 1);
    box->addWidget(second, 1);
    const int columnsBefore = grid->columnCount();
    grid->addWidget(label, row, 0);
    grid->addLayout(box, row, 1);
    if (warning) {
        grid->addWidget(warning, row, 2);
        setWarningStretch(grid, columnsBefore);
    }
    m_fields.insert(first, FeldPaar(first, label, mask, warning));
    m_fields.insert(second, FeldPaar(second, label, mask, nullptr));
    return label;
}

QLabel *CNCWidgetHelper::addPreview(const QString &caption, QLabel *imageLabel, QGridLayout *grid,
                                    CutMask mask)
{
    imageLabel->setMaximumHeight(128);
    auto *label = new QLabel(caption, this);
    const int column = grid->count() < 2 ? 0 : grid->columnCount();
    grid->addWidget(imageLabel, 0, column, Qt::AlignCenter);
    grid->addWidget(label, 1, column, Qt::AlignCenter);
    m_fields.insert(imageLabel, FeldPaar(imageLabel, label, mask, nullptr));
    return label;
}

bool CNCWidgetHelper::isFieldVisibleFor(QWidget *widget, int kind) const
{
    const auto it = m_fields.constFind(widget);
    return it != m_fields.cend() && (it->mask & CutMaskOf(kind)) != 0;
}

void CNCWidgetHelper::setFieldVisible(QWidget *widget, bool visible, bool warningOn)
{
    const auto it = m_fields.constFind(widget);
    if (it == m_fields.cend())
        return;
    it->widget->setVisible(visible);
    if (it->label)
        it->label->setVisible(visible);
    if (it->warning) {
        it->warning->setVisible(visible);
        it->warning->setWarningVisible(warningOn);
    }
}

void CNCWidgetHelper::setFieldEnabled(QWidget *widget, bool enabled)
{
    const auto it = m_fields.constFind(widget);
    if (it == m_fields.cend())
        return;
    it->widget->setEnabled(enabled);
    if (it->label)
        it->label->setEnabled(enabled);
    if (it->warning)
        it->warning->setEnabled(enabled);
}

void CNCWidgetHelper::setFieldLabelText(QWidget *widget, const QString &text)
{
    const auto it = m_fields.constFind(widget);
    if (it != m_fields.cend() && it->label)
        it->label->setText(text);
}

void CNCWidgetHelper::setFieldToolTip(QWidget *widget, const QString &text)
{
    const auto it = m_fields.constFind(widget);
    if (it == m_fields.cend())
        return;
    it->widget->setToolTip(text);
    if (it->label)
        it->label->setToolTip(text);
}

QWidget *CNCWidgetHelper::fieldByCaption(const QString &caption) const
{
    // A pair's two inputs share the caption; the first of a pair carries the mark.
    QWidget *found = nullptr;
    for (const FeldPaar &row : m_fields) {
        if (!row.label || row.label->text() != caption)
            continue;
        if (row.warning)
            return row.widget;
        if (!found)
            found = row.widget;
    }
    return found;
}

bool CNCWidgetHelper::InchDisplay() { return Globs::ContUnits()->type > 1; }

QString CNCWidgetHelper::DistSuffix()
{
    return QStringLiteral(" ") + Globs::ContUnits()->distAbbrev;
}

void CNCWidgetHelper::ConfigureAsDist(QNumEntry *entry, float minMm, float maxMm, float minIn,
                                      float maxIn, int decimals)
{
    entry->setWidthHintDeferred(true);
    const QString suffix = DistSuffix();
    entry->setUnits(InchDisplay() ? QNumEntry::Inches : QNumEntry::Millimetres, &suffix);
    entry->setMinMax(minMm, maxMm, 1.0f, decimals, QNumEntry::Millimetres);
    entry->setMinMax(minIn, maxIn, 0.0625f, decimals + 3, QNumEntry::Inches);
    entry->setWidthHintDeferred(false);
}

void CNCWidgetHelper::ConfigureAsDist(const QList<QNumEntry *> &entries, float maxMm, float maxIn)
{
    for (QNumEntry *entry : entries)
        ConfigureAsDist(entry, 0.0f, maxMm, 0.0f, maxIn, 2);
}

void CNCWidgetHelper::SetDepthPercentBase(QNumEntry *entry)
{
    if (const Project *project = Globs::Proj())
        entry->setPercentScale(double(project->cncSetup.maxDepth) / 100.0);
}

void CNCWidgetHelper::ConfigureAsDepth(QNumEntry *entry, float maxMm, float maxIn)
{
    ConfigureAsDist(entry, 0.0f, maxMm, 0.0f, maxIn, 2);
    SetDepthPercentBase(entry);
}

void CNCWidgetHelper::ConfigureAsDepth(const QList<QNumEntry *> &entries, float maxMm, float maxIn)
{
    for (QNumEntry *entry : entries)
        ConfigureAsDepth(entry, maxMm, maxIn);
}

void CNCWidgetHelper::ConfigureAsFeed(QDoubleSpinBox *spin)
{
    const UnitConv *units = Globs::ContUnits();
    units->ConfigureVel(spin, 0.1f, 1000.0f, 5.0f, 1);
    spin->setSuffix(QStringLiteral(" ") + units->speedShort);
}

void CNCWidgetHelper::ConfigureAsFeed(const QList<QDoubleSpinBox *> &spins)
{
    for (QDoubleSpinBox *spin : spins)
        ConfigureAsFeed(spin);
}

void CNCWidgetHelper::SetDist(QNumEntry *entry, float millimetres)
{
    entry->setValue(millimetres, QNumEntry::Millimetres);
}

float CNCWidgetHelper::GetDist(QNumEntry *entry) { return entry->value(QNumEntry::Millimetres); }

void CNCWidgetHelper::SetFeed(QDoubleSpinBox *spin, float millimetresPerSecond)
{
    spin->setValue(double(millimetresPerSecond * Globs::ContUnits()->speedFactor));
}

float CNCWidgetHelper::GetFeed(const QDoubleSpinBox *spin)
{
    const float factor = Globs::ContUnits()->speedFactor;
    return factor > 0.0f ? float(spin->value()) / factor : float(spin->value());
}
