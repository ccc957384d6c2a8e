#include "BitmapGaussianBlur.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Rows per band handed to one pool thread: enough work to pay for the task.
constexpr int BitmapBlurRowsPerBand = 32;

template<typename Level>
void gaussianBlurBand(const QImage &source, uchar *targetBits, qsizetype targetStride,
                      const std::vector<float> &kernel, int firstRow, int endRow)
{
    const int width = source.width();
    const int height = source.height();
    const int radius = int(kernel.size() / 2);
    constexpr float maxLevel = float(std::numeric_limits<Level>::max());

    std::vector<float> column(static_cast<size_t>(width));
    std::vector<float> padded(size_t(width) + 2 * size_t(radius));
    for (int y = firstRow; y < endRow; ++y) {
        // Vertical pass into one row; the kernel is symmetric, so mirrored
        // rows share a weight.
        {
            const auto *centre = reinterpret_cast<const Level *>(source.constScanLine(y));
            const float weight = kernel[size_t(radius)];
            for (int x = 0; x < width; ++x)
                column[size_t(x)] = weight * float(centre[x]);
        }
        for (int j = 1; j <= radius; ++j) {
            const auto *above = reinterpret_cast<const Level *>(
                source.constScanLine(BitmapGaussianBlur::MirrorIndex(y - j, height)));
            const auto *below = reinterpret_cast<const Level *>(
                source.constScanLine(BitmapGaussianBlur::MirrorIndex(y + j, height)));
            const float weight = kernel[size_t(radius + j)];
            float *out = column.data();
            for (int x = 0; x < width; ++x)
                out[x] += weight * (float(above[x]) + float(below[x]));
        }
        // Horizontal pass over the row with mirrored margins.
        std::copy(column.begin(), column.end(), padded.begin() + radius);
        for (int i = 0; i < radius; ++i) {
            padded[size_t(i)] = column[size_t(BitmapGaussianBlur::MirrorIndex(i - radius, width))];
            padded[size_t(radius + width + i)]
                = column[size_t(BitmapGaussianBlur::MirrorIndex(width + i, width))];
        }
        {
            const float weight = kernel[size_t(radius)];
            const float *in = padded.data() + radius;
            float *out = column.data();
            for (int x = 0; x < width; ++x)
                out[x] = weight * in[x];
        }
        for (int j = 1; j <= radius; ++j) {
            const float weight = kernel[size_t(radius + j)];
            const float *left = padded.data() + radius - j;
            const float *right = padded.data() + radius + j;
            float *out = column.data();
            for (int x = 0; x < width; ++x)
                out[x] += weight * (left[x] + right[x]);
        }
        auto *result = reinterpret_cast<Level *>(targetBits + y * targetStride);
        for (int x = 0; x < width; ++x)
            result[x] = Level(std::clamp(column[size_t(x)] + 0.5f, 0.0f, maxLevel));
    }
}

} // namespace

int BitmapGaussianBlur::MirrorIndex(int p, int n)
{
    if (n <= 1)
        return 0;
    const int period = 2 * (n - 1);
    p %= period;
    if (p < 0)
        p += period;
    return p < n ? p : period - p;
}

std::vector<float> BitmapGaussianBlur::Kernel(int side)
{
    side = std::max(side, 1) | 1;
    const int radius = side / 2;
    const double sigma = 0.3 * ((side - 1) * 0.5 - 1.0) + 0.8;
    const double scale = -0.5 / (sigma * sigma);
    std::vector<double> weights(static_cast<size_t>(side));
    double sum = 0.0;
    for (int i = 0; i < side; ++i) {
        const double x = i - radius;
        weights[size_t(i)] = std::exp(scale * x * x);
        sum += weights[size_t(i)];
    }
    std::vector<float> kernel(static_cast<size_t>(side));
    for (int i = 0; i < side; ++i)
        kernel[size_t(i)] = float(weights[size_t(i)] / sum);
    return kernel;
}

QImage BitmapGaussianBlur::Blur(const QImage &grey, int side, QThreadPool *pool)
{
    const QImage::Format format = grey.format();
    if (format != QImage::Format_Grayscale8 && format != QImage::Format_Grayscale16)
        return QImage();
    QImage target(grey.size(), format);
    if (target.isNull())
        return QImage();
    target.setDotsPerMeterX(grey.dotsPerMeterX());
    target.setDotsPerMeterY(grey.dotsPerMeterY());
    const std::vector<float> kernel = Kernel(side);

    std::vector<int> bandStarts;
    for (int y = 0; y < grey.height(); y += BitmapBlurRowsPerBand)
        bandStarts.push_back(y);
    const int height = grey.height();
    // Taken once here: scanLine() would detach, which is not thread-safe.
    uchar *targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    auto runBand = [&](int firstRow) {
        const int endRow = std::min(firstRow + BitmapBlurRowsPerBand, height);
        if (format == QImage::Format_Grayscale8)
            gaussianBlurBand<uint8_t>(grey, targetBits, targetStride, kernel, firstRow, endRow);
        else
            gaussianBlurBand<uint16_t>(grey, targetBits, targetStride, kernel, firstRow, endRow);
    };
    // Bands write disjoint rows, so the pool threads never share a write.
    if (bandStarts.size() > 1)
        QtConcurrent::blockingMap(pool ? pool : QThreadPool::globalInstance(), bandStarts, runBand);
    else if (!bandStarts.empty())
        runBand(bandStarts.front());
    return target;
}
