#include "ToolMap.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "geometry/DepthBuffer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Larger silhouettes are refused rather than allocated.
constexpr int SilhouetteMaxPixels = 16384;

} // namespace

ToolMap::ToolMap(float radiusMm, float lengthMm)
    : m_radius(radiusMm)
    , m_length(lengthMm)
{
}

ToolMap::~ToolMap() = default;
ToolMap::ToolMap(ToolMap &&) noexcept = default;
ToolMap &ToolMap::operator=(ToolMap &&) noexcept = default;

DepthBuffer *ToolMap::getDepthBuffer(float resolution)
{
    if (m_depthBuffer && m_depthResolution == resolution)
        return m_depthBuffer.get();
    m_depthBuffer = std::make_unique<DepthBuffer>(
        Point3(0, 0, 0), Point3(2 * m_radius, 2 * m_radius, m_length),
        DepthBuffer::Profiles(m_profiles.begin(), m_profiles.end()), resolution);
    m_depthResolution = resolution;
    return m_depthBuffer.get();
}

float ToolMap::tAt(float t) const
{
    if (m_profiles.isEmpty())
        return 1.0f;
    if (m_profiles.size() == 1)
        return m_profiles.first()(t);
    float lowest = 1.0f;
    for (const Profile &profile : m_profiles) {
        const float value = profile(t);
        if (!std::isnan(value) && value < lowest)
            lowest = value;
    }
    return lowest;
}

void ToolMap::addShape(Profile profile)
{
    m_profiles.append(std::move(profile));
    m_imageStale = true;
}

QImage ToolMap::getQImage(int scale)
{
    if (!m_imageStale)
        return m_image;
    const double halfWidth = std::trunc(double(m_radius) * scale);
    const double height = std::trunc(double(scale) * m_length);
    const double width = 2.0 * halfWidth - 1.0;
    if (!(width > 0.0 && height > 0.0 && width <= SilhouetteMaxPixels
          && height <= SilhouetteMaxPixels)) {
        m_image = QImage();
        m_imageStale = false;
        return m_image;
    }
    const int w = int(halfWidth);
    const int heightPx = int(height);
    m_image = QImage(int(width), heightPx, QImage::Format_ARGB32);

    const Core_Theme *theme = Globs::Theme();
    m_image.fill(theme->color(Core_Theme::WorkspaceBackground));

    // Rim to axis on the left, axis to rim on the right; y grows with height.
    QPainterPath outline(QPointF(0.0, heightPx - 1));
    for (int column = 0; column < w; ++column) {
        const float t = 1.0f - float(column) / float(w);
        outline.lineTo(column, double(tAt(t)) * heightPx);
    }
    for (int column = w; column <= 2 * w - 2; ++column) {
        const float t = float(column - w + 1) / float(w);
        outline.lineTo(column, double(tAt(t)) * heightPx);
    }
    outline.lineTo(2 * w - 2, heightPx - 1);
    outline.lineTo(0, heightPx - 1);

    QPainter painter(&m_image);
    painter.setBrush(theme->color(Core_Theme::WorkspaceForeground));
    painter.setPen(
        QPen(theme->color(Core_Theme::InfoFill), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(outline);
    painter.end();
    m_imageStale = false;
    return m_image;
}
