#include "ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elideMode)
        return;
    m_elideMode = mode;
    updateGeometry();
    update();
}

bool ElidedLabel::elisionApplies() const
{
    if (textFormat() == Qt::RichText)
        return false;
    if (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))
        return false;
    return m_elideMode != Qt::ElideNone && !wordWrap() && !text().isEmpty();
}

int ElidedLabel::availableWidth() const { return contentsRect().width() - 2 * margin(); }

bool ElidedLabel::isElided() const
{
    return elisionApplies() && fontMetrics().horizontalAdvance(text()) > availableWidth();
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && elisionApplies() && toolTip().isEmpty() && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (!elisionApplies())
        return QLabel::minimumSizeHint();
    const QFontMetrics metrics = fontMetrics();
    const QString shortest = text().left(1) + QStringLiteral("...");
    int width = std::min(metrics.horizontalAdvance(shortest), metrics.horizontalAdvance(text()));
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    if (indent() > 0)
        width += indent();
    width += 2 * margin() + 2 * frameWidth() + 1;
    return QSize(width, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!elisionApplies()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawFrame(&painter);
    const QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown
        = fontMetrics().elidedText(text(), m_elideMode, rect.width(), Qt::TextShowMnemonic);
    const int flags
        = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextShowMnemonic;
    style()->drawItemText(&painter, rect, flags, palette(), isEnabled(), shown, foregroundRole());
}
