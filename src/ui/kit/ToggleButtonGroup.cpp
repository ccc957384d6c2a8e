#include "ToggleButtonGroup.h"

#include "SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

const QSize ToggleButtonGroup::kIconSize(18, 18);

ToggleButtonGroup::ToggleButtonGroup(const QList<QIcon> &icons, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < icons.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setIcon(icons.at(i));
        button->setIconSize(kIconSize);
        layout->addWidget(button);
        m_group->addButton(button, i);
    }
    MakeSegmentedControl(this);
    connect(m_group, &QButtonGroup::idClicked, this, &ToggleButtonGroup::idClicked);
}

QAbstractButton *ToggleButtonGroup::button(int id) const { return m_group->button(id); }

void ToggleButtonGroup::SetChecked(int id)
{
    if (QAbstractButton *b = m_group->button(id))
        b->setChecked(true);
}

int ToggleButtonGroup::CheckedId() const { return m_group->checkedId(); }
