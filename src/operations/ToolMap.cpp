#include "ToolMap.h"

#include <cmath>

ToolMap::ToolMap(float radiusMm, float lengthMm)
    : m_radius(radiusMm)
    , m_length(lengthMm)
{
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
