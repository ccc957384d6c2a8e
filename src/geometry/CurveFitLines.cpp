// Line detection for the curve fitter: long straight runs of samples are
// found first and emitted as exact lines.

#include "geometry/CurveFitContext.h"

#include "core/LineGeometry.h"
#include "core/GeometryTolerances.h"

#include <algorithm>
#include <cmath>

namespace {

// cos 15°: lines closer in direction may be parts of one curve.
constexpr float CurveFitLineSimilar = 0.9659258f;
// Lines at least this many minimum lengths long are always kept.
constexpr float CurveFitLineKeepLengths = 3.0f;
// A line's first or last line extends to the span end within this many tolerances.
constexpr float CurveFitLineExtendTolerances = 4.0f;

float curveFitLineLength(const QList<Point2> &points, const FitLine &line)
{
    return (points[line.lastIndex] - points[line.firstIndex]).Length();
}

Point2 curveFitProject(const FitLine &line, const Point2 &p)
{
    return line.origin + line.direction * (p - line.origin).Dot(line.direction);
}

// Whether the outline turns away from the line within `reach` before its
// first or after its last sample.
bool curveFitTurnsAway(const QList<Point2> &points, int s, int e, const FitLine &line, float reach)
{
    float walked = 0.0f;
    for (int i = line.firstIndex - 1; i >= s && walked <= reach; --i) {
        walked += (points[i + 1] - points[i]).Length();
        if (walked > reach)
            break;
        const Point2 d = CurveFitUnit(points[line.firstIndex] - points[i]);
        if (d.Dot(line.direction) < CurveFitLineSimilar)
            return true;
    }
    walked = 0.0f;
    for (int i = line.lastIndex + 1; i <= e; ++i) {
        walked += (points[i] - points[i - 1]).Length();
        if (walked > reach)
            break;
        const Point2 d = CurveFitUnit(points[i] - points[line.lastIndex]);
        if (d.Dot(line.direction) < CurveFitLineSimilar)
            return true;
    }
    return false;
}

} // namespace

bool CurveFitLineTest(const QList<Point2> &points, int i, int j, bool strict, float maxDeviation,
                      float bowLimit, FitLine &out)
{
    const int count = j - i + 1;
    if (count < 2)
        return false;
    double cx = 0.0, cy = 0.0;
    for (int k = i; k <= j; ++k) {
        cx += points[k].x;
        cy += points[k].y;
    }
    cx /= count;
    cy /= count;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (int k = i; k <= j; ++k) {
        const double dx = points[k].x - cx;
        const double dy = points[k].y - cy;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    Point2 direction(float(std::cos(angle)), float(std::sin(angle)));
    if ((points[j] - points[i]).Dot(direction) < 0.0f)
        direction = -direction;
    const Point2 origin { float(cx), float(cy) };
    const Point2 normal(-direction.y, direction.x);
    QList<float> offsets;
    offsets.reserve(count);
    for (int k = i; k <= j; ++k) {
        const float offset = (points[k] - origin).Dot(normal);
        if (std::fabs(offset) > maxDeviation)
            return false;
        offsets.append(offset);
    }
    if (count > 5) {
        const int third = count / 3;
        const auto mean = [&](int from, int to) {
            double sum = 0.0;
            for (int k = from; k < to; ++k)
                sum += offsets[k];
            return to > from ? sum / (to - from) : 0.0;
        };
        const double head = mean(0, third);
        const double tail = mean(count - third, count);
        const double middle = mean(third, count - third);
        double outer = 0.0;
        for (int k = 0; k < third; ++k)
            outer += offsets[k] + offsets[count - 1 - k];
        outer /= 2.0 * third;
        if (std::fabs(middle - outer) > bowLimit)
            return false;
        if (strict && std::fabs(head - tail) > bowLimit)
            return false;
    }
    out.firstIndex = i;
    out.lastIndex = j;
    out.origin = origin;
    out.direction = direction;
    return true;
}

QList<FitLine> CurveFitFindLines(const QList<Point2> &points, int s, int e, bool strict,
                                 float maxDeviation, float bowLimit, float minLength)
{
    QList<FitLine> lines;
    if (e - s + 1 < 3)
        return lines;
    FitLine line;
    for (int b = s; b <= e - 2;) {
        if (!CurveFitLineTest(points, b, std::min(b + 2, e), strict, maxDeviation, bowLimit,
                              line)) {
            ++b;
            continue;
        }
        int good = std::min(b + 2, e);
        int bad = e + 1;
        for (int step = 4; good < e; step *= 2) {
            const int end = std::min(b + step, e);
            if (!CurveFitLineTest(points, b, end, strict, maxDeviation, bowLimit, line)) {
                bad = end;
                break;
            }
            good = end;
        }
        while (bad - good > 1) {
            const int mid = good + (bad - good) / 2;
            if (CurveFitLineTest(points, b, mid, strict, maxDeviation, bowLimit, line))
                good = mid;
            else
                bad = mid;
        }
        if ((points[b] - points[good]).Length() >= minLength) {
            CurveFitLineTest(points, b, good, strict, maxDeviation, bowLimit, line);
            lines.append(line);
            b = good;
        } else {
            ++b;
        }
    }

    // Pruning: nearly collinear neighbours with a short gap are one curve.
    for (qsizetype k = 0; k + 1 < lines.size();) {
        const FitLine &a = lines[k];
        const FitLine &c = lines[k + 1];
        const float gap = (points[c.firstIndex] - points[a.lastIndex]).Length();
        if (gap < minLength && a.direction.Dot(c.direction) >= CurveFitLineSimilar) {
            const float la = curveFitLineLength(points, a);
            const float lc = curveFitLineLength(points, c);
            const bool dropA = la < 2.0f * lc;
            const bool dropC = lc < 2.0f * la;
            if (dropC)
                lines.removeAt(k + 1);
            if (dropA)
                lines.removeAt(k);
            if (dropA || dropC)
                continue;
        }
        ++k;
    }

    // Retention: short lines inside the span stay only where the outline
    // turns away from them.
    QList<FitLine> kept;
    for (const FitLine &l : std::as_const(lines)) {
        if (l.firstIndex == s || l.lastIndex == e
            || curveFitLineLength(points, l) >= CurveFitLineKeepLengths * minLength
            || curveFitTurnsAway(points, s, e, l, minLength))
            kept.append(l);
    }
    return kept;
}

void CurveFitExtendAndSnap(QList<Point2> &points, int s, int e, float tolerance,
                           QList<FitLine> &lines)
{
    if (lines.isEmpty())
        return;
    const auto fitsAxis = [&](const FitLine &line, int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (std::fabs((points[i] - line.origin).Cross(line.direction)) > tolerance)
                return false;
        }
        return true;
    };
    FitLine &first = lines.first();
    if (first.firstIndex != s
        && (points[first.firstIndex] - points[s]).Length()
            <= CurveFitLineExtendTolerances * tolerance
        && fitsAxis(first, s, first.firstIndex))
        first.firstIndex = s;
    FitLine &last = lines.last();
    if (last.lastIndex != e
        && (points[last.lastIndex] - points[e]).Length() <= CurveFitLineExtendTolerances * tolerance
        && fitsAxis(last, last.lastIndex, e))
        last.lastIndex = e;

    for (qsizetype k = 0; k < lines.size(); ++k) {
        const FitLine &line = lines[k];
        const bool sharedStart = k > 0 && lines[k - 1].lastIndex == line.firstIndex;
        if (!sharedStart && line.firstIndex != s && line.firstIndex != e)
            points[line.firstIndex] = curveFitProject(line, points[line.firstIndex]);
        const int end = line.lastIndex;
        if (end == s || end == e)
            continue;
        const bool sharedEnd = k + 1 < lines.size() && lines[k + 1].firstIndex == end;
        if (!sharedEnd) {
            points[end] = curveFitProject(line, points[end]);
            continue;
        }
        const FitLine &next = lines[k + 1];
        const float cross = line.direction.Cross(next.direction);
        Point2 meet;
        if (std::fabs(cross) > CurveFitLineParallelUnitless
            && LinesIntersect(line.origin, line.origin + line.direction, next.origin,
                              next.origin + next.direction, meet)
            && (meet - points[end]).Length() <= tolerance) {
            points[end] = meet;
        } else {
            points[end]
                = (curveFitProject(line, points[end]) + curveFitProject(next, points[end])) * 0.5f;
        }
    }
}
