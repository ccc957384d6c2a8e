#pragma once

#include <QImage>
#include <QList>

#include <functional>
#include <memory>

class DepthBuffer;

// A tool's inverse profile: for a distance t from the axis divided by the
// radius (0 on the axis, 1 at the rim), the height of the cutting surface
// above the tip divided by the length. V-carving evaluates it per sample.
class ToolMap {
public:
    using Profile = std::function<float(float)>;

    ToolMap(float radiusMm, float lengthMm);
    ~ToolMap();
    ToolMap(const ToolMap &) = delete;
    ToolMap &operator=(const ToolMap &) = delete;
    ToolMap(ToolMap &&) noexcept;
    ToolMap &operator=(ToolMap &&) noexcept;

    // The smallest of 1 and every profile function's value (one function:
    // its value; none: 1). A NaN value is passed over.
    float tAt(float t) const;
    void addShape(Profile profile);
    // The tool's silhouette at scale pixels per millimetre, tip on the top
    // row, in the application theme's colours. Drawn while the image is stale
    // (new, or a shape added since); otherwise the last drawing whatever
    // the scale.
    QImage getQImage(int scale);
    // The tool's shape as a height grid at that many cells per millimetre,
    // box (2R, 2R, L) from the origin; owned here and kept while the
    // resolution stays the same.
    DepthBuffer *getDepthBuffer(float resolution);

    float radius() const { return m_radius; }
    float length() const { return m_length; }
    int shapeCount() const { return int(m_profiles.size()); }
    bool imageStale() const { return m_imageStale; }

private:
    float m_radius;
    float m_length;
    QList<Profile> m_profiles;
    QImage m_image;
    bool m_imageStale = true;
    std::unique_ptr<DepthBuffer> m_depthBuffer;
    float m_depthResolution = 0.0f;
};
