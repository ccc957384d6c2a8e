#include "AspectQLabel.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double AspectTolerance = 0.001; // smaller changes keep the aspect

} // namespace

AspectQLabel::AspectQLabel(QWidget *parent)
    : QLabel(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AspectQLabel::SetAspect(QSize size)
{
    if (size.width() == 0)
        return;
    SetAspect(double(size.height()) / double(size.width()));
}

void AspectQLabel::SetAspect(double aspect)
{
    if (std::abs(aspect - m_aspect) <= AspectTolerance)
        return;
    m_aspect = aspect;
    updateGeometry();
}

void AspectQLabel::setAspectDrivesLayout(bool on)
{
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
    updateGeometry();
}

void AspectQLabel::setSourcePixmap(const QPixmap &pixmap)
{
    m_renderer = nullptr;
    m_sourcePixmap = pixmap;
    if (!pixmap.isNull())
        SetAspect(double(pixmap.height()) / double(pixmap.width()));
    rescalePixmap();
}

void AspectQLabel::setPreScaledPixmap(const QPixmap &pixmap)
{
    m_renderer = nullptr;
    QPixmap copy = pixmap;
    copy.setDevicePixelRatio(devicePixelRatioF());
    if (!copy.isNull())
        SetAspect(double(copy.height()) / double(copy.width()));
    setPixmap(copy);
}

void AspectQLabel::setResponsivePixmap(Renderer renderer)
{
    m_sourcePixmap = QPixmap();
    m_renderer = std::move(renderer);
    if (!m_renderer)
        return;
    if (width() >= 2 && height() >= 2)
        setPixmap(m_renderer(size()));
}

void AspectQLabel::rescalePixmap()
{
    if (m_sourcePixmap.isNull() || width() <= 1)
        return;
    setPixmap(m_sourcePixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

int AspectQLabel::heightForWidth(int width) const { return int(width * m_aspect); }

QSize AspectQLabel::sizeHint() const { return QSize(100, std::max(int(100 * m_aspect), 1)); }

QSize AspectQLabel::minimumSizeHint() const { return QSize(16, std::max(int(16 * m_aspect), 1)); }

void AspectQLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const QSize size = event->size();
    if (m_renderer && size.width() >= 2 && size.height() >= 2)
        setPixmap(m_renderer(size));
    else if (!m_sourcePixmap.isNull())
        rescalePixmap();
}

InteractiveAspectQLabel::InteractiveAspectQLabel(QWidget *parent)
    : AspectQLabel(parent)
{
}

QPointF InteractiveAspectQLabel::mapToImage(QPointF point) const
{
    const QPixmap shown = pixmap();
    if (shown.isNull() || shown.width() <= 0 || shown.height() <= 0)
        return QPointF(-1, -1);
    const double w = shown.width();
    const double h = shown.height();
    const double s = std::min(width() / w, height() / h);
    if (s <= 0.0)
        return QPointF(-1, -1);
    const double offsetX = (width() - w * s) / 2.0;
    const double offsetY = (height() - h * s) / 2.0;
    return QPointF((point.x() - offsetX) / s, (point.y() - offsetY) / s);
}

void InteractiveAspectQLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        AspectQLabel::mouseDoubleClickEvent(event);
        return;
    }
    const QPixmap shown = pixmap();
    if (shown.isNull())
        return;
    const QPointF mapped = mapToImage(event->position());
    if (mapped.x() >= 0 && mapped.x() < shown.width() && mapped.y() >= 0
        && mapped.y() < shown.height())
        emit imageDoubleClicked(mapped);
}
