#include "Cut_Flute.h"

#include "core/GeometryTolerances.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Core_OperationFields;

namespace {

constexpr double kFlutePi = 3.14159265358979323846;
// Bounds that keep a preview of a crafted profile or scale from exhausting memory.
constexpr double kMaxPreviewColumns = 1.0e6;
constexpr double kMaxPreviewSteps = 1.0e5;

// Columns are raised in blocks of blocks; a block (or a sub-block) whose
// lowest column already reaches a span's highest point is skipped whole. A
// span's points never rise above its higher end by more than rounding, which
// the margin covers.
constexpr qsizetype kPreviewBlock = 32;
constexpr qsizetype kPreviewSubBlock = 4;
// Pieces of the profile one task of the pool raises into its own envelope.
constexpr size_t kPreviewPiecesPerTask = 512;

class PreviewEnvelope {
public:
    explicit PreviewEnvelope(qsizetype count)
        : m_ys(size_t(count), -1.0)
        , m_blockLow(size_t((count + kPreviewBlock - 1) / kPreviewBlock), -1.0)
        , m_subLow(size_t((count + kPreviewSubBlock - 1) / kPreviewSubBlock), -1.0)
        , m_count(count)
    {
    }

    void raise(const DPoint2 &left, const DPoint2 &right)
    {
        const double high = left.y > right.y ? left.y : right.y;
        if (std::isnan(left.y) || std::isnan(right.y))
            return; // every point of such a span is NaN and raises nothing
        const double bound = high + std::fabs(high) * 1e-9;
        const double first = std::max(std::round(left.x), 0.0);
        const double last = std::min(std::round(right.x), double(m_count) - 1.0);
        if (!(first <= last))
            return;
        const double span = right.x - left.x;
        const qsizetype firstColumn = qsizetype(first);
        const qsizetype lastColumn = qsizetype(last);
        for (qsizetype block = firstColumn / kPreviewBlock; block <= lastColumn / kPreviewBlock;
             ++block) {
            if (bound <= m_blockLow[size_t(block)])
                continue;
            const qsizetype begin = std::max(firstColumn, block * kPreviewBlock);
            const qsizetype end = std::min(lastColumn, block * kPreviewBlock + kPreviewBlock - 1);
            bool raised = false;
            for (qsizetype sub = begin / kPreviewSubBlock; sub <= end / kPreviewSubBlock; ++sub) {
                if (bound <= m_subLow[size_t(sub)])
                    continue;
                const qsizetype from = std::max(begin, sub * kPreviewSubBlock);
                const qsizetype to = std::min(end, sub * kPreviewSubBlock + kPreviewSubBlock - 1);
                bool subRaised = false;
                for (double i = double(from); i <= double(to); i += 1.0) {
                    double f = span != 0.0 ? (i - left.x) / span : 0.0;
                    f = std::clamp(f, 0.0, 1.0);
                    const double y = left.y + (right.y - left.y) * f;
                    double &column = m_ys[size_t(i)];
                    if (y > column) {
                        column = y;
                        subRaised = true;
                    }
                }
                if (subRaised) {
                    m_subLow[size_t(sub)] = lowest(m_ys, sub * kPreviewSubBlock, kPreviewSubBlock);
                    raised = true;
                }
            }
            if (raised) {
                const qsizetype subs = kPreviewBlock / kPreviewSubBlock;
                m_blockLow[size_t(block)] = lowest(m_subLow, block * subs, subs);
            }
        }
    }

    const std::vector<double> &heights() const { return m_ys; }

private:
    // The lowest of up to n values from `from`.
    static double lowest(const std::vector<double> &values, qsizetype from, qsizetype n)
    {
        const qsizetype to = std::min(from + n, qsizetype(values.size()));
        double low = values[size_t(from)];
        for (qsizetype k = from + 1; k < to; ++k)
            low = std::min(low, values[size_t(k)]);
        return low;
    }

    std::vector<double> m_ys;
    std::vector<double> m_blockLow;
    std::vector<double> m_subLow;
    qsizetype m_count;
};

int previewSteps(const DPoint2 &a, const DPoint2 &b, double v)
{
    double stepCount = std::trunc(std::max(a.y, b.y) * v);
    if (!(stepCount >= 10.0))
        stepCount = 10.0;
    return int(std::min(stepCount, kMaxPreviewSteps));
}

// The highest (last) step first: the later steps of a piece reach higher,
// so the lower ones mostly find their blocks already above them. Ends gives
// the step's left and right points, as a tool shape's sides −1 and +1 do.
template<typename Ends>
void raiseSegment(const DPoint2 &a, const DPoint2 &b, PreviewEnvelope &envelope, const Ends &ends,
                  double v)
{
    const int steps = previewSteps(a, b, v);
    for (int k = steps; k >= 1; --k) {
        const double t = double(k) / steps;
        const auto [left, right] = ends(a, b, t);
        envelope.raise(left, right);
    }
}

// The two preview shapes' ends, the same arithmetic as WidthPreviewShape and
// DepthPreviewShape written out, so the inner loop calls no std::function and
// the width shape takes its sine and cosine once for both ends.
struct WidthEnds {
    std::pair<DPoint2, DPoint2> operator()(const DPoint2 &a, const DPoint2 &b, double t) const
    {
        const double c = std::cos(kFlutePi * t / 2.0);
        const double s = std::sin(kFlutePi * t / 2.0);
        return { DPoint2(a.x + -1 * a.y * c, a.y * s), DPoint2(b.x + +1 * b.y * c, b.y * s) };
    }
};

struct DepthEnds {
    const cncToolDef &tool;
    double s;
    std::pair<DPoint2, DPoint2> operator()(const DPoint2 &a, const DPoint2 &b, double t) const
    {
        const double left = tool.GetRadiusAtHeight(float((a.y - t * a.y) / s));
        const double right = tool.GetRadiusAtHeight(float((b.y - t * b.y) / s));
        return { DPoint2(a.x + -1 * s * left, t * a.y), DPoint2(b.x + +1 * s * right, t * b.y) };
    }
};

// Each column keeps the highest point any step puts on it, and a maximum does
// not depend on the order, so runs of pieces fill envelopes of their own on
// the pool and the highest of those is the answer, whatever the thread count.
template<typename Ends>
void generatePreview(const cncToolDef &tool, const QList<DPoint2> &profile, QList<DPoint2> &out,
                     const Cut_Flute::PointMap &map, const Ends &ends, double s, double v)
{
    if (profile.isEmpty())
        return;
    const float r = tool.GetToolRadiusMm();
    out.clear();
    const double wanted = std::trunc((2.0 * r + (profile.last().x - profile.first().x)) * s);
    const int n = std::isfinite(wanted) ? int(std::clamp(wanted, 0.0, kMaxPreviewColumns)) : 0;
    std::vector<std::pair<DPoint2, DPoint2>> pieces;
    for (qsizetype i = 0; i + 1 < profile.size(); ++i) {
        const DPoint2 &p = profile.at(i);
        const DPoint2 &q = profile.at(i + 1);
        if (p.y == q.y) {
            pieces.emplace_back(map(p), map(q));
            continue;
        }
        double k
            = std::trunc(std::sqrt(std::pow((q.x - p.x) * s, 2) + std::pow((q.y - p.y) * v, 2)));
        if (!(k >= 2.0))
            k = 1.0;
        const int count = int(std::min(k, kMaxPreviewSteps));
        for (int j = 0; j < count; ++j) {
            pieces.emplace_back(map(p + (q - p) * (double(j) / count)),
                                map(p + (q - p) * (double(j + 1) / count)));
        }
    }
    const size_t tasks = (pieces.size() + kPreviewPiecesPerTask - 1) / kPreviewPiecesPerTask;
    std::vector<PreviewEnvelope> envelopes(std::max<size_t>(tasks, 1), PreviewEnvelope(n));
    const auto run = [&pieces, &envelopes, &ends, v](size_t task) {
        const size_t last = std::min(pieces.size(), (task + 1) * kPreviewPiecesPerTask);
        for (size_t i = task * kPreviewPiecesPerTask; i < last; ++i)
            raiseSegment(pieces[i].first, pieces[i].second, envelopes[task], ends, v);
    };
    QList<QFuture<void>> futures;
    for (size_t task = 1; task < tasks; ++task)
        futures.append(QtConcurrent::run(QThreadPool::globalInstance(), run, task));
    if (tasks > 0)
        run(0);
    for (QFuture<void> &future : futures)
        future.waitForFinished();
    std::vector<double> ys = envelopes.front().heights();
    for (size_t task = 1; task < envelopes.size(); ++task) {
        const std::vector<double> &other = envelopes[task].heights();
        for (size_t i = 0; i < ys.size(); ++i)
            ys[i] = std::max(ys[i], other[i]);
    }
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (ys[size_t(i)] >= 0.0)
            out.append(DPoint2(double(i) / s - r, ys[size_t(i)] / s));
    }
}

} // namespace

Cut_Flute::Cut_Flute() = default;

void Cut_Flute::Reset()
{
    resetCnc();
    entry = FLUTE();
    exit = FLUTE();
}

CutSetting *Cut_Flute::Copy() const { return CopyKind(*this); }

bool Cut_Flute::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Flute::CopyFrom(const Cut_Flute &other)
{
    Cut_Cnc::CopyFrom(other);
    entry = other.entry;
    exit = other.exit;
}

const OperationSchema &Cut_Flute::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_Flute d;
        const auto add = [&s](const QString &key, auto FLUTE::*field, FLUTE Cut_Flute::*ramp,
                              auto defaultValue) {
            using T = decltype(defaultValue);
            s.insert(key,
                     QSharedPointer<DataProperty>(new DefaultedDataProperty<Cut_Flute, T>(
                         key, [=](const Cut_Flute &op) { return (op.*ramp).*field; },
                         [=](Cut_Flute &op, const T &v) { (op.*ramp).*field = v; }, defaultValue)));
        };
        add(QStringLiteral("entryShape"), &FLUTE::shape, &Cut_Flute::entry, d.entry.shape);
        add(QStringLiteral("entryLengthType"), &FLUTE::lengthType, &Cut_Flute::entry,
            d.entry.lengthType);
        add(QStringLiteral("entryPercent"), &FLUTE::percent, &Cut_Flute::entry, d.entry.percent);
        add(QStringLiteral("entryLength"), &FLUTE::length, &Cut_Flute::entry, d.entry.length);
        add(QStringLiteral("exitShape"), &FLUTE::shape, &Cut_Flute::exit, d.exit.shape);
        add(QStringLiteral("exitLengthType"), &FLUTE::lengthType, &Cut_Flute::exit,
            d.exit.lengthType);
        add(QStringLiteral("exitPercent"), &FLUTE::percent, &Cut_Flute::exit, d.exit.percent);
        add(QStringLiteral("exitLength"), &FLUTE::length, &Cut_Flute::exit, d.exit.length);
        return s;
    }();
    return schema;
}

float Cut_Flute::RampDepthAt(const FLUTE &ramp, double t)
{
    switch (ramp.shape) {
    case 0:
        return t < RampStepStartT ? 0.0f : 1.0f;
    case 1:
        return float(t);
    case 2:
        return float(std::sin(kFlutePi * t / 2.0));
    case 3:
        return float(1.0 - std::cos(kFlutePi * t / 2.0));
    case 4:
        if (t < 0.5)
            return float(0.5 * std::sin(kFlutePi * t));
        return float(0.5 + 0.5 * (1.0 - std::cos(kFlutePi * (t - 0.5))));
    case 5:
        return float(0.5 - 0.5 * std::cos(kFlutePi * t));
    default:
        return 0.0f;
    }
}

float Cut_Flute::RampSlopeAt(const FLUTE &ramp, double t)
{
    const float ahead = RampDepthAt(ramp, t + 0.001);
    const float behind = RampDepthAt(ramp, t - 0.001);
    const float difference = ahead - behind;
    return float(double(difference) / ((t + 0.001) - (t - 0.001)));
}

void Cut_Flute::RampLengths(double pathLength, const FLUTE &entryRamp, const FLUTE &exitRamp,
                            double &entryLength, double &exitLength)
{
    const auto one = [pathLength](const FLUTE &ramp, const FLUTE &other) {
        if (ramp.shape == 0)
            return 0.0;
        if (ramp.lengthType != 0)
            return std::max(0.0, double(ramp.length));
        // A fixed other ramp longer than the path leaves nothing to share.
        const double base
            = other.lengthType == 1 ? std::max(0.0, pathLength - double(other.length)) : pathLength;
        return std::max(0.0, double(ramp.percent) * base / 100.0);
    };
    entryLength = one(entryRamp, exitRamp);
    exitLength = one(exitRamp, entryRamp);
}

void Cut_Flute::GenerateFluteDepthProfile(double pathLength, float depth, const FLUTE &entryRamp,
                                          const FLUTE &exitRamp, QList<DPoint2> &out)
{
    double entryLength = 0.0;
    double exitLength = 0.0;
    RampLengths(pathLength, entryRamp, exitRamp, entryLength, exitLength);
    out.clear();
    if (!(pathLength > 0.0)) {
        out.append(DPoint2(0.0, 0.0));
        out.append(DPoint2(pathLength, 0.0));
        return;
    }
    const double sum = entryLength + exitLength + 0.001;
    if (sum > pathLength) {
        const double scale = pathLength / sum;
        if (entryRamp.shape != 0)
            entryLength *= scale;
        if (exitRamp.shape != 0)
            exitLength *= scale;
    }
    const auto segments = [](double length) {
        const double n = std::ceil(2.0 * std::min(length, kMaxPreviewSteps));
        return n >= 2.0 ? int(n) : 1;
    };
    if (entryRamp.shape >= 2 && entryRamp.shape <= 5) {
        const int n = segments(entryLength);
        for (int i = 0; i <= n; ++i) {
            const double h = std::min(1.0, double(i) / n);
            out.append(DPoint2(entryLength * h, double(depth * RampDepthAt(entryRamp, h))));
        }
    } else if (entryRamp.shape == 0 || entryRamp.shape == 1) {
        out.append(DPoint2(0.0, 0.0));
        out.append(DPoint2(entryLength, double(depth)));
    }
    if (exitRamp.shape >= 2 && exitRamp.shape <= 5) {
        const int n = segments(exitLength);
        for (int k = n; k >= 0; --k) {
            const double h = std::min(1.0, double(k) / n);
            out.append(
                DPoint2(pathLength - h * exitLength, double(depth * RampDepthAt(exitRamp, h))));
        }
    } else if (exitRamp.shape == 0 || exitRamp.shape == 1) {
        out.append(DPoint2(pathLength - exitLength, double(depth)));
        out.append(DPoint2(pathLength, 0.0));
    }
}

void Cut_Flute::GenerateFluteDepthProfile(double pathLength, float depth, QList<DPoint2> &out) const
{
    GenerateFluteDepthProfile(pathLength, depth, entry, exit, out);
}

void Cut_Flute::InsertPreviewSegment(const DPoint2 &a, const DPoint2 &b, QList<DPoint2> &columns,
                                     const ToolShape &toolShape, double v)
{
    double stepCount = std::trunc(std::max(a.y, b.y) * v);
    if (!(stepCount >= 10.0))
        stepCount = 10.0;
    const int steps = int(std::min(stepCount, kMaxPreviewSteps));
    const qsizetype count = columns.size();
    for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / steps;
        const DPoint2 left = toolShape(a.x, a.y, t, -1);
        const DPoint2 right = toolShape(b.x, b.y, t, +1);
        const double first = std::max(std::round(left.x), 0.0);
        const double last = std::min(std::round(right.x), double(count) - 1.0);
        const double span = right.x - left.x;
        for (double i = first; i <= last; i += 1.0) {
            double f = span != 0.0 ? (i - left.x) / span : 0.0;
            f = std::clamp(f, 0.0, 1.0);
            const double y = left.y + (right.y - left.y) * f;
            DPoint2 &column = columns[qsizetype(i)];
            if (y > column.y)
                column.y = y;
        }
    }
}

// The same envelope as raising the columns segment by segment through
// InsertPreviewSegment, computed with the block skips of PreviewEnvelope.
void Cut_Flute::GenerateFlutePreview(const cncToolDef &tool, const QList<DPoint2> &profile,
                                     QList<DPoint2> &out, const PointMap &map,
                                     const ToolShape &toolShape, double s, double v)
{
    const auto ends = [&toolShape](const DPoint2 &a, const DPoint2 &b, double t) {
        return std::pair(toolShape(a.x, a.y, t, -1), toolShape(b.x, b.y, t, +1));
    };
    generatePreview(tool, profile, out, map, ends, s, v);
}

Cut_Flute::PointMap Cut_Flute::WidthPreviewMap(const cncToolDef &tool, double s)
{
    const double r = tool.GetToolRadiusMm();
    return [tool, r, s](const DPoint2 &p) {
        return DPoint2((r + p.x) * s, double(tool.GetRadiusAtHeight(float(p.y))) * s);
    };
}

Cut_Flute::ToolShape Cut_Flute::WidthPreviewShape()
{
    return [](double x, double y, double t, int side) {
        return DPoint2(x + side * y * std::cos(kFlutePi * t / 2.0),
                       y * std::sin(kFlutePi * t / 2.0));
    };
}

Cut_Flute::PointMap Cut_Flute::DepthPreviewMap(const cncToolDef &tool, double s)
{
    const double r = tool.GetToolRadiusMm();
    return [r, s](const DPoint2 &p) { return DPoint2((r + p.x) * s, p.y * s); };
}

Cut_Flute::ToolShape Cut_Flute::DepthPreviewShape(const cncToolDef &tool, double s)
{
    return [tool, s](double x, double y, double t, int side) {
        const double radius = tool.GetRadiusAtHeight(float((y - t * y) / s));
        return DPoint2(x + side * s * radius, t * y);
    };
}

void Cut_Flute::GenerateFluteWidthPreview(const cncToolDef &tool, const QList<DPoint2> &profile,
                                          QList<DPoint2> &out, double s, double v)
{
    generatePreview(tool, profile, out, WidthPreviewMap(tool, s), WidthEnds(), s, v);
}

void Cut_Flute::GenerateFluteDepthPreview(const cncToolDef &tool, const QList<DPoint2> &profile,
                                          QList<DPoint2> &out, double s, double v)
{
    generatePreview(tool, profile, out, DepthPreviewMap(tool, s), DepthEnds { tool, s }, s, v);
}
