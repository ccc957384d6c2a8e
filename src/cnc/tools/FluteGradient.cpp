#include "FluteGradient.h"

#include "operations/cncToolDef.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OSTRANE_FLUTE_X86 1
#endif

namespace FluteGradient {

namespace {

uchar quantise(float value, float scale)
{
    if (!(value > 0.0f))
        return 0;
    const float scaled = std::min(255.0f, std::max(0.0f, value * scale));
    return uchar(int(scaled));
}

// ⌈R × density⌉ + 1 columns on each side of a pixel's column.
int windowOf(float toolDiameterMm, float density)
{
    const float reach = std::ceil((0.5f * toolDiameterMm) * density);
    if (!(reach >= 0.0f))
        return 1;
    return int(std::min(reach, 1.0e7f)) + 1;
}

// One row, in the fixed column order: the edge columns one by one, the inner
// columns in pairs sharing the even column's value, the end columns one by one.
template<typename ColumnRule> void fillRow(uchar *row, int width, float scale, ColumnRule &&rule)
{
    const int head = std::min(EdgeColumns, width);
    for (int x = 0; x < head; ++x)
        row[x] = quantise(rule(x), scale);
    if (width >= 2 * EdgeColumns + 1) {
        for (int x = EdgeColumns; x < width - EdgeColumns; x += 2) {
            const uchar b = quantise(rule(x), scale);
            row[x] = b;
            if (x + 1 < width - EdgeColumns)
                row[x + 1] = b;
        }
    }
    for (int x = std::max(EdgeColumns, width - EdgeColumns); x < width; ++x)
        row[x] = quantise(rule(x), scale);
}

// Bands of work units on the pool; a unit writes whole rows through the
// pointer taken here, each row belonging to one unit, so the image is never
// detached from a worker.
template<typename UnitTask>
QImage buildImage(int width, int height, int units, QThreadPool *pool, const UnitTask &task)
{
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    image.fill(0);
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    QThreadPool *threads = pool ? pool : QThreadPool::globalInstance();
    QList<QFuture<void>> futures;
    for (int first = 0; first < units; first += RowsPerTask) {
        const int last = std::min(first + RowsPerTask, units);
        futures.append(QtConcurrent::run(threads, [bits, stride, first, last, &task] {
            for (int unit = first; unit < last; ++unit)
                task(unit, bits, stride);
        }));
    }
    for (QFuture<void> &future : futures)
        future.waitForFinished();
    return image;
}

struct Window {
    int lo;
    int hi; // inclusive
};

Window windowAt(int column, int window, int count)
{
    return { std::max(0, column - window), std::min(count - 1, column + window) };
}

// --- Top gradient -----------------------------------------------------------------

// Samples per block of the top kernel's bounds (one AVX2 vector), and blocks
// per group: a pixel bounds the groups of its window first, then the blocks
// of the groups that can still matter.
constexpr int TopBlock = 8;
constexpr int TopGroupBlocks = 8;
constexpr int TopGroup = TopBlock * TopGroupBlocks;

struct TopContext {
    const float *positions;
    const float *depths;
    int count;
    int rows;
    int window;
    float rowScaleSquared;
    const float *table;
    int tableSize;
    float valueScale;
    // Bounds for skipping samples: the lowest table height at or past each
    // index, and the deepest tip of each aligned block and group of samples.
    const float *tableFloor = nullptr;
    const float *blockDepth = nullptr;
    const float *groupDepth = nullptr;

    float lateralSquared(int y) const
    {
        const int offset = y - rows / 2;
        return float(offset * offset) * rowScaleSquared;
    }
    bool beyondReach(float e) const { return std::trunc(TableIndexScale * e) > float(tableSize); }
};

TopContext topContext(const TopInputs &in)
{
    TopContext c {};
    c.positions = in.sampling->positions.data();
    c.depths = in.sampling->depths.data();
    c.count = in.sampling->count();
    c.rows = in.rows;
    c.window = windowOf(in.toolDiameterMm, in.sampling->density);
    const float inverse = 1.0f / (in.drawingScale * Oversampling);
    c.rowScaleSquared = inverse * inverse;
    c.table = in.heightTable ? in.heightTable->constData() : nullptr;
    c.tableSize = in.heightTable ? int(in.heightTable->size()) : 0;
    c.valueScale = 255.0f / in.stockThicknessMm;
    return c;
}

// The bound tables of a context, owned beside it while the image is built.
struct TopBounds {
    std::vector<float> tableFloor;
    std::vector<float> blockDepth;
    std::vector<float> groupDepth;

    explicit TopBounds(TopContext &c)
        : tableFloor(size_t(c.tableSize))
        , blockDepth(size_t((c.count + TopBlock - 1) / TopBlock), 0.0f)
        , groupDepth(size_t((c.count + TopGroup - 1) / TopGroup), 0.0f)
    {
        float floor = std::numeric_limits<float>::infinity();
        for (int i = c.tableSize - 1; i >= 0; --i) {
            floor = std::min(floor, c.table[i]);
            tableFloor[size_t(i)] = floor;
        }
        for (int k = 0; k < c.count; ++k) {
            blockDepth[size_t(k / TopBlock)]
                = std::max(blockDepth[size_t(k / TopBlock)], c.depths[k]);
            groupDepth[size_t(k / TopGroup)]
                = std::max(groupDepth[size_t(k / TopGroup)], c.depths[k]);
        }
        c.tableFloor = tableFloor.data();
        c.blockDepth = blockDepth.data();
        c.groupDepth = groupDepth.data();
    }
};

// The most any sample from first to last can cut at a pixel at x (column
// `column`) in a row e off the centre line: their deepest tip less the lowest
// table height that the nearest of them can index. The index only grows with
// the distance, float rounding keeping that order, so every sample's cut
// rounds to at most this. Minus infinity past the table's reach.
inline float topSpanBound(const TopContext &c, int first, int last, int column, float x, float e,
                          float deepest)
{
    float d = 0.0f;
    if (first > column)
        d = x - c.positions[first];
    else if (last < column)
        d = x - c.positions[last];
    const float v = (d * d + e) * TableIndexScale;
    if (!(v < float(c.tableSize)))
        return -std::numeric_limits<float>::infinity();
    return deepest - c.tableFloor[int(v)];
}

// What sample k cuts at a pixel at x in a row e off the groove's centre line,
// as the reference computes it; 0 when it does not reach.
inline float topSample(const TopContext &c, int k, float x, float e)
{
    const float depth = c.depths[k];
    if (depth <= MinimumCutDepthMm)
        return 0.0f;
    const float d = x - c.positions[k];
    const float v = (d * d + e) * TableIndexScale;
    if (!(v < float(c.tableSize)))
        return 0.0f;
    return depth - c.table[int(v)];
}

// The window's samples by groups and blocks, the most promising first so its
// cut rules most others out, then the rest while their bound still beats the
// best: a span whose bound is no more than the best cannot change the pixel.
// The result is the maximum over every sample, as the reference finds it,
// since a maximum does not depend on the order.
template<typename BlockRule>
float topPixel(const TopContext &c, int column, float e, const BlockRule &block)
{
    const Window w = windowAt(column, c.window, c.count);
    const float x = c.positions[column];
    const auto span = [&w](int first, int size) {
        return Window { std::max(w.lo, first), std::min(w.hi, first + size - 1) };
    };
    float best = 0.0f;
    const auto visitGroup = [&](int g) {
        const Window group = span(g * TopGroup, TopGroup);
        const int b0 = group.lo / TopBlock;
        const int blocks = group.hi / TopBlock - b0 + 1;
        float bounds[TopGroupBlocks];
        int topBlock = 0;
        for (int i = 0; i < blocks; ++i) {
            const Window b = span((b0 + i) * TopBlock, TopBlock);
            bounds[i] = topSpanBound(c, b.lo, b.hi, column, x, e, c.blockDepth[b0 + i]);
            if (bounds[i] > bounds[topBlock])
                topBlock = i;
        }
        const auto visitBlock = [&](int i) {
            const Window b = span((b0 + i) * TopBlock, TopBlock);
            best = std::max(best, block(b.lo, b.hi, x, e));
        };
        if (bounds[topBlock] > best)
            visitBlock(topBlock);
        for (int i = 0; i < blocks; ++i) {
            if (i != topBlock && bounds[i] > best)
                visitBlock(i);
        }
    };
    const int g0 = w.lo / TopGroup;
    const int g1 = w.hi / TopGroup;
    const auto groupBound = [&](int g) {
        const Window group = span(g * TopGroup, TopGroup);
        return topSpanBound(c, group.lo, group.hi, column, x, e, c.groupDepth[g]);
    };
    float top = -std::numeric_limits<float>::infinity();
    int topGroup = g0;
    for (int g = g0; g <= g1; ++g) {
        const float bound = groupBound(g);
        if (bound > top) {
            top = bound;
            topGroup = g;
        }
    }
    if (!(top > best))
        return best;
    visitGroup(topGroup);
    for (int g = g0; g <= g1; ++g) {
        if (g != topGroup && groupBound(g) > best)
            visitGroup(g);
    }
    return best;
}

float topBlockScalar(const TopContext &c, int first, int last, float x, float e)
{
    float best = 0.0f;
    for (int k = first; k <= last; ++k)
        best = std::max(best, topSample(c, k, x, e));
    return best;
}

#ifdef OSTRANE_FLUTE_X86
__attribute__((target("avx2"))) float topBlockAvx2(const TopContext &c, int first, int last,
                                                   float x, float e)
{
    if (last - first + 1 != TopBlock)
        return topBlockScalar(c, first, last, x, e);
    const __m256 depth = _mm256_loadu_ps(c.depths + first);
    const __m256 d = _mm256_sub_ps(_mm256_set1_ps(x), _mm256_loadu_ps(c.positions + first));
    const __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(d, d), _mm256_set1_ps(e)),
                                   _mm256_set1_ps(TableIndexScale));
    const __m256 ok
        = _mm256_and_ps(_mm256_cmp_ps(depth, _mm256_set1_ps(MinimumCutDepthMm), _CMP_GT_OQ),
                        _mm256_cmp_ps(v, _mm256_set1_ps(float(c.tableSize)), _CMP_LT_OQ));
    if (_mm256_movemask_ps(ok) == 0)
        return 0.0f;
    const __m256i index = _mm256_and_si256(_mm256_cvttps_epi32(v), _mm256_castps_si256(ok));
    const __m256 height = _mm256_mask_i32gather_ps(_mm256_setzero_ps(), c.table, index, ok, 4);
    const __m256 cut = _mm256_and_ps(_mm256_sub_ps(depth, height), ok);
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(cut), _mm256_extractf128_ps(cut, 1));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    return std::max(0.0f, _mm_cvtss_f32(m));
}
#endif

// --- Side gradient ----------------------------------------------------------------

struct SideContext {
    const float *positions;
    const float *depths;
    int count;
    int window;
    float depthStep;
    const cncToolDef *tool;
    float valueScale;
};

SideContext sideContext(const SideInputs &in)
{
    SideContext c {};
    c.positions = in.sampling->positions.data();
    c.depths = in.sampling->depths.data();
    c.count = in.sampling->count();
    c.window = windowOf(in.tool->diameterMm, in.sampling->density);
    c.depthStep = in.fluteDepthMm / float(std::max(1, in.rows - 1));
    c.tool = in.tool;
    c.valueScale = 255.0f / (0.5f * in.tool->diameterMm);
    return c;
}

// The tool's radius at this row's depth for every sample, −1 where the
// sample does not cut the row: the radius depends on the sample and the row
// only, so each is asked once per row instead of once per pixel.
void sideRadii(const SideContext &c, float z, std::vector<float> &radii)
{
    radii.resize(size_t(c.count));
    for (int k = 0; k < c.count; ++k) {
        const float depth = c.depths[k];
        radii[size_t(k)] = depth <= MinimumCutDepthMm || z > depth
            ? -1.0f
            : c.tool->GetRadiusAtHeight(depth - z);
    }
}

// The widest reach squared; the square root is taken once, which gives the
// same float as the largest root since the root is monotonic and exact-rounded.
float sidePixelScalar(const SideContext &c, const float *radii, int column)
{
    const Window w = windowAt(column, c.window, c.count);
    const float x = c.positions[column];
    float best = 0.0f;
    for (int k = w.lo; k <= w.hi; ++k) {
        const float r = radii[k];
        const float delta = std::fabs(x - c.positions[k]);
        if (r >= delta)
            best = std::max(best, r * r - delta * delta);
    }
    return std::sqrt(best);
}

#ifdef OSTRANE_FLUTE_X86
__attribute__((target("avx2"))) float sidePixelAvx2(const SideContext &c, const float *radii,
                                                    int column)
{
    const Window w = windowAt(column, c.window, c.count);
    const float x = c.positions[column];
    const __m256 vx = _mm256_set1_ps(x);
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 best = _mm256_setzero_ps();
    int k = w.lo;
    for (; k + 8 <= w.hi + 1; k += 8) {
        const __m256 r = _mm256_loadu_ps(radii + k);
        const __m256 delta
            = _mm256_and_ps(_mm256_sub_ps(vx, _mm256_loadu_ps(c.positions + k)), absMask);
        const __m256 ok = _mm256_cmp_ps(r, delta, _CMP_GE_OQ);
        const __m256 v = _mm256_sub_ps(_mm256_mul_ps(r, r), _mm256_mul_ps(delta, delta));
        best = _mm256_max_ps(best, _mm256_and_ps(v, ok));
    }
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(best), _mm256_extractf128_ps(best, 1));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    float result = _mm_cvtss_f32(m);
    for (; k <= w.hi; ++k) {
        const float r = radii[k];
        const float delta = std::fabs(x - c.positions[k]);
        if (r >= delta)
            result = std::max(result, r * r - delta * delta);
    }
    return std::sqrt(result);
}
#endif

Kernel resolve(Kernel kernel)
{
    const QVector<Kernel> available = AvailableKernels();
    if (kernel == Kernel::Auto)
        return available.last();
    return available.contains(kernel) ? kernel : Kernel::Scalar;
}

bool usable(const Sampling *sampling, int rows)
{
    return sampling && sampling->count() > 0 && rows > 0
        && sampling->depths.size() == sampling->positions.size();
}

} // namespace

float SampleDepthAtX(const QList<DPoint2> &profile, float x)
{
    if (profile.isEmpty())
        return 0.0f;
    if (x <= profile.first().x)
        return float(profile.first().y);
    if (x >= profile.last().x)
        return float(profile.last().y);
    for (qsizetype i = 0; i + 1 < profile.size(); ++i) {
        const DPoint2 &a = profile.at(i);
        const DPoint2 &b = profile.at(i + 1);
        if (a.x <= x && x <= b.x) {
            if (b.x == a.x)
                return float(a.y);
            const float t = float((x - a.x) / (b.x - a.x));
            return float(a.y + (b.y - a.y) * t);
        }
    }
    return float(profile.last().y);
}

Sampling ComputeNonUniformSampling(const FluteLayout &layout, const QList<DPoint2> &profile,
                                   const QRectF &bounds)
{
    Sampling s;
    const float o = Oversampling;
    const float scale = layout.scale;
    const float entryPixels = layout.entryEnd - layout.start;
    const float flatPixels = layout.exitStart - layout.entryEnd;
    const float exitPixels = layout.end - layout.exitStart;
    const float entry = entryPixels / scale;
    const float flat = flatPixels / scale;
    const float exit = exitPixels / scale;
    const auto floorCount = [](float pixels) {
        const float n = std::floor(pixels * Oversampling);
        return n > 0.0f ? int(std::min(n, 1.0e7f)) : 0;
    };
    const int nE = entry > 0.01f ? std::max(5, floorCount(entryPixels))
                                 : std::max(1, floorCount(entryPixels));
    const int nF = std::max(1, floorCount(flatPixels));
    const int nX
        = exit > 0.01f ? std::max(5, floorCount(exitPixels)) : std::max(1, floorCount(exitPixels));
    float density = scale * o;
    if (entry > 0.01f)
        density = std::max(density, float(nE) / entry);
    if (exit > 0.01f)
        density = std::max(density, float(nX) / exit);
    s.density = density;

    int left = 0;
    int right = 0;
    if (bounds.width() > 0.0 && bounds.height() > 0.0) {
        const auto endCount = [](double pixels) {
            const double n = std::ceil(double(Oversampling) * pixels);
            return int(std::clamp(n, 1.0, 1.0e7)) - 1;
        };
        left = endCount(layout.start - bounds.left());
        right = endCount(bounds.right() - layout.end);
    }
    const int total = left + nE + nF + nX + right;
    s.positions.assign(size_t(total), 0.0f);
    s.depths.assign(size_t(total), 0.0f);
    const float step = 1.0f / (scale * o);
    int column = 0;
    for (int i = 0; i < left; ++i)
        s.positions[size_t(column++)] = float(i - left) * step;
    const auto part = [&](int n, float offset, float length) {
        for (int i = 0; i < n; ++i) {
            const float x = offset + float(i) / float(n) * length;
            s.positions[size_t(column)] = x;
            s.depths[size_t(column)] = SampleDepthAtX(profile, x);
            ++column;
        }
    };
    part(nE, 0.0f, entry);
    part(nF, entry, flat);
    part(nX, entry + flat, exit);
    for (int k = 0; k < right; ++k)
        s.positions[size_t(column++)] = entry + flat + exit + float(k + 1) * step;
    return s;
}

QVector<Kernel> AvailableKernels()
{
    QVector<Kernel> kernels { Kernel::Scalar };
#ifdef OSTRANE_FLUTE_X86
    if (__builtin_cpu_supports("avx2"))
        kernels.append(Kernel::Avx2);
#endif
    return kernels;
}

const char *KernelName(Kernel kernel)
{
    switch (kernel) {
    case Kernel::Scalar:
        return "scalar";
    case Kernel::Avx2:
        return "avx2";
    default:
        return "auto";
    }
}

QImage BuildTopGradient(const TopInputs &in, Kernel kernel, QThreadPool *pool)
{
    if (!usable(in.sampling, in.rows))
        return QImage();
    TopContext c = topContext(in);
    const TopBounds bounds(c);
    const Kernel chosen = resolve(kernel);
    const int width = c.count;
    const int half = in.rows / 2;
    // Rows as far above the centre row as below it see the same lateral
    // distance and so are equal: a unit computes one and copies it to its twin.
    const int units = std::max(half, in.rows - 1 - half) + 1;
    const auto task
        = [&c, chosen, width, half, rows = in.rows](int offset, uchar *bits, qsizetype stride) {
              const int y = half + offset < rows ? half + offset : half - offset;
              uchar *row = bits + stride * y;
              const float e = c.lateralSquared(y);
              if (c.beyondReach(e) || c.tableSize == 0)
                  return; // the rows were filled with 0
              const auto scalar = [&c](int first, int last, float x, float lateral) {
                  return topBlockScalar(c, first, last, x, lateral);
              };
#ifdef OSTRANE_FLUTE_X86
              const auto avx2 = [&c](int first, int last, float x, float lateral) {
                  return topBlockAvx2(c, first, last, x, lateral);
              };
              if (chosen == Kernel::Avx2)
                  fillRow(row, width, c.valueScale,
                          [&](int column) { return topPixel(c, column, e, avx2); });
              else
#endif
                  fillRow(row, width, c.valueScale,
                          [&](int column) { return topPixel(c, column, e, scalar); });
              const int twin = half - offset;
              if (offset > 0 && twin >= 0 && twin != y)
                  std::memcpy(bits + stride * twin, row, size_t(width));
          };
    return buildImage(width, in.rows, units, pool, task);
}

QImage BuildSideGradient(const SideInputs &in, Kernel kernel, QThreadPool *pool)
{
    if (!usable(in.sampling, in.rows) || !in.tool)
        return QImage();
    const SideContext c = sideContext(in);
    const Kernel chosen = resolve(kernel);
    const int width = c.count;
    const auto task = [&c, chosen, width](int y, uchar *bits, qsizetype stride) {
        uchar *row = bits + stride * y;
        // One scratch row per worker thread; a thread runs one row at a time.
        thread_local std::vector<float> radii;
        sideRadii(c, c.depthStep * float(y), radii);
        const float *r = radii.data();
#ifdef OSTRANE_FLUTE_X86
        if (chosen == Kernel::Avx2) {
            fillRow(row, width, c.valueScale,
                    [&](int column) { return sidePixelAvx2(c, r, column); });
            return;
        }
#endif
        fillRow(row, width, c.valueScale,
                [&](int column) { return sidePixelScalar(c, r, column); });
    };
    return buildImage(width, in.rows, in.rows, pool, task);
}

QImage ReferenceTopGradient(const TopInputs &in)
{
    if (!usable(in.sampling, in.rows))
        return QImage();
    const TopContext c = topContext(in);
    QImage image(c.count, in.rows, QImage::Format_Indexed8);
    image.fill(0);
    for (int y = 0; y < in.rows; ++y) {
        uchar *row = image.scanLine(y);
        const float e = c.lateralSquared(y);
        for (int x = 0; x < c.count; ++x) {
            // Inner odd columns show their left neighbour's value.
            const bool paired = c.count >= 2 * EdgeColumns + 1 && x > EdgeColumns
                && x < c.count - EdgeColumns && (x - EdgeColumns) % 2 == 1;
            const int column = paired ? x - 1 : x;
            const Window w = windowAt(column, c.window, c.count);
            float best = 0.0f;
            for (int k = w.lo; k <= w.hi; ++k) {
                if (c.depths[k] <= MinimumCutDepthMm)
                    continue;
                const float d = c.positions[column] - c.positions[k];
                const float v = (d * d + e) * TableIndexScale;
                if (!(v >= 0.0f && v < float(c.tableSize)))
                    continue;
                best = std::max(best, c.depths[k] - c.table[int(v)]);
            }
            row[x] = quantise(best, c.valueScale);
        }
    }
    return image;
}

QImage ReferenceSideGradient(const SideInputs &in)
{
    if (!usable(in.sampling, in.rows) || !in.tool)
        return QImage();
    const SideContext c = sideContext(in);
    QImage image(c.count, in.rows, QImage::Format_Indexed8);
    image.fill(0);
    for (int y = 0; y < in.rows; ++y) {
        uchar *row = image.scanLine(y);
        const float z = c.depthStep * float(y);
        for (int x = 0; x < c.count; ++x) {
            const bool paired = c.count >= 2 * EdgeColumns + 1 && x > EdgeColumns
                && x < c.count - EdgeColumns && (x - EdgeColumns) % 2 == 1;
            const int column = paired ? x - 1 : x;
            const Window w = windowAt(column, c.window, c.count);
            float best = 0.0f;
            for (int k = w.lo; k <= w.hi; ++k) {
                const float depth = c.depths[k];
                if (depth <= MinimumCutDepthMm || z > depth)
                    continue;
                const float r = c.tool->GetRadiusAtHeight(depth - z);
                const float delta = std::fabs(c.positions[column] - c.positions[k]);
                if (r >= delta)
                    best = std::max(best, std::sqrt(r * r - delta * delta));
            }
            row[x] = quantise(best, c.valueScale);
        }
    }
    return image;
}

QVector<QRgb> ColourTable(const QColor &high, const QColor &base, const QColor &low)
{
    const QColor a = high.toRgb();
    const QColor b = base.toRgb();
    const QColor c = low.darker(200).toRgb();
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const float f = float(i) / 255.0f;
        const QColor &first = f < 0.5f ? a : b;
        const QColor &second = f < 0.5f ? b : c;
        const float t = f < 0.5f ? 2.0f * f : (f - 0.5f) * 2.0f;
        const auto mix = [t](int from, int to) { return from + int(float(to - from) * t); };
        table[i] = qRgba(mix(first.red(), second.red()), mix(first.green(), second.green()),
                         mix(first.blue(), second.blue()), 255);
    }
    return table;
}

} // namespace FluteGradient
