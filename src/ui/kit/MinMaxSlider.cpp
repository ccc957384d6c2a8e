#include "MinMaxSlider.h"

#include <QKeyEvent>
#include <QSlider>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double DisabledOpacity = 0.5;
constexpr qreal BarRadiusPx = 2.0;
constexpr qreal FrameRadiusPerFontHeight = 0.25;

} // namespace

MinMaxSlider::MinMaxSlider(QWidget *parent)
    : MinMaxSlider(Qt::Horizontal, parent)
{
}

MinMaxSlider::MinMaxSlider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    setFocusPolicy(Qt::StrongFocus);
    updateSizePolicy();
}

void MinMaxSlider::updateSizePolicy()
{
    if (m_orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void MinMaxSlider::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    updateSizePolicy();
    updateGeometry();
    update();
}

void MinMaxSlider::announce(bool minChanged, bool maxChanged)
{
    if (minChanged)
        emit minValueChanged(m_minValue);
    if (maxChanged)
        emit maxValueChanged(m_maxValue);
}

void MinMaxSlider::setRange(int low, int high)
{
    m_minimum = low;
    m_maximum = std::max(low, high);
    const int lower = std::clamp(m_minValue, m_minimum, m_maximum);
    const int upper = std::clamp(m_maxValue, m_minimum, m_maximum);
    const bool minChanged = lower != m_minValue;
    const bool maxChanged = upper != m_maxValue;
    m_minValue = lower;
    m_maxValue = upper;
    update();
    announce(minChanged, maxChanged);
}

void MinMaxSlider::setMinimum(int minimum) { setRange(minimum, std::max(minimum, m_maximum)); }

void MinMaxSlider::setMaximum(int maximum) { setRange(std::min(maximum, m_minimum), maximum); }

void MinMaxSlider::setValues(int a, int b)
{
    a = std::clamp(a, m_minimum, m_maximum);
    b = std::clamp(b, m_minimum, m_maximum);
    const int lower = std::min(a, b);
    const int upper = std::max(a, b);
    const bool minChanged = lower != m_minValue;
    const bool maxChanged = upper != m_maxValue;
    if (!minChanged && !maxChanged)
        return;
    m_minValue = lower;
    m_maxValue = upper;
    update();
    announce(minChanged, maxChanged);
}

void MinMaxSlider::applyValues(int lower, int upper)
{
    const bool minChanged = lower != m_minValue;
    const bool maxChanged = upper != m_maxValue;
    if (!minChanged && !maxChanged)
        return;
    m_minValue = lower;
    m_maxValue = upper;
    update();
    announce(minChanged, maxChanged);
}

void MinMaxSlider::setEndValue(End end, int value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (end == Max && m_minLocked) {
        value = std::max(value, m_minValue);
        if (value != m_maxValue) {
            m_maxValue = value;
            update();
            emit maxValueChanged(m_maxValue);
        }
        return;
    }
    if (end == Min) {
        if (value <= m_maxValue) {
            if (value != m_minValue) {
                m_minValue = value;
                update();
                emit minValueChanged(m_minValue);
            }
            return;
        }
        // The lower handle passed the upper one: it becomes the upper end.
        m_activeEnd = Max;
        const bool minChanged = m_maxValue != m_minValue;
        m_minValue = m_maxValue;
        m_maxValue = value;
        update();
        announce(minChanged, true);
        return;
    }
    if (value < m_minValue) {
        m_activeEnd = Min;
        const bool maxChanged = m_minValue != m_maxValue;
        m_maxValue = m_minValue;
        m_minValue = value;
        update();
        announce(true, maxChanged);
        return;
    }
    if (value != m_maxValue) {
        m_maxValue = value;
        update();
        emit maxValueChanged(m_maxValue);
    }
}

void MinMaxSlider::setShowHandles(bool show)
{
    if (show == m_showHandles)
        return;
    m_showHandles = show;
    updateGeometry();
    update();
}

void MinMaxSlider::setMinLocked(bool locked)
{
    if (locked == m_minLocked)
        return;
    m_minLocked = locked;
    if (locked)
        m_activeEnd = Max;
    update();
}

QColor MinMaxSlider::rangeColor() const { return palette().color(QPalette::Highlight); }

int MinMaxSlider::barThickness() const { return fontMetrics().height(); }

QRect MinMaxSlider::barRect() const
{
    const int fh = barThickness();
    if (m_orientation == Qt::Horizontal)
        return QRect(QPoint(0, 2), QPoint(width() - 1, fh + 1));
    return QRect(QPoint(2, 0), QPoint(fh + 1, height() - 1));
}

QRect MinMaxSlider::handleStrip() const
{
    const int fh = barThickness();
    if (m_orientation == Qt::Horizontal)
        return QRect(0, fh + 4, width(), std::max(height() - fh - 4, 1));
    return QRect(fh + 4, 0, std::max(width() - fh - 4, 1), height());
}

void MinMaxSlider::initHandleOption(QStyleOptionSlider &option, int value) const
{
    option.initFrom(this);
    if (m_orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    else
        option.state &= ~QStyle::State_Horizontal;
    option.orientation = m_orientation;
    option.minimum = m_minimum;
    option.maximum = m_maximum;
    option.tickPosition = QSlider::NoTicks;
    option.upsideDown = m_orientation == Qt::Vertical; // the minimum at the bottom
    option.sliderPosition = value;
    option.sliderValue = value;
    option.subControls = QStyle::SC_SliderHandle;
    option.rect = handleStrip();
}

int MinMaxSlider::handleThickness() const
{
    QStyleOptionSlider option;
    initHandleOption(option, m_minimum);
    return style()->pixelMetric(QStyle::PM_SliderThickness, &option, this);
}

int MinMaxSlider::pixelForValue(int value) const
{
    QStyleOptionSlider option;
    initHandleOption(option, value);
    const QRect handle
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (m_orientation == Qt::Horizontal)
        return (handle.left() + handle.right()) / 2;
    return (handle.top() + handle.bottom()) / 2;
}

int MinMaxSlider::axisPos(const QPoint &point) const
{
    return m_orientation == Qt::Horizontal ? point.x() : point.y();
}

int MinMaxSlider::valueAtCoordinate(int position) const
{
    const int a = pixelForValue(m_minimum);
    const int b = pixelForValue(m_maximum);
    if (a == b)
        return m_minimum;
    const double span = double(m_maximum) - double(m_minimum);
    const double offset = std::round(span * (double(position) - a) / (double(b) - a));
    const double value
        = std::clamp(double(m_minimum) + offset, double(m_minimum), double(m_maximum));
    return int(value);
}

int MinMaxSlider::valueAt(const QPoint &point) const { return valueAtCoordinate(axisPos(point)); }

int MinMaxSlider::roundedCoordinate(double position)
{
    const double rounded = std::round(position);
    return int(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

QSize MinMaxSlider::sizeHint() const
{
    const int fh = barThickness();
    const int across = fh + 4 + (m_showHandles ? handleThickness() : 0);
    const int along = 8 * fh;
    return m_orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

QSize MinMaxSlider::minimumSizeHint() const
{
    const int fh = barThickness();
    const int across = fh + 4 + (m_showHandles ? handleThickness() : 0);
    const int along = 3 * fh;
    return m_orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

void MinMaxSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!isEnabled())
        painter.setOpacity(DisabledOpacity);

    const QRect bar = barRect();
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int start = pixelForValue(m_minimum);
    const int end = pixelForValue(m_maximum);
    QLinearGradient gradient
        = horizontal ? QLinearGradient(start, 0, end, 0) : QLinearGradient(0, start, 0, end);
    gradient.setColorAt(0.0, Qt::black);
    gradient.setColorAt(1.0, Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, BarRadiusPx, BarRadiusPx);

    const int a = pixelForValue(m_minValue);
    const int b = pixelForValue(m_maxValue);
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    QRect frame = horizontal ? QRect(QPoint(low, bar.top()), QPoint(high, bar.bottom()))
                             : QRect(QPoint(bar.left(), low), QPoint(bar.right(), high));
    frame.adjust(-1, -1, 1, 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rangeColor(), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const qreal radius = barThickness() * FrameRadiusPerFontHeight;
    painter.drawRoundedRect(frame, radius, radius);

    if (!m_showHandles)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    QStyleOptionSlider lower;
    initHandleOption(lower, m_minValue);
    if (m_minLocked)
        lower.state &= ~QStyle::State_Enabled;
    if (m_dragging && m_activeEnd == Min) {
        lower.state |= QStyle::State_Sunken;
        lower.activeSubControls = QStyle::SC_SliderHandle;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &lower, &painter, this);
    QStyleOptionSlider upper;
    initHandleOption(upper, m_maxValue);
    if (m_dragging && m_activeEnd == Max) {
        upper.state |= QStyle::State_Sunken;
        upper.activeSubControls = QStyle::SC_SliderHandle;
    }
    style()->drawComplexControl(QStyle::CC_Slider, &upper, &painter, this);
}

void MinMaxSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF position = event->position();
    const int p = roundedCoordinate(m_orientation == Qt::Horizontal ? position.x() : position.y());
    const int v = valueAtCoordinate(p);
    const int toMin = std::abs(p - pixelForValue(m_minValue));
    const int toMax = std::abs(p - pixelForValue(m_maxValue));
    if (m_minLocked || toMin > toMax || (toMin == toMax && v > m_maxValue))
        m_activeEnd = Max;
    else
        m_activeEnd = Min;
    m_dragging = true;
    emit sliderPressed();
    setEndValue(m_activeEnd, v);
    update();
    event->accept();
}

void MinMaxSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF position = event->position();
    setEndValue(m_activeEnd,
                valueAtCoordinate(roundedCoordinate(
                    m_orientation == Qt::Horizontal ? position.x() : position.y())));
    event->accept();
}

void MinMaxSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    update();
    emit sliderReleased();
    event->accept();
}

void MinMaxSlider::keyPressEvent(QKeyEvent *event)
{
    const int page = std::max((m_maximum - m_minimum) / 10, 1);
    int delta = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        delta = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        delta = 1;
        break;
    case Qt::Key_PageUp:
        delta = page;
        break;
    case Qt::Key_PageDown:
        delta = -page;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = m_activeEnd == Min ? m_minValue : m_maxValue;
    setEndValue(m_activeEnd, current + delta);
    event->accept();
}
