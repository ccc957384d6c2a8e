#include "CurveFit.h"

#include "geometry/CurveFitContext.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr float CurveFitRadiansPerDegree = 0.017453292f;
// Split and merge: deepest recursion, and the largest turn a merged piece may make.
constexpr int CurveFitMaxSplitDepth = 24;
constexpr float CurveFitMaxMergedTurning = 3.1f;
// Closed loops look this many tolerances along each side of the seam.
constexpr float CurveFitSeamReachTolerances = 4.0f;
// Line detection: deviation and bow in tolerances, and the default shortest run.
constexpr float CurveFitLineDeviationShare = 0.5f;
constexpr float CurveFitLineBowShare = 0.1f;
constexpr float CurveFitDefaultLineTolerances = 30.0f;

Point2 curveFitFirstTangentOf(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
{
    if (a.LengthSquared() > CurveFitZeroLength)
        return a;
    if (b.LengthSquared() > CurveFitZeroLength)
        return b;
    (void)d;
    return c;
}

// The turn at sample i, or -1 where an arm is shorter than the reach.
float curveFitTurn(const CurveFitContext &context, int i)
{
    const float reach = context.cornerReach;
    int j = i;
    while (j > context.base && context.Arc(i) - context.Arc(j) < reach)
        --j;
    int k = i;
    while (k < context.last && context.Arc(k) - context.Arc(i) < reach)
        ++k;
    if (context.Arc(i) - context.Arc(j) < reach || context.Arc(k) - context.Arc(i) < reach)
        return -1.0f;
    const Point2 a = CurveFitUnit(context.P(i) - context.P(j));
    const Point2 b = CurveFitUnit(context.P(k) - context.P(i));
    return std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
}

// Handles of a third of the chord along both tangents; a straight piece
// when that loops.
FitSegment curveFitThirdsBezier(const CurveFitContext &context, int b, int n,
                                const Point2 &startTangent, const Point2 &endTangent)
{
    FitSegment piece;
    piece.firstIndex = b;
    piece.lastIndex = n;
    piece.start = context.P(b);
    piece.end = context.P(n);
    const float third = (piece.end - piece.start).Length() / 3.0f;
    piece.type = FitSegment::Bezier;
    piece.control1 = piece.start + startTangent * third;
    piece.control2 = piece.end - endTangent * third;
    if (CurveFitLoops(piece, context.tolerance)) {
        piece.type = FitSegment::Line;
        piece.control1 = piece.start;
        piece.control2 = piece.end;
    }
    return piece;
}

FitSegment curveFitLine(const CurveFitContext &context, int b, int n)
{
    FitSegment piece;
    piece.type = FitSegment::Line;
    piece.firstIndex = b;
    piece.lastIndex = n;
    piece.start = context.P(b);
    piece.end = context.P(n);
    piece.control1 = piece.start;
    piece.control2 = piece.end;
    return piece;
}

// The end tangent a piece ending at n must meet: the run's own at its end,
// else the estimate from the samples before n.
Point2 curveFitEndTangentAt(const CurveFitContext &context, int n, int lo)
{
    if (n == context.last && context.endTangent)
        return *context.endTangent;
    return -CurveFitTangentEstimate(context, n, -1, lo, n);
}

// Longest-piece search over [h, e].
void curveFitLongest(CurveFitContext &context, uint32_t types, int h, int e,
                     std::optional<Point2> &tangent, QList<FitSegment> &out)
{
    static const uint32_t order[]
        = { CurveFitOptions::Lines, CurveFitOptions::Arcs, CurveFitOptions::Beziers };
    while (h < e) {
        std::optional<FitSegment> best;
        int bestEnd = h;
        for (uint32_t type : order) {
            if (!(types & type))
                continue;
            FitSegment piece;
            std::optional<FitSegment> good;
            int goodEnd = -1;
            int bad = -1;
            int step = 1;
            if (context.onlyLonger && best) {
                if (bestEnd + 1 > e
                    || !CurveFitTryPiece(context, type, h, bestEnd + 1, tangent, piece))
                    continue;
                good = piece;
                goodEnd = bestEnd + 1;
                while (h + step <= goodEnd)
                    step *= 2;
            }
            while (goodEnd < e) {
                const int n = std::min(h + step, e);
                if (CurveFitTryPiece(context, type, h, n, tangent, piece)) {
                    good = piece;
                    goodEnd = n;
                } else if (!(type == CurveFitOptions::Arcs && n == h + 1)) {
                    bad = n;
                    break;
                }
                step *= 2;
            }
            if (!good)
                continue;
            while (bad > goodEnd + 1) {
                const int mid = goodEnd + (bad - goodEnd) / 2;
                if (CurveFitTryPiece(context, type, h, mid, tangent, piece)) {
                    good = piece;
                    goodEnd = mid;
                } else {
                    bad = mid;
                }
            }
            if (goodEnd > bestEnd) {
                best = good;
                bestEnd = goodEnd;
            }
            if (bestEnd >= e)
                break;
        }
        FitSegment chosen;
        if (best) {
            chosen = *best;
        } else if ((types & CurveFitOptions::Beziers) && tangent) {
            chosen = curveFitThirdsBezier(context, h, h + 1, *tangent,
                                          curveFitEndTangentAt(context, h + 1, h));
        } else {
            chosen = curveFitLine(context, h, h + 1);
        }
        chosen.firstIndex = h;
        if (tangent && chosen.type == FitSegment::Line && !out.isEmpty()
            && out.last().type == FitSegment::Bezier && out.last().end == chosen.start) {
            // Turn the previous handle onto the line, so the joint is smooth.
            FitSegment &previous = out.last();
            const float handle = (previous.end - previous.control2).Length();
            previous.control2 = previous.end - CurveFitUnit(chosen.end - chosen.start) * handle;
        }
        chosen.corner = !tangent.has_value();
        tangent = chosen.EndTangent();
        out.append(chosen);
        h = chosen.lastIndex;
    }
}

struct CurveFitMergeAttempt {
    int first, last;
    Point2 t1, t2;
    bool operator==(const CurveFitMergeAttempt &o) const
    {
        return first == o.first && last == o.last && t1 == o.t1 && t2 == o.t2;
    }
};

void curveFitSplit(CurveFitContext &context, int b, int n, const Point2 &t1, const Point2 &t2,
                   int depth, QList<FitSegment> &pieces)
{
    if (n - b + 1 >= 3 && depth < CurveFitMaxSplitDepth) {
        FitSegment piece;
        piece.firstIndex = b;
        piece.lastIndex = n;
        int split = (b + n) / 2;
        float turning = 0.0f;
        if (CurveFitBezier(context, b, n, t1, t2, piece, split, turning)) {
            pieces.append(piece);
            return;
        }
        const int margin = std::max(1, (n - b) / 4);
        split = std::clamp(split, b + margin, n - margin);
        Point2 sum;
        for (int d = 1; d <= 4 && split - d >= b && split + d <= n; ++d)
            sum += CurveFitUnit(context.P(split + d) - context.P(split - d));
        Point2 tangent = sum.LengthSquared() < CurveFitZeroLength
            ? -CurveFitTangentEstimate(context, split, -1, b, n)
            : CurveFitUnit(sum);
        curveFitSplit(context, b, split, t1, tangent, depth + 1, pieces);
        curveFitSplit(context, split, n, tangent, t2, depth + 1, pieces);
        return;
    }
    pieces.append(curveFitThirdsBezier(context, b, n, t1, t2));
}

void curveFitSplitAndMerge(CurveFitContext &context, int h, int e, std::optional<Point2> &tangent,
                           QList<FitSegment> &out)
{
    const Point2 t1 = tangent ? *tangent : CurveFitTangentEstimate(context, h, 1, h, e);
    const Point2 t2 = curveFitEndTangentAt(context, e, h);
    QList<FitSegment> pieces;
    curveFitSplit(context, h, e, t1, t2, 0, pieces);

    QList<CurveFitMergeAttempt> failed;
    for (;;) {
        const qsizetype before = pieces.size();
        for (qsizetype i = 0; i + 1 < pieces.size();) {
            if (pieces[i].type != FitSegment::Bezier || pieces[i + 1].type != FitSegment::Bezier) {
                ++i;
                continue;
            }
            const CurveFitMergeAttempt attempt { pieces[i].firstIndex, pieces[i + 1].lastIndex,
                                                 pieces[i].StartTangent(),
                                                 pieces[i + 1].EndTangent() };
            if (failed.contains(attempt)) {
                ++i;
                continue;
            }
            FitSegment merged;
            merged.firstIndex = attempt.first;
            merged.lastIndex = attempt.last;
            int split = 0;
            float turning = 0.0f;
            if (CurveFitBezier(context, attempt.first, attempt.last, attempt.t1, attempt.t2, merged,
                               split, turning)
                && turning < CurveFitMaxMergedTurning) {
                merged.corner = pieces[i].corner;
                pieces[i] = merged;
                pieces.removeAt(i + 1);
            } else {
                failed.append(attempt);
                ++i;
            }
        }
        if (pieces.size() >= before)
            break;
    }
    for (qsizetype i = 0; i < pieces.size(); ++i)
        pieces[i].corner = i == 0 ? !tangent.has_value() : false;
    if (!pieces.isEmpty())
        tangent = pieces.last().EndTangent();
    out.append(pieces);
}

} // namespace

Point2 FitSegment::StartTangent() const
{
    switch (type) {
    case Arc: {
        const Point2 r = CurveFitUnit(start - center);
        return sweep >= 0.0f ? Point2(-r.y, r.x) : Point2(r.y, -r.x);
    }
    case Bezier:
        return CurveFitUnit(
            curveFitFirstTangentOf(control1 - start, control2 - start, end - start, Point2()));
    default:
        return CurveFitUnit(end - start);
    }
}

Point2 FitSegment::EndTangent() const
{
    switch (type) {
    case Arc: {
        const Point2 r = CurveFitUnit(end - center);
        return sweep >= 0.0f ? Point2(-r.y, r.x) : Point2(r.y, -r.x);
    }
    case Bezier:
        return CurveFitUnit(
            curveFitFirstTangentOf(end - control2, end - control1, end - start, Point2()));
    default:
        return CurveFitUnit(end - start);
    }
}

Point2 CurveFitUnit(const Point2 &v)
{
    const float length = std::sqrt(v.LengthSquared());
    if (!(length >= CurveFitZeroLength))
        return Point2();
    return v / length;
}

Point2 CurveFitTangentEstimate(const CurveFitContext &context, int i, int direction, int lo, int hi)
{
    Point2 sum;
    for (int k = 1; k <= 4; ++k) {
        const int index = i + direction * k;
        if (index < lo || index > hi)
            break;
        sum += CurveFitUnit(context.P(index) - context.P(i));
    }
    return CurveFitUnit(sum);
}

void CurveFitContext::BuildArcLengths(int from)
{
    base = from;
    arcLength.resize(last - base + 1);
    float sum = 0.0f;
    arcLength[0] = 0.0f;
    for (int i = base + 1; i <= last; ++i) {
        sum += (P(i) - P(i - 1)).Length();
        arcLength[i - base] = sum;
    }
}

void CurveFit(const QList<Point2> &points, int first, int last, const CurveFitOptions &options,
              QList<FitSegment> &out, const Point2 *startTangent, const Point2 *endTangent)
{
    if (first < 0 || last >= points.size() || first >= last || !(options.tolerance > 0.0f))
        return;
    uint32_t types = options.segmentTypes
        & (CurveFitOptions::Lines | CurveFitOptions::Arcs | CurveFitOptions::Beziers);
    if (!types)
        types = CurveFitOptions::Lines;
    const float cornerAngle = options.cornerAngle * CurveFitRadiansPerDegree;

    CurveFitContext context;
    if (options.detectLines) {
        context.privateCopy = points;
        context.points = &context.privateCopy;
    } else {
        context.points = &points;
    }
    context.last = last;
    context.tolerance = options.tolerance;
    context.cornerReach = options.cornerReach * options.tolerance;
    context.chordDeviation = options.chordDeviation;
    context.onlyLonger = options.onlyLonger;
    if (endTangent)
        context.endTangent = *endTangent;

    // Start the arc lengths far enough back to measure turns near first.
    int base = first;
    if (first > 0 && context.cornerReach > 0.0f) {
        float length = 0.0f;
        base = 0;
        for (int i = first; i > 0; --i) {
            length += (points[i] - points[i - 1]).Length();
            if (length >= context.cornerReach) {
                base = i - 1;
                break;
            }
        }
    }
    context.BuildArcLengths(base);

    QList<int> splits { first };
    for (int i = first + 1; i < last;) {
        if (!(curveFitTurn(context, i) > cornerAngle)) {
            ++i;
            continue;
        }
        int sharpest = i;
        float sharpestTurn = curveFitTurn(context, i);
        int k = i + 1;
        for (; k < last; ++k) {
            const float turn = curveFitTurn(context, k);
            if (!(turn > cornerAngle))
                break;
            if (turn > sharpestTurn) {
                sharpest = k;
                sharpestTurn = turn;
            }
        }
        splits.append(sharpest);
        i = k;
    }
    splits.append(last);

    QList<QList<FitLine>> spanLines(splits.size() - 1);
    if (options.detectLines) {
        const float minLength = options.minLineLength > 0.0f
            ? options.minLineLength
            : CurveFitDefaultLineTolerances * options.tolerance;
        for (qsizetype s = 0; s + 1 < splits.size(); ++s) {
            spanLines[s] = CurveFitFindLines(context.privateCopy, splits[s], splits[s + 1],
                                             options.splitAndMerge,
                                             CurveFitLineDeviationShare * options.tolerance,
                                             CurveFitLineBowShare * options.tolerance, minLength);
            CurveFitExtendAndSnap(context.privateCopy, splits[s], splits[s + 1], options.tolerance,
                                  spanLines[s]);
        }
        context.BuildArcLengths(base);
    }

    std::optional<Point2> tangent;
    if (startTangent && !(curveFitTurn(context, first) > cornerAngle))
        tangent = *startTangent;

    const auto fitSpan = [&](int h, int e) {
        if (h >= e)
            return;
        if (options.splitAndMerge)
            curveFitSplitAndMerge(context, h, e, tangent, out);
        else
            curveFitLongest(context, types, h, e, tangent, out);
    };
    for (qsizetype s = 0; s + 1 < splits.size(); ++s) {
        const int spanStart = splits[s];
        const int spanEnd = splits[s + 1];
        int cursor = spanStart;
        for (const FitLine &line : std::as_const(spanLines[s])) {
            if (cursor < line.firstIndex) {
                // The curve before the line ends along it.
                const std::optional<Point2> saved = context.endTangent;
                const int savedLast = context.last;
                context.endTangent = line.direction;
                context.last = line.firstIndex;
                fitSpan(cursor, line.firstIndex);
                context.endTangent = saved;
                context.last = savedLast;
            }
            FitSegment piece = curveFitLine(context, line.firstIndex, line.lastIndex);
            piece.corner = !(tangent && tangent->Dot(line.direction) >= CurveFitSameDirection);
            out.append(piece);
            tangent = line.direction;
            cursor = line.lastIndex;
        }
        fitSpan(cursor, spanEnd);
        tangent.reset();
    }
}

void CurveFit(const QList<Point2> &points, int first, int last, float tolerance,
              uint32_t segmentTypes, float cornerAngle, QList<FitSegment> &out,
              const Point2 *startTangent, const Point2 *endTangent)
{
    CurveFitOptions options;
    options.tolerance = tolerance;
    options.segmentTypes = segmentTypes;
    options.cornerAngle = cornerAngle;
    options.cornerReach = 3.0f;
    options.chordDeviation = 0.5f;
    CurveFit(points, first, last, options, out, startTangent, endTangent);
}

bool CurveFitClosed(const QList<Point2> &points, const CurveFitOptions &options,
                    QList<FitSegment> &out)
{
    const int n = int(points.size()) - 1;
    if (n < 1 || !(options.tolerance > 0.0f))
        return false;
    if (n <= 2) {
        CurveFit(points, 0, n, options, out);
        return false;
    }
    if (options.detectLines) {
        QList<FitLine> lines = CurveFitFindLines(
            points, 0, n, options.splitAndMerge, CurveFitLineDeviationShare * options.tolerance,
            CurveFitLineBowShare * options.tolerance,
            options.minLineLength > 0.0f ? options.minLineLength
                                         : CurveFitDefaultLineTolerances * options.tolerance);
        if (!lines.isEmpty()) {
            const FitLine *longest = &lines.first();
            for (const FitLine &line : std::as_const(lines)) {
                if (line.lastIndex - line.firstIndex > longest->lastIndex - longest->firstIndex)
                    longest = &line;
            }
            QList<Point2> rotated;
            rotated.reserve(n + 1);
            for (int k = 0; k < n; ++k)
                rotated.append(points[(longest->firstIndex + k) % n]);
            rotated.append(rotated.first());
            const Point2 direction = longest->direction;
            CurveFit(rotated, 0, n, options, out, &direction, &direction);
            return true;
        }
    }
    const float reach = CurveFitSeamReachTolerances * options.tolerance;
    int back = 0;
    float length = 0.0f;
    for (int i = n; i > 0; --i) {
        length += (points[i] - points[i - 1]).Length();
        if (length >= reach) {
            back = i - 1;
            break;
        }
    }
    int forward = n;
    length = 0.0f;
    for (int i = 1; i <= n; ++i) {
        length += (points[i] - points[i - 1]).Length();
        if (length >= reach) {
            forward = i;
            break;
        }
    }
    const Point2 incoming = CurveFitUnit(points[n] - points[back]);
    const Point2 outgoing = CurveFitUnit(points[forward] - points[0]);
    const Point2 sum = incoming + outgoing;
    if (incoming.Dot(outgoing) >= std::cos(options.cornerAngle * CurveFitRadiansPerDegree)
        && sum.LengthSquared() > CurveFitZeroLength) {
        const Point2 tangent = CurveFitUnit(sum);
        CurveFit(points, 0, n, options, out, &tangent, &tangent);
        return true;
    }
    CurveFit(points, 0, n, options, out);
    return false;
}
