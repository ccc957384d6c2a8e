#include "QExpandingFrame.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int Unlimited = 16777215; // QWIDGETSIZE_MAX

} // namespace

QExpandingFrame::QExpandingFrame(QWidget *parent, bool expanded)
    : QFrame(parent)
{
    _initFrame();
    _initToolButton();
    _initContentFrame();
    _initAnimation();
    // Once open, the body grows with its contents.
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] {
        if (m_animation.direction() == QAbstractAnimation::Forward && m_body)
            m_body->setMaximumHeight(Unlimited);
    });
    if (expanded) {
        const QSignalBlocker blocker(m_header);
        m_header->setChecked(true);
        m_header->setArrowType(Qt::DownArrow);
        m_body->setMaximumHeight(Unlimited);
    }
}

QExpandingFrame::~QExpandingFrame()
{
    // The animation targets the body, which QWidget deletes after us.
    m_animation.stop();
    m_animation.clear();
}

void QExpandingFrame::_initFrame()
{
    m_frameLayout = new QVBoxLayout(this);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
}

void QExpandingFrame::_initToolButton()
{
    m_header = new QToolButton(this);
    m_header->setCheckable(true);
    m_header->setStyleSheet(m_headerStyleSheet);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::RightArrow);
    connect(m_header, &QToolButton::toggled, this, &QExpandingFrame::headerToggled);
    connect(m_header, &QToolButton::toggled, this, &QExpandingFrame::expandedChanged);
    m_frameLayout->addWidget(m_header);
}

void QExpandingFrame::_initContentFrame()
{
    auto *body = new QFrame(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->addWidget(body);
    m_body = body;
    m_contentHeight = body->height();
}

void QExpandingFrame::_initAnimation()
{
    if (!m_body)
        return;
    if (m_heightAnimation) {
        m_animation.removeAnimation(m_heightAnimation);
        delete m_heightAnimation;
    }
    auto *animation = new QPropertyAnimation(m_body, "maximumHeight");
    const QMargins margins = m_body->contentsMargins();
    animation->setStartValue(0);
    animation->setEndValue(m_body->height() + margins.top() + margins.bottom());
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setDuration(m_duration);
    // Surrounding layouts follow the animation frame by frame.
    connect(animation, &QVariantAnimation::valueChanged, this, [this] {
        for (QWidget *w = this; w; w = w->parentWidget())
            QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
    });
    m_animation.addAnimation(animation);
    m_heightAnimation = animation;
    if (!m_header || !m_header->isChecked())
        m_body->setMaximumHeight(0);
}

void QExpandingFrame::_adjustAnimHeight()
{
    if (!m_body)
        return;
    int height = m_body->sizeHint().height();
    if (m_body->hasHeightForWidth() && m_body->width() > 0)
        height = m_body->heightForWidth(m_body->width());
    m_contentHeight = height;
    if (m_heightAnimation)
        m_heightAnimation->setEndValue(height);
}

void QExpandingFrame::headerToggled(bool checked)
{
    m_header->setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
    _adjustAnimHeight();
    if (checked && m_body) {
        m_animation.setDirection(QAbstractAnimation::Forward);
        m_animation.stop();
        m_animation.start();
        return;
    }
    m_animation.setDirection(QAbstractAnimation::Backward);
    m_animation.start();
    if (m_header->isChecked())
        m_header->setChecked(false);
}

void QExpandingFrame::setText(const QString &text)
{
    if (m_header)
        m_header->setText(QLatin1Char(' ') + text);
}

QString QExpandingFrame::text() const { return m_header ? m_header->text() : QString(); }

void QExpandingFrame::setToolTip(const QString &tip)
{
    if (m_header)
        m_header->setToolTip(tip);
}

QString QExpandingFrame::toolTip() const { return m_header ? m_header->toolTip() : QString(); }

void QExpandingFrame::setHeaderVisible(bool visible)
{
    if (m_header)
        m_header->setVisible(visible);
}

QWidget *QExpandingFrame::target(ChildWidgetEnum which) const
{
    switch (which) {
    case HeaderButton:
        return m_header;
    case ContentWidget:
        return m_body;
    default:
        return const_cast<QExpandingFrame *>(this);
    }
}

void QExpandingFrame::setStyleSheet(const QString &sheet, ChildWidgetEnum which)
{
    if (which != HeaderButton && which != ContentWidget) {
        QFrame::setStyleSheet(sheet);
        return;
    }
    if (QWidget *widget = target(which))
        widget->setStyleSheet(sheet);
}

QString QExpandingFrame::styleSheet(ChildWidgetEnum which) const
{
    if (which != HeaderButton && which != ContentWidget)
        return QFrame::styleSheet();
    QWidget *widget = target(which);
    return widget ? widget->styleSheet() : QString();
}

void QExpandingFrame::setAnimationDuration(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    m_duration = milliseconds;
    if (m_heightAnimation)
        m_heightAnimation->setDuration(milliseconds);
}

void QExpandingFrame::addWidget(QWidget *widget)
{
    if (!widget || !m_body || !m_body->layout())
        return;
    m_body->layout()->addWidget(widget);
    m_contentHeight += widget->height();
    _adjustAnimHeight();
}

void QExpandingFrame::setLayout(QLayout *layout)
{
    if (!m_body)
        return;
    delete m_body->layout();
    m_body->setLayout(layout);
    _initAnimation();
}

QLayout *QExpandingFrame::layout() const { return m_body ? m_body->layout() : nullptr; }

void QExpandingFrame::setContent(QWidget *content)
{
    m_body = content;
    m_contentHeight = content ? content->height() : 0;
    _initAnimation();
}

void QExpandingFrame::expand()
{
    _adjustAnimHeight();
    m_animation.setDirection(QAbstractAnimation::Forward);
    m_animation.start();
    if (!m_header->isChecked())
        m_header->setChecked(true);
}

void QExpandingFrame::collapse()
{
    _adjustAnimHeight();
    m_animation.setDirection(QAbstractAnimation::Backward);
    m_animation.start();
    if (m_header->isChecked())
        m_header->setChecked(false);
}

bool QExpandingFrame::isExpanded() const { return m_header && m_header->isChecked(); }
