#include "geometry/DepthBuffer.h"

#include "core/Cuboid3.h"
#include "core/Engine.h"
#include "core/Layer.h"
#include "operations/cncToolDef.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#define OSTRANE_DEPTH_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr float DepthFullHeight = 65535.0f;

// Nearest integer, halves away from zero, kept inside int for far points.
int DepthRoundToCell(float value)
{
    if (!(value > -1e9f))
        return INT_MIN / 2;
    if (!(value < 1e9f))
        return INT_MAX / 2;
    return int(std::round(value));
}

int DepthTruncToInt(float value)
{
    if (!(value > -2e9f))
        return INT_MIN;
    if (!(value < 2e9f))
        return INT_MAX;
    return int(value);
}

QRgb DepthPaletteBase(quint8 code)
{
    if (code == 0)
        return 0xFFFFFFFFu;
    // Codes past the palette take its first entry, as any out-of-range layer does.
    const QList<Layer *> &layers = ENG.layers;
    const Layer *layer
        = code < layers.size() ? layers.at(code) : (layers.isEmpty() ? nullptr : layers.first());
    return layer ? layer->color.rgb() : 0xFFFFFFFFu;
}

} // namespace

// --- Setup ---------------------------------------------------------------------

DepthBuffer::GridPlan DepthBuffer::PlanGrid(float sizeX, float sizeY, float resolution)
{
    GridPlan plan;
    plan.dpu = resolution;
    float countX = sizeX * resolution + 1.0f;
    float countY = sizeY * resolution + 1.0f;
    if (!std::isfinite(countX) || !std::isfinite(countY) || countX < 1.0f || countY < 1.0f) {
        plan.cellsX = plan.cellsY = -1; // refused by the allocation
        return plan;
    }
    while (double(std::trunc(countX)) * double(std::trunc(countY)) > double(MaxGridPoints)) {
        plan.dpu *= 0.5f;
        countX = sizeX * plan.dpu + 1.0f;
        countY = sizeY * plan.dpu + 1.0f;
    }
    plan.cellsX = int32_t(countX);
    plan.cellsY = int32_t(countY);
    return plan;
}

DepthBuffer::DepthBuffer()
    : DepthBuffer(Point3(0, 0, 0), Point3(1, 1, 1), 10.0f)
{
}

DepthBuffer::DepthBuffer(Point2 corner, Point2 sizeMm, float resolution)
    : DepthBuffer(Point3(corner.x, corner.y, 20.0f), Point3(sizeMm.x, sizeMm.y, 20.0f), resolution)
{
}

DepthBuffer::DepthBuffer(Point3 corner, Point3 sizeMm, float resolution)
{
    Setup(corner, sizeMm, resolution);
}

DepthBuffer::DepthBuffer(Point2 corner, Point2 sizeMm, const Profiles &toolProfiles,
                         float resolution)
    : DepthBuffer(Point3(corner.x, corner.y, 20.0f), Point3(sizeMm.x, sizeMm.y, 20.0f),
                  toolProfiles, resolution)
{
}

DepthBuffer::DepthBuffer(Point3 corner, Point3 sizeMm, const Profiles &toolProfiles,
                         float resolution)
{
    SetGeometry(corner, sizeMm, resolution);
    init(toolProfiles);
}

DepthBuffer::~DepthBuffer() { Release(); }

void DepthBuffer::SetGeometry(Point3 corner, Point3 sizeMm, float resolution)
{
    position = corner;
    size = sizeMm;
    dpu = resolution;
    homePosition = position;
    anchor = Point3(size.x / 2, size.y / 2, 0.0f);
    topZ = position.z + size.z;
    removeNanos = 0;
}

bool DepthBuffer::Setup(Point3 corner, Point3 sizeMm, float resolution)
{
    Release();
    SetGeometry(corner, sizeMm, resolution);
    if (!SmartAllocateBuffer())
        return false;
    tipLevel = rimLevel = 1.0f;
    full();
    return true;
}

bool DepthBuffer::init(bool fillEmpty)
{
    Release();
    SetGeometry(position, size, dpu);
    if (!SmartAllocateBuffer())
        return false;
    tipLevel = rimLevel = 1.0f;
    if (fillEmpty)
        empty();
    else
        full();
    return true;
}

bool DepthBuffer::SmartAllocateBuffer()
{
    const GridPlan plan = PlanGrid(size.x, size.y, dpu);
    cellsX = plan.cellsX;
    cellsY = plan.cellsY;
    dpu = plan.dpu;
    const float steps = 65536.0f / size.z;
    dpuZ = std::isfinite(steps) && steps > 0.0f ? DepthTruncToInt(steps) : 0;
    const qint64 count = qint64(cellsX) * qint64(cellsY);
    if (cellsX > 0 && cellsY > 0 && count <= MaxGridPoints) {
        cellFlags.reset(new (std::nothrow) quint8[size_t(count)]());
        if (cellFlags)
            depths.reset(new (std::nothrow) quint16[size_t(count)]());
    }
    if (cellFlags && depths)
        return true;
    qDebug() << "DepthBuffer failed, Not enough memory for " << cellsX << " by " << cellsY
             << " array";
    return false;
}

void DepthBuffer::Release()
{
    depths.reset();
    cellFlags.reset();
    scaledTool.reset();
    radiusTable.reset();
    sqRadiusHeights.reset();
    sqRadiusUnits.reset();
    scaledToolCapacity = 0;
    scaledToolFor = nullptr;
}

bool DepthBuffer::init(const Profiles &toolProfiles)
{
    Release();
    for (const ProfileFunction &f : toolProfiles)
        profiles.append(f);
    SetGeometry(position, size, dpu);
    if (!SmartAllocateBuffer())
        return false;
    const Point2 centre(position.x + size.x / 2, position.y + size.y / 2);
    const float radius = size.x / 2;
    const auto sample = [&](int column, int row, quint16 &value, quint8 &flag) {
        const float px = position.x + float(column) / dpu;
        const float py = position.y + float(row) / dpu;
        const float d = std::hypot(px - centre.x, py - centre.y) / radius;
        if (!(d <= 1.0f)) {
            value = 0xFFFF;
            flag = StateBit;
        } else {
            value = quint16(
                std::clamp(std::trunc(ProfileMinAt(d) * DepthFullHeight), 0.0f, DepthFullHeight));
            flag = 0;
        }
    };
    if (cellsX == cellsY) {
        // One eighth of the square, mirrored.
        for (int h = 0; h <= cellsX / 2; ++h) {
            for (int j = 0; j <= h; ++j) {
                quint16 value;
                quint8 flag;
                sample(j, h, value, flag);
                const int last = cellsX - 1;
                const int mirror[8][2]
                    = { { j, h }, { last - j, h }, { j, last - h }, { last - j, last - h },
                        { h, j }, { last - h, j }, { h, last - j }, { last - h, last - j } };
                for (const auto &m : mirror) {
                    const qsizetype index = IndexOf(m[0], m[1]);
                    depths[index] = value;
                    cellFlags[index] = flag;
                }
            }
        }
    } else {
        // A grid that is not square has no eightfold symmetry: every point.
        for (int row = 0; row < cellsY; ++row)
            for (int column = 0; column < cellsX; ++column)
                sample(column, row, depths[IndexOf(column, row)], cellFlags[IndexOf(column, row)]);
    }
    tipLevel = ProfileMinAt(0.0f);
    rimLevel = ProfileMinAt(1.0f);
    return true;
}

// --- Cells ---------------------------------------------------------------------

void DepthBuffer::cellOf(Point2 p, int &i, int &j) const
{
    const float half = 0.5f / dpu;
    float ox = p.x - position.x;
    if (-half < ox && ox < 0.0f)
        ox = 0.0f;
    i = DepthRoundToCell(dpu * ox);
    if (i >= cellsX && ox < size.x + half)
        i = cellsX - 1;
    float oy = p.y - position.y;
    if (-half < oy && oy < 0.0f)
        oy = 0.0f;
    j = DepthRoundToCell(dpu * oy);
    if (j >= cellsY && oy < size.y + half)
        j = cellsY - 1;
}

bool DepthBuffer::centerOf(int i, int j, Point2 &p) const
{
    if (!Holds(i, j))
        return false;
    p = Point2(position.x + float(i) / dpu, position.y + float(j) / dpu);
    return true;
}

bool DepthBuffer::centerOf(int i, int j, Point3 &p) const
{
    if (!Holds(i, j))
        return false;
    p = Point3(position.x + float(i) / dpu, position.y + float(j) / dpu,
               position.z + float(depths[IndexOf(i, j)]) / DepthFullHeight * size.z);
    return true;
}

bool DepthBuffer::depthOf(int i, int j, float &z) const
{
    if (!Holds(i, j))
        return false;
    z = position.z + float(depths[IndexOf(i, j)]) / DepthFullHeight * size.z;
    return true;
}

bool DepthBuffer::dOf(int i, int j, quint16 &v) const
{
    if (!Holds(i, j))
        return false;
    v = depths[IndexOf(i, j)];
    return true;
}

bool DepthBuffer::setDOf(int i, int j, quint16 v, quint8 colour)
{
    if (!Holds(i, j))
        return false;
    quint8 &flag = cellFlags[IndexOf(i, j)];
    if (colour != 0)
        flag = quint8((flag & StateBit) | (colour & 0x7F));
    flag &= quint8(~StateBit);
    depths[IndexOf(i, j)] = v;
    return true;
}

bool DepthBuffer::setDepthOf(int i, int j, float z, quint8 colour)
{
    if (!Holds(i, j))
        return false;
    const float f = (z - position.z) / size.z;
    quint16 v = 0;
    if (f > 1.0f)
        v = 0xFFFF;
    else if (f >= 0.0f)
        v = quint16(std::floor(f * DepthFullHeight));
    return setDOf(i, j, v, colour);
}

bool DepthBuffer::colorOf(int i, int j, quint8 &c) const
{
    if (!Holds(i, j))
        return false;
    c = cellFlags[IndexOf(i, j)] & 0x7F;
    return true;
}

bool DepthBuffer::setColorOf(int i, int j, quint8 c)
{
    if (!Holds(i, j))
        return false;
    quint8 &flag = cellFlags[IndexOf(i, j)];
    flag = quint8((flag & StateBit) | (c & 0x7F));
    return true;
}

bool DepthBuffer::stateOf(int i, int j, bool &s) const
{
    if (!Holds(i, j))
        return false;
    s = (cellFlags[IndexOf(i, j)] & StateBit) != 0;
    return true;
}

bool DepthBuffer::setStateOf(int i, int j, bool s)
{
    if (!Holds(i, j))
        return false;
    quint8 &flag = cellFlags[IndexOf(i, j)];
    flag = quint8((flag & 0x7F) | (s ? StateBit : 0));
    return true;
}

void DepthBuffer::full()
{
    if (!isAllocated())
        return;
    const qsizetype n = qsizetype(cellsX) * cellsY;
    std::fill_n(depths.get(), n, quint16(0xFFFF));
    std::fill_n(cellFlags.get(), n, quint8(0));
    removeNanos = 0;
}

void DepthBuffer::empty()
{
    if (!isAllocated())
        return;
    const qsizetype n = qsizetype(cellsX) * cellsY;
    std::fill_n(depths.get(), n, quint16(0));
    std::fill_n(cellFlags.get(), n, StateBit);
    removeNanos = 0;
}

void DepthBuffer::gradient()
{
    if (!isAllocated())
        return;
    for (int j = 0; j < cellsY; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            depths[IndexOf(i, j)] = quint16((qint64(i) * 65535) / cellsX);
            cellFlags[IndexOf(i, j)] = 0;
        }
    }
}

QImage DepthBuffer::getGreyQImage() const
{
    if (!isAllocated())
        return QImage();
    QImage image(cellsX, cellsY, QImage::Format_ARGB32);
    for (int j = 0; j < cellsY; ++j) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(j));
        for (int i = 0; i < cellsX; ++i) {
            const qsizetype index = IndexOf(i, j);
            const quint32 h = depths[index] >> 8;
            line[i] = (cellFlags[index] & StateBit) ? 0u : 0xFF000000u + h * 0x010101u;
        }
    }
    return image;
}

QImage DepthBuffer::getQImage() const
{
    if (!isAllocated())
        return QImage();
    QRgb bases[128];
    for (int c = 0; c < 128; ++c)
        bases[c] = DepthPaletteBase(quint8(c));
    QImage image(cellsX, cellsY, QImage::Format_ARGB32);
    for (int j = 0; j < cellsY; ++j) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(j));
        for (int i = 0; i < cellsX; ++i) {
            const qsizetype index = IndexOf(i, j);
            const quint8 flag = cellFlags[index];
            if (flag & StateBit) {
                line[i] = 0;
                continue;
            }
            const QRgb base = bases[flag & 0x7F];
            const quint32 h = depths[index] >> 8;
            line[i] = 0xFF000000u | ((h * quint32(qRed(base)) / 255) << 16)
                | ((h * quint32(qGreen(base)) / 255) << 8) | (h * quint32(qBlue(base)) / 255);
        }
    }
    return image;
}

// --- Tool tables ---------------------------------------------------------------

float DepthBuffer::ProfileMinAt(float r) const
{
    float lowest = 1.0f;
    for (const ProfileFunction &f : profiles) {
        const float y = f(r);
        if (y < lowest)
            lowest = y;
    }
    return lowest;
}

void DepthBuffer::ensureBitScaled(const DepthBuffer &tool)
{
    if (scaledToolFor == &tool)
        return;
    const qint64 n = qint64(tool.cellsX) * tool.cellsY;
    if (n > scaledToolCapacity) {
        scaledTool.reset(new int32_t[size_t(n)]);
        scaledToolCapacity = int32_t(n);
    }
    const float k = float(dpuZ) / float(tool.dpuZ);
    for (qint64 m = 0; m < n; ++m)
        scaledTool[m] = DepthTruncToInt(float(tool.depths[m]) * k);
    if (!radiusTable)
        radiusTable.reset(new int32_t[RadiusTableSize]);
    for (int i = 0; i < RadiusTableSize; ++i)
        radiusTable[i] = DepthTruncToInt(tool.ProfileMinAt(float(i) * (1.0f / 1024.0f))
                                         * (k * DepthFullHeight));
    if (!sqRadiusHeights) {
        sqRadiusHeights.reset(new float[SqRadiusTableSize]);
        sqRadiusUnits.reset(new int32_t[SqRadiusTableSize]);
    }
    for (int i = 0; i < SqRadiusTableSize; ++i) {
        sqRadiusHeights[i]
            = tool.ProfileMinAt(std::sqrt(float(i) * (1.0f / 4096.0f))) * tool.size.z;
        sqRadiusUnits[i] = DepthTruncToInt(sqRadiusHeights[i] * float(dpuZ));
    }
    scaledToolFor = &tool;
}

// --- Removal -------------------------------------------------------------------

bool DepthBuffer::IntersectBoxes(const Point3 &a1, const Point3 &a2, const Point3 &b1,
                                 const Point3 &b2, Cuboid3 &out)
{
    const float a1v[3] = { a1.x, a1.y, a1.z }, a2v[3] = { a2.x, a2.y, a2.z };
    const float b1v[3] = { b1.x, b1.y, b1.z }, b2v[3] = { b2.x, b2.y, b2.z };
    float lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float loA = std::min(a1v[axis], a2v[axis]), hiA = std::max(a1v[axis], a2v[axis]);
        const float loB = std::min(b1v[axis], b2v[axis]), hiB = std::max(b1v[axis], b2v[axis]);
        if (loA > hiB || loB > hiA)
            return false;
        lo[axis] = std::max(loA, loB);
        hi[axis] = std::min(hiA, hiB);
    }
    out.SetCoords(Point3(lo[0], lo[1], lo[2]), Point3(hi[0], hi[1], hi[2]));
    return true;
}

void DepthBuffer::PlaceTip(const Point3 &tip)
{
    position = Point3(tip.x - anchor.x, tip.y - anchor.y, tip.z - anchor.z);
}

int32_t DepthBuffer::ZOffsetOf(const DepthBuffer &tool) const
{
    return DepthTruncToInt((tool.position.z - position.z) * float(dpuZ));
}

void DepthBuffer::removeLine(DepthBuffer &tool, const Point3 &from, const Point3 &to, int colour,
                             const cncToolDef *def)
{
    const auto started = std::chrono::steady_clock::now();
    if (from.z > topZ && to.z > topZ)
        return;
    ensureBitScaled(tool);
    if (from.z != to.z) {
        slowRemoveLine(tool, from, to, colour, def);
    } else {
        tool.PlaceTip(from);
        SimpleSubtract(tool, colour, def);
        midRemoveLine(tool, from, to, colour);
        tool.PlaceTip(to);
        SimpleSubtract(tool, colour, def);
    }
    removeNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now() - started)
                       .count();
}

void DepthBuffer::slowRemoveLine(DepthBuffer &tool, const Point3 &from, const Point3 &to,
                                 int colour, const cncToolDef *def)
{
    ensureBitScaled(tool);
    const float g = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y)) * tool.dpu;
    tool.PlaceTip(from);
    if (!(g >= 1.0f)) {
        SimpleSubtract(tool, colour, def);
        return;
    }
    const Point3 step((to.x - from.x) / g, (to.y - from.y) / g, (to.z - from.z) / g);
    for (int k = 1;; ++k) {
        SimpleSubtract(tool, colour, def);
        tool.moveRelative(step);
        if (!(g > float(k)))
            break;
    }
}

void DepthBuffer::SimpleSubtract(const DepthBuffer &tool, int colour, const cncToolDef *def)
{
    if (!isAllocated() || !tool.isAllocated() || scaledToolFor != &tool)
        return;
    const float r = def ? def->GetRadiusAtHeight(topZ - tool.position.z) : tool.anchor.x;
    if (!(r > 0.0f))
        return;
    Point2 lo(tool.position.x, tool.position.y);
    Point2 hi(tool.position.x + tool.size.x, tool.position.y + tool.size.y);
    const float shrink = tool.anchor.x - std::min(r, tool.anchor.x);
    if (shrink > 0.0f) {
        lo = Point2(lo.x + shrink, lo.y + shrink);
        hi = Point2(hi.x - shrink, hi.y - shrink);
    }
    Cuboid3 box;
    if (!IntersectBoxes(position, position + size, Point3(lo.x, lo.y, tool.position.z),
                        Point3(hi.x, hi.y, tool.position.z + tool.size.z), box))
        return;
    const Point3 boxMin = box.GetMin();
    const Point3 boxMax = box.GetMax();
    int c0x, c0y, c1x, c1y, t0x, t0y, t1x, t1y;
    cellOf(Point2(boxMin.x, boxMin.y), c0x, c0y);
    cellOf(Point2(boxMax.x, boxMax.y), c1x, c1y);
    tool.cellOf(Point2(boxMin.x, boxMin.y), t0x, t0y);
    tool.cellOf(Point2(boxMax.x, boxMax.y), t1x, t1y);
    // The pairing never reads past either grid, whatever rounding did.
    if (c0x < 0 || c0y < 0 || t0x < 0 || t0y < 0)
        return;
    const int columns
        = std::min({ c1x - c0x, t1x - t0x, cellsX - 1 - c0x, tool.cellsX - 1 - t0x }) + 1;
    const int rows
        = std::min({ c1y - c0y, t1y - t0y, cellsY - 1 - c0y, tool.cellsY - 1 - t0y }) + 1;
    if (rows <= 0 || columns <= 0)
        return;
    SubtractRowArgs args;
    args.count = columns;
    args.colour = quint8(colour & 0xFF);
    args.zOff = ZOffsetOf(tool);
    const SubtractRowFn kernel = ChosenSubtractRow();
    for (int row = 0; row < rows; ++row) {
        const qsizetype stock = IndexOf(c0x, c0y + row);
        const qsizetype shape = tool.IndexOf(t0x, t0y + row);
        args.depths = depths.get() + stock;
        args.flags = cellFlags.get() + stock;
        args.tool = scaledTool.get() + shape;
        args.toolFlags = tool.cellFlags.get() + shape;
        kernel(args);
    }
}

void DepthBuffer::SubtractRowScalar(const SubtractRowArgs &a)
{
    for (int k = 0; k < a.count; ++k) {
        if ((a.toolFlags[k] & StateBit) || (a.flags[k] & StateBit))
            continue;
        const int32_t c = a.zOff + a.tool[k];
        if (c > 65535)
            continue;
        const int32_t v = std::max(c, 0);
        if (v < a.depths[k]) {
            a.depths[k] = quint16(v);
            a.flags[k] = quint8(a.colour | (c <= 0 ? StateBit : 0));
        }
    }
}

namespace {

DepthBuffer::SubtractRowArgs DepthRowTail(const DepthBuffer::SubtractRowArgs &a, int done)
{
    DepthBuffer::SubtractRowArgs rest = a;
    rest.depths += done;
    rest.flags += done;
    rest.tool += done;
    rest.toolFlags += done;
    rest.count = a.count - done;
    return rest;
}

} // namespace

#ifdef OSTRANE_DEPTH_X86

__attribute__((target("sse4.1"))) void DepthBuffer::SubtractRow128(const SubtractRowArgs &a)
{
    const __m128i zOff = _mm_set1_epi32(a.zOff);
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i signBit = _mm_set1_epi16(short(0x8000));
    const __m128i lowest = _mm_set1_epi16(short(-32768));
    const __m128i colour = _mm_set1_epi8(char(a.colour));
    const __m128i state = _mm_set1_epi8(char(StateBit));
    int k = 0;
    for (; k + 8 <= a.count; k += 8) {
        const __m128i stockFlags = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a.flags + k));
        const __m128i toolFlags
            = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a.toolFlags + k));
        // Bit 7 in either flag byte, widened: sign-extended bytes are negative.
        const __m128i skip
            = _mm_srai_epi16(_mm_cvtepi8_epi16(_mm_or_si128(stockFlags, toolFlags)), 15);
        if (_mm_movemask_epi8(skip) == 0xFFFF)
            continue;
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.tool + k));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.tool + k + 4));
        const __m128i candidate = _mm_packs_epi32(_mm_sub_epi32(_mm_add_epi32(lo, zOff), bias),
                                                  _mm_sub_epi32(_mm_add_epi32(hi, zOff), bias));
        const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.depths + k));
        const __m128i storedSigned = _mm_xor_si128(stored, signBit);
        const __m128i take = _mm_andnot_si128(skip, _mm_cmpgt_epi16(storedSigned, candidate));
        const __m128i values = _mm_blendv_epi8(stored, _mm_xor_si128(candidate, signBit), take);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(a.depths + k), values);
        const __m128i through = _mm_cmpeq_epi16(candidate, lowest);
        const __m128i take8 = _mm_packs_epi16(take, take);
        const __m128i through8 = _mm_packs_epi16(through, through);
        const __m128i newFlags = _mm_or_si128(colour, _mm_and_si128(through8, state));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(a.flags + k),
                         _mm_blendv_epi8(stockFlags, newFlags, take8));
    }
    if (k < a.count)
        SubtractRowScalar(DepthRowTail(a, k));
}

__attribute__((target("avx2"))) void DepthBuffer::SubtractRow256(const SubtractRowArgs &a)
{
    const __m256i zOff = _mm256_set1_epi32(a.zOff);
    const __m256i signBit = _mm256_set1_epi16(short(0x8000));
    const __m256i zero = _mm256_setzero_si256();
    const __m128i colour = _mm_set1_epi8(char(a.colour));
    const __m128i state = _mm_set1_epi8(char(StateBit));
    int k = 0;
    for (; k + 16 <= a.count; k += 16) {
        const __m128i stockFlags = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.flags + k));
        const __m128i toolFlags
            = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a.toolFlags + k));
        const __m128i either = _mm_or_si128(stockFlags, toolFlags);
        if (_mm_movemask_epi8(either) == 0xFFFF)
            continue;
        const __m256i skip = _mm256_srai_epi16(_mm256_cvtepi8_epi16(either), 15);
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a.tool + k));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a.tool + k + 8));
        // Unsigned saturation to 0..65535; the pack interleaves lanes, the permute restores order.
        const __m256i candidate = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(_mm256_add_epi32(lo, zOff), _mm256_add_epi32(hi, zOff)), 0xD8);
        const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a.depths + k));
        const __m256i below = _mm256_cmpgt_epi16(_mm256_xor_si256(stored, signBit),
                                                 _mm256_xor_si256(candidate, signBit));
        const __m256i take = _mm256_andnot_si256(skip, below);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a.depths + k),
                            _mm256_blendv_epi8(stored, candidate, take));
        const __m256i through = _mm256_cmpeq_epi16(candidate, zero);
        const __m128i take8
            = _mm_packs_epi16(_mm256_castsi256_si128(take), _mm256_extracti128_si256(take, 1));
        const __m128i through8 = _mm_packs_epi16(_mm256_castsi256_si128(through),
                                                 _mm256_extracti128_si256(through, 1));
        const __m128i newFlags = _mm_or_si128(colour, _mm_and_si128(through8, state));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(a.flags + k),
                         _mm_blendv_epi8(stockFlags, newFlags, take8));
    }
    if (k < a.count)
        SubtractRowScalar(DepthRowTail(a, k));
}

#else

void DepthBuffer::SubtractRow128(const SubtractRowArgs &a) { SubtractRowScalar(a); }
void DepthBuffer::SubtractRow256(const SubtractRowArgs &a) { SubtractRowScalar(a); }

#endif

QList<DepthBuffer::SubtractRowFn> DepthBuffer::AvailableSubtractRows()
{
    QList<SubtractRowFn> kernels { &DepthBuffer::SubtractRowScalar };
#ifdef OSTRANE_DEPTH_X86
    if (__builtin_cpu_supports("sse4.1"))
        kernels.append(&DepthBuffer::SubtractRow128);
    if (__builtin_cpu_supports("avx2"))
        kernels.append(&DepthBuffer::SubtractRow256);
#endif
    return kernels;
}

namespace {
std::atomic<DepthBuffer::SubtractRowFn> s_forcedSubtractRow { nullptr };
} // namespace

void DepthBuffer::ForceSubtractRow(SubtractRowFn kernel) { s_forcedSubtractRow = kernel; }

DepthBuffer::SubtractRowFn DepthBuffer::ChosenSubtractRow()
{
    const SubtractRowFn forced = s_forcedSubtractRow.load(std::memory_order_relaxed);
    return forced ? forced : PickSubtractRow();
}

DepthBuffer::SubtractRowFn DepthBuffer::PickSubtractRow()
{
    // A function-local static: initialised once, safely from any thread.
    static const SubtractRowFn chosen = [] {
        const QList<SubtractRowFn> kernels = AvailableSubtractRows();
        return kernels.last();
    }();
    return chosen;
}

void DepthBuffer::midRemoveLine(DepthBuffer &tool, const Point3 &from, const Point3 &to, int colour)
{
    if (!isAllocated() || scaledToolFor != &tool || !radiusTable)
        return;
    const float radius = tool.size.x / 2;
    if (!(radius > 0.0f))
        return; // a tool without diameter sweeps nothing
    int i0, j0, i1, j1;
    cellOf(Point2(from.x, from.y), i0, j0);
    cellOf(Point2(to.x, to.y), i1, j1);
    if (i0 == i1 && j0 == j1)
        return;
    const int32_t zOff = ZOffsetOf(tool);
    const int32_t rim = radiusTable[1024];
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0f))
        return;
    const Point2 u(dx / len, dy / len);
    const Point2 n(u.y, -u.x);
    const Point2 o(tool.anchor.x * n.x, tool.anchor.x * n.y);
    const Point2 corners[4]
        = { Point2(from.x + o.x, from.y + o.y), Point2(to.x + o.x, to.y + o.y),
            Point2(to.x - o.x, to.y - o.y), Point2(from.x - o.x, from.y - o.y) };
    const quint8 colourByte = quint8(colour & 0xFF);

    const auto axisDistance = [&](float px, float py) {
        const float ax = px - from.x, ay = py - from.y;
        const float along = u.x * ax + u.y * ay;
        return std::sqrt(std::fabs(ax * ax + ay * ay - along * along)) / radius;
    };
    const auto lower = [&](int i, int j, float d, bool neighbourInside) {
        int32_t h;
        if (d <= 1.0f)
            h = radiusTable[std::min(DepthTruncToInt(d * 1024.0f), 1024)];
        else if (neighbourInside)
            h = rim;
        else
            return;
        int32_t v = h + zOff;
        if (v > 65535)
            return;
        v = std::max(v, 0);
        const qsizetype index = IndexOf(i, j);
        if (v < depths[index]) {
            depths[index] = quint16(v);
            cellFlags[index] = colourByte;
        }
    };

    // Scan across the band's lines of the minor axis; 'major' is x when the
    // move runs mostly along x.
    const bool alongX = std::abs(j1 - j0) < std::abs(i1 - i0);
    struct Edge {
        float start, lo, hi, slope;
    };
    Edge edges[4];
    int edgeCount = 0;
    float minMajor = FLT_MAX, maxMajor = -FLT_MAX;
    for (int e = 0; e < 4; ++e) {
        const Point2 &a = corners[e];
        const Point2 &b = corners[(e + 1) % 4];
        const float am = alongX ? a.x : a.y, bm = alongX ? b.x : b.y;
        const float an = alongX ? a.y : a.x, bn = alongX ? b.y : b.x;
        minMajor = std::min({ minMajor, am, bm });
        maxMajor = std::max({ maxMajor, am, bm });
        if (am == bm)
            continue;
        if (am < bm)
            edges[edgeCount++] = { an, am, bm, (bn - an) / (bm - am) };
        else
            edges[edgeCount++] = { bn, bm, am, (an - bn) / (am - bm) };
    }
    const float majorOrigin = alongX ? position.x : position.y;
    const float minorOrigin = alongX ? position.y : position.x;
    const int majorCount = alongX ? cellsX : cellsY;
    const int minorCount = alongX ? cellsY : cellsX;
    const int first = std::max(0, DepthTruncToInt(std::ceil((minMajor - majorOrigin) * dpu)));
    const int last
        = std::min(majorCount - 1, DepthTruncToInt(std::floor((maxMajor - majorOrigin) * dpu)));
    const float step = 1.0f / dpu;
    for (int line = first; line <= last; ++line) {
        const float m = majorOrigin + float(line) / dpu;
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (int e = 0; e < edgeCount; ++e) {
            if (m < edges[e].lo || m > edges[e].hi)
                continue;
            const float value = (m - edges[e].lo) * edges[e].slope + edges[e].start;
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
        if (lo > hi)
            continue;
        const int firstMinor = std::max(0, DepthTruncToInt(std::ceil((lo - minorOrigin) * dpu)));
        const int lastMinor
            = std::min(minorCount - 1, DepthTruncToInt(std::floor((hi - minorOrigin) * dpu)));
        for (int k = firstMinor; k <= lastMinor; ++k) {
            const float minor = minorOrigin + float(k) / dpu;
            const float px = alongX ? m : minor, py = alongX ? minor : m;
            const float d = axisDistance(px, py);
            bool neighbourInside = false;
            if (d > 1.0f) {
                // The neighbours across the line of scan, as the band's edge rows.
                const float before
                    = alongX ? axisDistance(px, py - step) : axisDistance(px - step, py);
                const float after
                    = alongX ? axisDistance(px, py + step) : axisDistance(px + step, py);
                neighbourInside = before <= 1.0f || after <= 1.0f;
            }
            if (alongX)
                lower(line, k, d, neighbourInside);
            else
                lower(k, line, d, neighbourInside);
        }
    }
}

void DepthBuffer::SlowSubtract(const DepthBuffer &tool, int colour)
{
    if (!isAllocated())
        return;
    Cuboid3 box;
    if (!IntersectBoxes(position, position + size, tool.position, tool.position + tool.size, box))
        return;
    int c0x, c0y, c1x, c1y;
    cellOf(Point2(box.GetMin().x, box.GetMin().y), c0x, c0y);
    cellOf(Point2(box.GetMax().x, box.GetMax().y), c1x, c1y);
    c0x = std::max(c0x, 0);
    c0y = std::max(c0y, 0);
    c1x = std::min(c1x, cellsX - 1);
    c1y = std::min(c1y, cellsY - 1);
    if (c1y < c0y)
        return;
    const Point2 centre(tool.position.x + tool.size.x / 2, tool.position.y + tool.size.y / 2);
    const float radius = tool.size.x / 2;
    const float ratio = float(dpuZ) / float(tool.dpuZ);
    const float base = (tool.position.z - position.z) * float(dpuZ);
    for (int j = c0y; j <= c1y; ++j) {
        for (int i = c0x; i <= c1x; ++i) {
            const qsizetype index = IndexOf(i, j);
            if (cellFlags[index] & StateBit)
                continue;
            const float d = std::hypot(position.x + float(i) / dpu - centre.x,
                                       position.y + float(j) / dpu - centre.y)
                / radius;
            if (!(d <= 1.0f))
                continue;
            const float s = tool.ProfileMinAt(d);
            if (s < 0.0f || s > 1.0f)
                continue;
            const float u = s * DepthFullHeight * ratio + base;
            if (u > DepthFullHeight)
                continue;
            const int32_t v = DepthTruncToInt(std::max(u, 0.0f));
            if (v < depths[index]) {
                depths[index] = quint16(v);
                cellFlags[index] = quint8((colour & 0xFF) | (v == 0 ? StateBit : 0));
            }
        }
    }
}

// --- Probing -------------------------------------------------------------------

float DepthBuffer::probeDepthAnalytic(const DepthBuffer &tool, const Point2 &p)
{
    ensureBitScaled(tool);
    const float c0 = sqRadiusHeights[0];
    const float radius = tool.size.x / 2;
    const Point2 lo(std::max(position.x, p.x - radius), std::max(position.y, p.y - radius));
    const Point2 hi(std::min(p.x + radius, position.x + size.x),
                    std::min(p.y + radius, position.y + size.y));
    if (hi.x < lo.x || hi.y < lo.y || !isAllocated())
        return position.z - c0;
    const float step = size.z / DepthFullHeight;
    const int rowStart = std::max(0, DepthTruncToInt(std::ceil((lo.y - position.y) * dpu)));
    const int rowEnd = std::min(cellsY - 1, DepthTruncToInt(std::floor((hi.y - position.y) * dpu)));
    const int colMin = DepthTruncToInt(std::ceil((lo.x - position.x) * dpu));
    const int colEnd = std::min(cellsX - 1, DepthTruncToInt(std::floor((hi.x - position.x) * dpu)));
    const float radiusSqr = radius * radius;
    const float toIndex = 4096.0f / radiusSqr;

    float best = 0.0f;
    int32_t level = 0;
    bool found = false;
    const auto accept = [&](float height) {
        best = height;
        level = DepthTruncToInt(
            std::min(DepthFullHeight, std::max(0.0f, (best - position.z) / step)));
        found = true;
    };
    const int ci = DepthRoundToCell((p.x - position.x) * dpu);
    const int cj = DepthRoundToCell((p.y - position.y) * dpu);
    if (Holds(ci, cj))
        accept(float(depths[IndexOf(ci, cj)]) * step + position.z - c0);

    for (int j = rowStart; j <= rowEnd; ++j) {
        const float dy = position.y + float(j) / dpu - p.y;
        const float chord = std::sqrt(std::max(radiusSqr - dy * dy, 0.0f));
        const int colStart = std::max(
            { 0, colMin,
              DepthTruncToInt(std::ceil((std::max(position.x, p.x - chord) - position.x) * dpu)) });
        const int colStop
            = std::min(colEnd,
                       DepthTruncToInt(std::floor(
                           (std::min(p.x + chord, position.x + size.x) - position.x) * dpu)));
        const quint16 *row = depths.get() + IndexOf(0, j);
        for (int i = colStart; i <= colStop; ++i) {
            const int32_t v = row[i];
            if (found && v <= level)
                continue;
            const float dx = position.x + float(i) / dpu - p.x;
            const float d2 = dx * dx + dy * dy;
            if (d2 > radiusSqr)
                continue;
            const int k = std::min(DepthTruncToInt(d2 * toIndex), 4096);
            if (found && level + sqRadiusUnits[k] >= v)
                continue;
            accept(float(v) * step + position.z - sqRadiusHeights[k]);
        }
    }
    return found ? best : position.z - c0;
}

float DepthBuffer::probeTipOffset(const DepthBuffer &tool, bool &centreIsLowest)
{
    ensureBitScaled(tool);
    const float x = sqRadiusHeights[0];
    centreIsLowest = true;
    for (int i = 1; i < SqRadiusTableSize; ++i) {
        if (sqRadiusHeights[i] < x) {
            centreIsLowest = false;
            break;
        }
    }
    return x;
}

float DepthBuffer::probeDepth(const DepthBuffer &tool, const Point2 &p) const
{
    const Point2 half(tool.size.x / 2, tool.size.y / 2);
    const Point2 lo(std::max(position.x, p.x - half.x), std::max(position.y, p.y - half.y));
    const Point2 hi(std::min(p.x + half.x, position.x + size.x),
                    std::min(p.y + half.y, position.y + size.y));
    if (hi.x < lo.x || hi.y < lo.y)
        return 0.0f;
    if (!isAllocated() || !tool.isAllocated())
        return position.z;
    int colStart, rowStart, colEnd, rowEnd;
    cellOf(lo, colStart, rowStart);
    cellOf(hi, colEnd, rowEnd);
    colStart = std::max(colStart, 0);
    rowStart = std::max(rowStart, 0);
    colEnd = std::min(colEnd, cellsX - 1);
    rowEnd = std::min(rowEnd, cellsY - 1);
    if (rowStart > rowEnd)
        return position.z;
    const float step = size.z / DepthFullHeight;
    const float toolStep = tool.size.z / DepthFullHeight;
    float best = position.z;
    bool found = false;
    for (int j = rowStart; j <= rowEnd; ++j) {
        const int tj = DepthRoundToCell((position.y + float(j) / dpu - (p.y - half.y)) * tool.dpu);
        if (tj < 0 || tj >= tool.cellsY)
            continue;
        for (int i = colStart; i <= colEnd; ++i) {
            const int ti
                = DepthRoundToCell((position.x + float(i) / dpu - (p.x - half.x)) * tool.dpu);
            if (ti < 0 || ti >= tool.cellsX)
                continue;
            const qsizetype toolIndex = tool.IndexOf(ti, tj);
            if (tool.cellFlags[toolIndex] & StateBit)
                continue;
            const float c = float(depths[IndexOf(i, j)]) * step + position.z
                - float(tool.depths[toolIndex]) * toolStep;
            best = found ? std::max(best, c) : c;
            found = true;
        }
    }
    return best;
}
