#include "FloatingDockTitle.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

QToolButton *titleButton(QWidget *parent, const char *name, const QString &toolTip,
                         const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(20, 20);
    return button;
}

} // namespace

FloatingDockTitle::FloatingDockTitle(QDockWidget *dock)
    : QWidget(dock)
    , m_dock(dock)
{
    setObjectName(QStringLiteral("FloatingDockTitle"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->setSpacing(2);

    m_title = new QLabel(dock ? dock->windowTitle() : QString(), this);
    m_title->setObjectName(QStringLiteral("FloatingDockTitleText"));
    m_title->setTextFormat(Qt::PlainText);
    // Presses fall through to the title area, which moves the window.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_title, 1);
    if (!dock)
        return;
    connect(dock, &QWidget::windowTitleChanged, m_title, &QLabel::setText);

    if (dock->features() & QDockWidget::DockWidgetFloatable) {
        QToolButton *back = titleButton(
            this, "FloatingDockTitleFloat", tr("Dock"),
            dock->style()->standardIcon(QStyle::SP_TitleBarNormalButton, nullptr, dock));
        connect(back, &QToolButton::clicked, dock, [dock] { dock->setFloating(false); });
        layout->addWidget(back);
    }
    if (dock->features() & QDockWidget::DockWidgetClosable) {
        QToolButton *close = titleButton(
            this, "FloatingDockTitleClose", tr("Close"),
            dock->style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, dock));
        connect(close, &QToolButton::clicked, dock, &QWidget::close);
        layout->addWidget(close);
    }
}

QSize FloatingDockTitle::sizeHint() const
{
    const QMargins margins = layout()->contentsMargins();
    const int height
        = std::max(20, m_title->sizeHint().height()) + margins.top() + margins.bottom();
    return QSize(layout()->sizeHint().width(), height);
}

QSize FloatingDockTitle::minimumSizeHint() const { return sizeHint(); }
