#include "RenderModelDepth.h"

#include "shapes/ModelShape.h"

#include <QDebug>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

// A pixel centre this close outside a triangle (in barycentric units) still
// belongs to it, so that shared edges leave no gaps.
constexpr double DepthRenderEdgeSlack = 1e-7;
// Triangles whose doubled area in pixels² is smaller have no inside.
constexpr double DepthRenderMinPixelArea = 1e-12;
// A height range narrower than this (share of the model's height) after
// the cut-off leaves every covered sample at the top.
constexpr double DepthRenderMinRangeShare = 1e-6;

// The share of the render spent on the faces; the rest is the tone mapping.
constexpr int DepthRenderFacesPercent = 90;

class DepthRenderProgress {
public:
    explicit DepthRenderProgress(const std::function<void(int)> &callback)
        : m_callback(callback)
    {
    }
    void Report(int percent)
    {
        percent = std::clamp(percent, 0, 100);
        if (!m_callback || percent <= m_last)
            return;
        m_last = percent;
        m_callback(percent);
    }

private:
    const std::function<void(int)> &m_callback;
    int m_last = -1;
};

// The height buffer in pixel units: pixel (i, j) has its centre at
// origin + ((i + 0.5), (j + 0.5)) / dpmm; row 0 is the smallest y.
struct DepthRenderGrid {
    int width = 0;
    int height = 0;
    double originX = 0.0;
    double originY = 0.0;
    double dpmm = 0.0;
    std::vector<float> z; // -infinity where no face lies
};

void depthRenderTriangle(DepthRenderGrid &grid, const Point3 &a, const Point3 &b, const Point3 &c)
{
    // Pixel coordinates with the centres on the integers.
    const double ax = (a.x - grid.originX) * grid.dpmm - 0.5;
    const double ay = (a.y - grid.originY) * grid.dpmm - 0.5;
    const double bx = (b.x - grid.originX) * grid.dpmm - 0.5;
    const double by = (b.y - grid.originY) * grid.dpmm - 0.5;
    const double cx = (c.x - grid.originX) * grid.dpmm - 0.5;
    const double cy = (c.y - grid.originY) * grid.dpmm - 0.5;
    const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    if (!(std::fabs(area) >= DepthRenderMinPixelArea))
        return;

    const int x0 = std::max(0, int(std::ceil(std::min({ ax, bx, cx }) - 1e-9)));
    const int x1 = std::min(grid.width - 1, int(std::floor(std::max({ ax, bx, cx }) + 1e-9)));
    const int y0 = std::max(0, int(std::ceil(std::min({ ay, by, cy }) - 1e-9)));
    const int y1 = std::min(grid.height - 1, int(std::floor(std::max({ ay, by, cy }) + 1e-9)));
    if (x0 > x1 || y0 > y1)
        return;

    const double inverseArea = 1.0 / area;
    for (int y = y0; y <= y1; ++y) {
        float *row = grid.z.data() + size_t(y) * size_t(grid.width);
        for (int x = x0; x <= x1; ++x) {
            // Barycentric weights of a, b and c.
            const double wa = ((bx - x) * (cy - y) - (cx - x) * (by - y)) * inverseArea;
            const double wb = ((cx - x) * (ay - y) - (ax - x) * (cy - y)) * inverseArea;
            const double wc = 1.0 - wa - wb;
            if (wa < -DepthRenderEdgeSlack || wb < -DepthRenderEdgeSlack
                || wc < -DepthRenderEdgeSlack)
                continue;
            const float z = float(wa * a.z + wb * b.z + wc * c.z);
            if (z > row[x])
                row[x] = z;
        }
    }
}

} // namespace

QImage RenderModelDepth(ModelShape *model, const ModelDepthSettings &settings, float &samplesPerMm,
                        const std::function<void(int)> &progress)
{
    samplesPerMm = 0.0f;
    if (!model || !(settings.DepthDpmm > 0.0f) || !std::isfinite(settings.DepthDpmm))
        return QImage();
    samplesPerMm = settings.DepthDpmm;
    DepthRenderProgress report(progress);
    report.Report(0);

    const Cuboid3 box = *model->Get3dBounds();
    const Matrix3 &transform = model->FullXForm3d();
    const double border = ModelDepthBorderMM(settings);

    DepthRenderGrid grid;
    grid.dpmm = settings.DepthDpmm;
    grid.originX = double(box.x) - border;
    grid.originY = double(box.y) - border;
    const double columns = std::round((double(box.w) + 2.0 * border) * grid.dpmm);
    const double rows = std::round((double(box.h) + 2.0 * border) * grid.dpmm);
    if (!(columns * rows <= double(MaxModelDepthSamples))) {
        qWarning().noquote() << QStringLiteral(
                                    "The depth image of the model would need %1 × %2 samples, "
                                    "more than %3; lower the depth resolution.")
                                    .arg(columns)
                                    .arg(rows)
                                    .arg(MaxModelDepthSamples);
        return QImage();
    }
    grid.width = std::max(1, int(columns));
    grid.height = std::max(1, int(rows));

    const bool eightBit = settings.DepthBitDepth == 8;
    const bool transparent = settings.DepthTransparent;
    const QImage::Format format = eightBit
        ? (transparent ? QImage::Format_ARGB32 : QImage::Format_Grayscale8)
        : (transparent ? QImage::Format_RGBA64 : QImage::Format_Grayscale16);
    QImage image(grid.width, grid.height, format);
    if (image.isNull()) {
        qWarning("RenderModelDepth: no memory for a %d × %d depth image", grid.width, grid.height);
        return QImage();
    }

    std::vector<Point3> mapped;
    try {
        grid.z.assign(size_t(grid.width) * size_t(grid.height),
                      -std::numeric_limits<float>::infinity());
        mapped.reserve(size_t(model->vertices.size()));
    } catch (const std::bad_alloc &) {
        qWarning("RenderModelDepth: no memory for a %d × %d height buffer", grid.width,
                 grid.height);
        return QImage();
    }
    for (const Point3 &v : std::as_const(model->vertices))
        mapped.push_back(transform.Map(v));

    const qsizetype faceCount = model->faces.size();
    const qsizetype reportEvery = std::max<qsizetype>(1, faceCount / 100);
    for (qsizetype f = 0; f < faceCount; ++f) {
        const Face &face = model->faces.at(f);
        if (model->IsValidFace(face))
            depthRenderTriangle(grid, mapped[size_t(face.a)], mapped[size_t(face.b)],
                                mapped[size_t(face.c)]);
        if (f % reportEvery == 0)
            report.Report(int(f * DepthRenderFacesPercent / faceCount));
    }
    report.Report(DepthRenderFacesPercent);

    // Heights as shares of the model's height range.
    const double zMin = box.z;
    const double zRange = box.d;
    double visibleMin = std::numeric_limits<double>::infinity();
    for (const float z : grid.z) {
        if (z > -std::numeric_limits<float>::infinity())
            visibleMin = std::min(visibleMin, double(z));
    }
    double cutoff = 0.0;
    if (settings.DepthAutoCutoff) {
        if (zRange > 0.0 && std::isfinite(visibleMin))
            cutoff = std::clamp((visibleMin - zMin) / zRange, 0.0, 1.0);
    } else if (settings.DepthCutoff > 0.0f && settings.DepthCutoff < 1.0f) {
        cutoff = settings.DepthCutoff;
    }
    const int levels = eightBit ? 255 : 65535;
    const auto shareOf = [&](float z) {
        if (!(zRange > 0.0))
            return 1.0;
        const double h = std::clamp((double(z) - zMin) / zRange, 0.0, 1.0);
        if (1.0 - cutoff < DepthRenderMinRangeShare)
            return 1.0;
        return std::clamp((h - cutoff) / (1.0 - cutoff), 0.0, 1.0);
    };

    // The height buffer becomes the grey level of each sample, -1 where no
    // face lies (levels up to 65535 are exact in a float).
    std::vector<float> &level = grid.z;
    for (float &z : level)
        z = z > -std::numeric_limits<float>::infinity() ? float(std::lround(shareOf(z) * levels))
                                                        : -1.0f;
    if (settings.DepthEqualize) {
        std::vector<qint64> cumulative(size_t(levels) + 1, 0);
        qint64 covered = 0;
        for (const float l : level) {
            if (l >= 0.0f) {
                ++cumulative[size_t(l)];
                ++covered;
            }
        }
        for (size_t l = 1; l < cumulative.size(); ++l)
            cumulative[l] += cumulative[l - 1];
        const auto firstUsed = std::find_if(cumulative.begin(), cumulative.end(),
                                            [](qint64 count) { return count > 0; });
        const qint64 lowest = firstUsed == cumulative.end() ? 0 : *firstUsed;
        if (covered > lowest) {
            for (float &l : level) {
                if (l >= 0.0f)
                    l = float(std::lround(double(cumulative[size_t(l)] - lowest)
                                          / double(covered - lowest) * levels));
            }
        }
    }
    if (settings.DepthInvert) {
        for (float &l : level) {
            if (l >= 0.0f)
                l = float(levels) - l;
        }
    }

    // The image's first row is the largest y.
    for (int y = 0; y < grid.height; ++y) {
        const float *source = level.data() + size_t(grid.height - 1 - y) * size_t(grid.width);
        uchar *line = image.scanLine(y);
        for (int x = 0; x < grid.width; ++x) {
            const bool empty = source[x] < 0.0f;
            const int value = empty ? 0 : int(source[x]);
            switch (format) {
            case QImage::Format_Grayscale8:
                line[x] = uchar(value);
                break;
            case QImage::Format_Grayscale16:
                reinterpret_cast<quint16 *>(line)[x] = quint16(value);
                break;
            case QImage::Format_ARGB32:
                reinterpret_cast<QRgb *>(line)[x] = qRgba(value, value, value, empty ? 0 : 255);
                break;
            default:
                reinterpret_cast<QRgba64 *>(line)[x] = QRgba64::fromRgba64(
                    quint16(value), quint16(value), quint16(value), empty ? 0 : 65535);
                break;
            }
        }
        if (y % 64 == 0)
            report.Report(DepthRenderFacesPercent
                          + y * (100 - DepthRenderFacesPercent) / grid.height);
    }

    const int dotsPerMetre = int(std::lround(double(settings.DepthDpmm) * 1000.0));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    report.Report(100);
    return image;
}
