#include "PositionDisplayWidget.h"

#include "core/Globs.h"
#include "core/ToolPosition.h"
#include "core/UnitConv.h"
#include "ui/kit/Core_Style.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const char *const kAxisSheets[3] = { "PanelLabelX", "PanelLabelY", "PanelLabelZ" };
const char *const kAxisNames[3] = { "X:", "Y:", "Z:" };

} // namespace

PositionDisplayWidget::PositionDisplayWidget(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(3, 0, 3, 0);
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_title, 0, 0);
    for (int axis = 0; axis < 3; ++axis) {
        m_axes[axis] = new QLabel(QLatin1String(kAxisNames[axis]), this);
        m_axes[axis]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_axes[axis]->setStyleSheet(
            Globs::Style()->getStyleSheet(QLatin1String(kAxisSheets[axis])));
        grid->addWidget(m_axes[axis], 0, axis + 1);
    }
}

void PositionDisplayWidget::setTitle(const QString &title) { m_title->setText(title); }

void PositionDisplayWidget::setValue(const ToolPosition &position)
{
    for (int axis = 0; axis < 3; ++axis)
        if (position[axis])
            m_values[axis] = position[axis];
    _refresh();
}

void PositionDisplayWidget::configureUnits() { _refresh(); }

void PositionDisplayWidget::_refresh()
{
    const float factor = Globs::ContUnits()->distFactor;
    for (int axis = 0; axis < 3; ++axis) {
        // A theme change since the last refresh shows with the next one.
        const QString sheet = Globs::Style()->getStyleSheet(QLatin1String(kAxisSheets[axis]));
        if (m_axes[axis]->styleSheet() != sheet)
            m_axes[axis]->setStyleSheet(sheet);
        const QString text = m_values[axis] ? QStringLiteral("%1 %2")
                                                  .arg(QLatin1String(kAxisNames[axis]))
                                                  .arg(double(*m_values[axis] * factor), 0, 'f', 2)
                                            : QStringLiteral("--");
        if (m_axes[axis]->text() != text)
            m_axes[axis]->setText(text);
    }
}
