#include "RasterCluster.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float RasterClusterTolerance = 0.002f; // step ratios and fits
constexpr float RasterClusterNegligibleSq = 1e-7f; // mm²: a segment too short to matter

bool rasterNear(float m, float k) { return std::fabs(k - m) < RasterClusterTolerance; }

// The whole ratio 1 to 4 that m stands for; 0 for any other.
int rasterWholeRatio(float m)
{
    for (int k = 1; k <= 4; ++k) {
        if (rasterNear(m, float(k)))
            return k;
    }
    return 0;
}

} // namespace

RasterCluster::RasterCluster(int capacity)
    : m_capacity(std::max(1, capacity))
    , m_values(size_t(m_capacity), 0.0f)
{
}

bool RasterCluster::update(Point2 first, Point2 second, float value)
{
    const float dx = first.x - second.x;
    const float dy = first.y - second.y;
    if (dx * dx + dy * dy < RasterClusterNegligibleSq)
        return true;
    if (m_count == 0) {
        m_values[0] = value;
        m_count = 1;
        m_step = Point2(dx, dy);
        return true;
    }
    if (m_count == m_capacity)
        return false;

    if (std::fabs(m_step.x) > std::fabs(dx) || std::fabs(m_step.y) > std::fabs(dy)) {
        // The segment is shorter than the step: it may split it.
        const bool hasX = dx != 0.0f;
        const bool hasY = dy != 0.0f;
        const float mx = hasX ? m_step.x / dx : 0.0f;
        const float my = hasY ? m_step.y / dy : 0.0f;
        if (hasX && hasY && mx != 0.0f && my != 0.0f
            && std::fabs(mx - my) >= RasterClusterTolerance)
            return false;
        const float m = (hasX && mx != 0.0f) ? mx : (hasY ? my : 0.0f);
        if (std::fabs(dx * m - m_step.x) > RasterClusterTolerance
            || std::fabs(dy * m - m_step.y) > RasterClusterTolerance)
            return false;
        const int k = rasterWholeRatio(m);
        if (k == 0)
            return false;
        if (k == 1) {
            m_values[size_t(m_count++)] = value;
            return true;
        }
        if (m_count > (m_capacity - 1) / k)
            return false;
        for (int i = m_count - 1; i >= 0; --i) {
            const float held = m_values[size_t(i)];
            for (int j = k - 1; j >= 0; --j)
                m_values[size_t(k * i + j)] = held;
        }
        m_values[size_t(k * m_count)] = value;
        m_count = k * m_count + 1;
        m_step = Point2(dx, dy);
        return true;
    }

    const float mx = m_step.x != 0.0f ? dx / m_step.x : 0.0f;
    const float my = m_step.y != 0.0f ? dy / m_step.y : 0.0f;
    float m = my;
    if (mx != 0.0f) {
        if (my != 0.0f && std::fabs(mx - my) >= RasterClusterTolerance)
            return false;
        m = mx;
    }
    if (std::fabs(m_step.x * m - dx) > RasterClusterTolerance
        || std::fabs(m_step.y * m - dy) > RasterClusterTolerance)
        return false;
    const int k = rasterWholeRatio(m);
    if (k == 0 || m_count > m_capacity - k)
        return false;
    for (int i = 0; i < k; ++i)
        m_values[size_t(m_count++)] = value;
    return true;
}
