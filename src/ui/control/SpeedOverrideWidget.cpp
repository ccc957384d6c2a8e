#include "SpeedOverrideWidget.h"

#include "core/Globs.h"
#include "ui/kit/Core_Style.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

struct ButtonSpec {
    const char *text;
    const char *icon;
};

// By code + 2.
const ButtonSpec kButtons[5] = {
    { "-10%", ":res/icons/arrow-203-down-128.png" }, { "-1%", ":res/icons/arrow-203-down-128.png" },
    { nullptr, ":res/icons/ccw-2-128.png" }, // "Reset", translated
    { "+1%", ":res/icons/arrow-141-up-128.png" },    { "+10%", ":res/icons/arrow-141-up-128.png" },
};

} // namespace

SpeedOverrideWidget::SpeedOverrideWidget(Qt::Orientation orientation, const QString &title,
                                         QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_percent(new QLabel(QStringLiteral("100%"), this))
{
    for (int code = -2; code <= 2; ++code) {
        const ButtonSpec &spec = kButtons[code + 2];
        auto *button
            = new QPushButton(spec.text ? QString::fromLatin1(spec.text) : tr("Reset"), this);
        button->setIcon(QIcon(QString::fromLatin1(spec.icon)));
        connect(button, &QPushButton::clicked, this,
                [this, code] { emit overrideRequested(code); });
        m_buttons[code + 2] = button;
    }
    auto *header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_percent);
    if (orientation == Qt::Horizontal) {
        auto *row = new QHBoxLayout(this);
        row->addLayout(header, 1);
        for (int code = -2; code <= 2; ++code)
            row->addWidget(button(code));
    } else {
        auto *column = new QVBoxLayout(this);
        column->addLayout(header);
        for (int code = 2; code >= -2; --code)
            column->addWidget(button(code));
    }
}

SpeedOverrideWidget::SpeedOverrideWidget(QWidget *parent)
    : SpeedOverrideWidget(Qt::Vertical, tr("Override"), parent)
{
}

void SpeedOverrideWidget::setPercent(int percent)
{
    m_percent->setText(QStringLiteral("%1%").arg(percent));
}

void SpeedOverrideWidget::retranslate(const QString &title)
{
    m_title->setText(title);
    button(0)->setText(tr("Reset"));
}

void SpeedOverrideWidget::refreshSizing(QSize iconSize)
{
    for (QPushButton *button : m_buttons)
        button->setIconSize(iconSize);
}

void SpeedOverrideWidget::updateStyle()
{
    const QString sheet = Globs::Style()->getStyleSheet(QStringLiteral("LabelBold"));
    m_title->setStyleSheet(sheet);
    m_percent->setStyleSheet(sheet);
}

void SpeedOverrideWidget::showEvent(QShowEvent *event)
{
    updateStyle();
    QWidget::showEvent(event);
}
