#include "RangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

constexpr int BandAlpha = 120;
constexpr int SeparatorAlpha = 160;

} // namespace

RangeSlider::RangeSlider(QWidget *parent)
    : RangeSlider(Qt::Horizontal, parent)
{
}

RangeSlider::RangeSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

void RangeSlider::setRanges(const QList<QPair<int, int>> &ranges)
{
    m_ranges = ranges;
    update();
}

int RangeSlider::getRangeIndex() const
{
    const int v = value();
    if (m_ranges.isEmpty())
        return -1;
    if (v >= m_ranges.last().second)
        return int(m_ranges.size()) - 1;
    for (int i = 0; i < m_ranges.size(); ++i) {
        if (m_ranges.at(i).first <= v && v <= m_ranges.at(i).second)
            return i;
    }
    return -1;
}

QRect RangeSlider::grooveRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

int RangeSlider::handleHalfWidth() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()
               ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)
               .width()
        / 2;
}

int RangeSlider::valueToPixel(int value, const QRect &groove) const
{
    const int half = handleHalfWidth();
    const qint64 usable = qint64(groove.width()) - 2 * half;
    if (minimum() == maximum() || usable <= 0)
        return groove.left() + half;
    return int(groove.left() + half
               + usable * (qint64(value) - minimum()) / (qint64(maximum()) - minimum()));
}

int RangeSlider::pixelToValue(int x, const QRect &groove) const
{
    const int half = handleHalfWidth();
    const qint64 usable = qint64(groove.width()) - 2 * half;
    if (usable <= 0)
        return minimum();
    return int(minimum()
               + (qint64(x) - groove.left() - half) * (qint64(maximum()) - minimum()) / usable);
}

int RangeSlider::snapToNearestBoundary(int value, const QRect &groove) const
{
    if (m_ranges.isEmpty())
        return value;
    const int pixel = valueToPixel(value, groove);
    int best = m_snapThreshold + 1;
    int candidate = value;
    for (const QPair<int, int> &range : m_ranges) {
        for (int boundary : { range.first, range.second }) {
            const int distance = std::abs(valueToPixel(boundary, groove) - pixel);
            if (distance < best) {
                best = distance;
                candidate = boundary;
            }
        }
    }
    return best <= m_snapThreshold ? candidate : value;
}

void RangeSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (m_ranges.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect groove = grooveRect();
    const QRect inner = groove.adjusted(0, 1, 0, -1);
    QColor even = palette().color(QPalette::Highlight);
    QColor odd = palette().color(QPalette::AlternateBase);
    even.setAlpha(BandAlpha);
    odd.setAlpha(BandAlpha);
    for (int i = 0; i < m_ranges.size(); ++i) {
        const int left = valueToPixel(m_ranges.at(i).first, groove);
        const int right = valueToPixel(m_ranges.at(i).second, groove) - 1;
        const QRect band
            = QRect(QPoint(left, inner.top()), QPoint(right, inner.bottom())).intersected(inner);
        painter.fillRect(band, i % 2 == 0 ? even : odd);
    }
    QColor line = palette().color(QPalette::WindowText);
    line.setAlpha(SeparatorAlpha);
    painter.setPen(QPen(line, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 0; i + 1 < m_ranges.size(); ++i) {
        const int x = valueToPixel(m_ranges.at(i).second, groove);
        painter.drawLine(x, groove.top(), x, groove.bottom() + 1);
    }
}

void RangeSlider::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    QSlider::mousePressEvent(event);
}

void RangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && !m_ranges.isEmpty()) {
        const QRect groove = grooveRect();
        const int x = int(std::lround(event->position().x()));
        const int v = std::clamp(pixelToValue(x, groove), minimum(), maximum());
        const int snapped = snapToNearestBoundary(v, groove);
        if (snapped != v) {
            // The handle sticks to the boundary until the pointer moves on.
            setValue(snapped);
            return;
        }
    }
    QSlider::mouseMoveEvent(event);
}

void RangeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QSlider::mouseReleaseEvent(event);
}

void RangeSlider::keyPressEvent(QKeyEvent *event)
{
    const bool left = event->key() == Qt::Key_Left;
    const bool right = event->key() == Qt::Key_Right;
    if (m_ranges.isEmpty() || !(event->modifiers() & Qt::ControlModifier) || !(left || right)) {
        QSlider::keyPressEvent(event);
        return;
    }
    const int v = value();
    std::optional<int> boundary;
    for (const QPair<int, int> &range : std::as_const(m_ranges)) {
        for (int b : { range.first, range.second }) {
            if (left && b < v && (!boundary || b > *boundary))
                boundary = b;
            if (right && b > v && (!boundary || b < *boundary))
                boundary = b;
        }
    }
    if (boundary && (left ? *boundary >= minimum() : *boundary <= maximum())) {
        setValue(*boundary);
        emit rangeBoundaryReached(*boundary);
    }
    event->accept();
}
