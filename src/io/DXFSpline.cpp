#include "DXFSpline.h"

#include "core/LineGeometry.h"
#include "core/Logging.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr double splineKnotEqual = 1e-7;
constexpr double splineBasisZeroSpan = 1e-20;
constexpr double splineSumZero = 1e-9;

bool splinePointFinite(const DPoint2 &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

bool DXFSpline::IsUsable() const
{
    const qsizetype n = controlPoints.size();
    if (degree < 1 || degree > MaxDegree || n <= degree)
        return false;
    if (knots.size() < n + degree + 1)
        return false;
    for (qsizetype i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    }
    if (!std::all_of(controlPoints.cbegin(), controlPoints.cend(), splinePointFinite))
        return false;
    return std::all_of(weights.cbegin(), weights.cend(), [](double w) { return std::isfinite(w); });
}

void DXFSpline::Init(bool isPeriodic)
{
    const int p = degree;
    const qsizetype count = knots.size();
    if (count > p && p > 0) {
        const qsizetype m = count - 1;
        for (int i = 0; i < p; ++i)
            knots[i] = knots[p];
        const double endValue = knots[m - p];
        for (qsizetype i = m - p + 1; i <= m; ++i)
            knots[i] = endValue;
    }
    periodic = isPeriodic;
    if (!knots.isEmpty()) {
        paramStart = periodic && knots.size() > p ? knots[p] : knots.first();
        paramSpan = knots.last() - paramStart;
    }
    if (weights.size() != controlPoints.size())
        weights = QList<double>(controlPoints.size(), 1.0);
    if (periodic && p > 0 && controlPoints.size() >= p && knots.size() >= p) {
        for (int i = 0; i < p; ++i) {
            controlPoints.append(controlPoints[i]);
            weights.append(weights[i]);
            knots.append(knots[i]);
        }
    }
}

double DXFSpline::N(int i, int p, double x) const
{
    if (p < 1)
        return knots[i] <= x && x < knots[i + 1] ? 1.0 : 0.0;
    const double d1 = knots[i + p] - knots[i];
    const double d2 = knots[i + p + 1] - knots[i + 1];
    const double a = std::fabs(d1) < splineBasisZeroSpan ? 0.0 : (x - knots[i]) / d1;
    const double b = std::fabs(d2) < splineBasisZeroSpan ? 0.0 : (knots[i + p + 1] - x) / d2;
    double result = 0.0;
    if (a != 0.0)
        result += a * N(i, p - 1, x);
    if (b != 0.0)
        result += b * N(i + 1, p - 1, x);
    return result;
}

DPoint2 DXFSpline::Sum(double x, int first, bool allTerms, double &sumN) const
{
    const int n = int(controlPoints.size());
    const int p = degree;
    // N(i, p) reads knots up to i + p + 1.
    const int last = std::min<int>(n, int(knots.size()) - p - 1);
    sumN = 0.0;
    double sumWN = 0.0;
    DPoint2 acc(0.0, 0.0);
    for (int i = first; i < last; ++i) {
        const double value = N(i, p, x);
        if (value == 0.0) {
            if (allTerms)
                continue;
            break;
        }
        const double w = i < weights.size() ? weights[i] : 1.0;
        sumN += value;
        acc.x += value * w * controlPoints[i].x;
        acc.y += value * w * controlPoints[i].y;
        sumWN += w * value;
    }
    sumWN = double(float(sumWN));
    if (std::fabs(sumN) < splineSumZero || sumWN == 0.0)
        return DPoint2(0.0, 0.0);
    return DPoint2(acc.x / sumWN / sumN, acc.y / sumWN / sumN);
}

DPoint2 DXFSpline::EvalAt(double t) const
{
    const int n = int(controlPoints.size());
    const int p = degree;
    const int m = int(knots.size()) - 1;
    if (n == 0 || m - p < 0)
        return DPoint2(0.0, 0.0);
    const double x = t * paramSpan + paramStart;
    // The last knot at or below x among 0 … m − p, stepped back to the start of its run.
    const auto end = knots.cbegin() + (m - p + 1);
    auto found = std::upper_bound(knots.cbegin(), end, x);
    int index = found == knots.cbegin() ? 0 : int(found - knots.cbegin()) - 1;
    while (index > 0 && knots[index - 1] == knots[index])
        --index;
    int start = std::max(0, index - p - 1);
    const int last = std::min<int>(n, int(knots.size()) - p - 1);
    while (start < last && N(start, p, x) == 0.0)
        ++start;
    if (start >= last)
        start = 0;
    double sumN = 0.0;
    DPoint2 result = Sum(x, start, false, sumN);
    if (std::fabs(sumN) < splineSumZero)
        result = Sum(x, 0, true, sumN);
    return result;
}

DPoint2 DXFSpline::EvalAt_FullSearch(double t) const
{
    double sumN = 0.0;
    return Sum(t * paramSpan + paramStart, 0, true, sumN);
}

void DXFSpline::Subdiv(double tolerance, bool closed)
{
    const int n = int(controlPoints.size());
    if (n == 0) {
        polyline.append(Point2(0.0f, 0.0f));
        return;
    }
    tolerance = std::isfinite(tolerance) ? std::max(tolerance, MinToleranceMm) : MinToleranceMm;
    DPoint2 previous = EvalAt(0.0);
    const DPoint2 start = previous;
    double tPrevious = 0.0;
    for (int i = 1; i <= 2 * n; ++i) {
        const double t = double(i) / double(2 * n);
        DPoint2 q;
        if (i / 2 < n)
            q = EvalAt(t);
        else
            q = closed ? start : controlPoints[n - 1];
        polyline.append(Point2(float(previous.x), float(previous.y)));
        Subdiv(previous, q, tPrevious, t, tolerance);
        previous = q;
        tPrevious = t;
    }
    polyline.append(Point2(float(previous.x), float(previous.y)));
}

void DXFSpline::Subdiv(const DPoint2 &a, const DPoint2 &b, double ta, double tb, double tolerance,
                       int depth)
{
    const double tm = (ta + tb) * 0.5;
    const DPoint2 middle = EvalAt(tm);
    const Point2 m(float(middle.x), float(middle.y));
    if (depth >= MaxSubdivDepth || polyline.size() >= maxPoints) {
        polyline.append(m);
        return;
    }
    if (tb - ta > 0.33) {
        Subdiv(a, middle, ta, tm, tolerance, depth + 1);
        polyline.append(m);
        Subdiv(middle, b, tm, tb, tolerance, depth + 1);
        return;
    }
    const double dx = (a.x + b.x) * 0.5 - middle.x;
    const double dy = (a.y + b.y) * 0.5 - middle.y;
    if (std::sqrt(dx * dx + dy * dy) <= tolerance) {
        polyline.append(m);
        return;
    }
    const float off
        = DistanceFromLine(m, Point2(float(a.x), float(a.y)), Point2(float(b.x), float(b.y)));
    if (off > 0.15 * tolerance) {
        Subdiv(a, middle, ta, tm, tolerance, depth + 1);
        polyline.append(m);
        Subdiv(middle, b, tm, tb, tolerance, depth + 1);
    }
}

bool DXFSpline::InsertKnotAt(double x)
{
    const int n = int(controlPoints.size());
    const int p = degree;
    if (n + p + 1 <= 0 || n == 0 || knots.size() < n + p + 1)
        return false;
    int i = 1;
    for (; i <= n + p; ++i)
        if (knots[i - 1] < x && x <= knots[i])
            break;
    if (i > n + p)
        return false;
    const int k = i - 1;
    QList<double> newKnots = knots;
    newKnots.insert(i, x);
    auto point = [&](int j) { return controlPoints[std::clamp(j, 0, n - 1)]; };
    auto weight = [&](int j) { return j >= 0 && j < weights.size() ? weights[j] : 1.0; };
    QList<DPoint2> newPoints;
    QList<double> newWeights;
    newPoints.reserve(n + 1);
    newWeights.reserve(n + 1);
    for (int j = 0; j <= n; ++j) {
        if (j <= k - p) {
            newPoints.append(point(j));
            newWeights.append(weight(j));
        } else if (j > k) {
            newPoints.append(point(j - 1));
            newWeights.append(weight(j - 1));
        } else {
            const double d = j + p < knots.size() ? knots[j + p] - knots[j] : 0.0;
            const double alpha = d == 0.0 ? 0.0 : (x - knots[j]) / d;
            if (alpha == 0.0) {
                newPoints.append(point(j - 1));
                newWeights.append(weight(j - 1));
            } else if (alpha == 1.0) {
                newPoints.append(point(j));
                newWeights.append(weight(j));
            } else {
                const DPoint2 a = point(j - 1);
                const DPoint2 b = point(j);
                newPoints.append(
                    DPoint2((1 - alpha) * a.x + alpha * b.x, (1 - alpha) * a.y + alpha * b.y));
                newWeights.append((1 - alpha) * weight(j - 1) + alpha * weight(j));
            }
        }
    }
    knots = newKnots;
    controlPoints = newPoints;
    weights = newWeights;
    return true;
}

bool DXFSpline::ConvertToBezier()
{
    QElapsedTimer timer;
    timer.start();
    const int p = degree;
    if (p > 3) {
        if (DoLogging)
            qDebug() << "degree ==" << p;
        return false;
    }
    int n = int(controlPoints.size());
    for (double w : std::as_const(weights)) {
        if (w != 1.0) {
            if (DoLogging)
                qDebug() << "non-uniform weights";
            return false;
        }
    }
    if (knots.size() < n + p + 1)
        return false;
    double ref = -1.0;
    bool doubled = false;
    if (n >= 2) {
        for (int i = 1; i < n; ++i) {
            const double diff = knots[i] - knots[i - 1];
            if (std::fabs(diff) <= splineKnotEqual)
                continue;
            if (ref == -1.0) {
                ref = diff;
            } else if (std::fabs(ref - diff) <= splineKnotEqual) {
            } else if (std::fabs(diff / ref - 2.0) < splineKnotEqual) {
                doubled = true;
            } else {
                if (DoLogging)
                    qDebug() << "uneven knot spacing, " << ref << "vs" << diff
                             << "==" << std::fabs(ref - diff);
                return false;
            }
        }
    }
    if (doubled) {
        for (int i = 1; i < n; ++i) {
            const double diff = knots[i] - knots[i - 1];
            if (std::fabs(diff) > splineKnotEqual && std::fabs(ref - diff) > splineKnotEqual
                && std::fabs(diff / ref - 2.0) < splineKnotEqual) {
                if (!InsertKnotAt(knots[i - 1] + ref))
                    return false;
                n = int(controlPoints.size());
                --i;
            }
        }
    }
    int run = 0;
    qsizetype c = 0;
    for (; c + 1 < knots.size(); ++c) {
        if (std::fabs(knots[c] - knots[c + 1]) <= splineKnotEqual) {
            ++run;
            continue;
        }
        if (run < p) {
            const double value = knots[c];
            for (int k = 0; k < p - run; ++k)
                if (!InsertKnotAt(value))
                    return false;
            c += p - run;
        }
        run = 0;
    }
    if (run > 0 && run <= p) {
        const double value = knots[c];
        for (int k = 0; k < p - run + 1; ++k)
            if (!InsertKnotAt(value))
                return false;
    }
    n = int(controlPoints.size());
    auto single = [](const DPoint2 &q) { return Point2(float(q.x), float(q.y)); };
    if (p == 2) {
        for (int i = 2; i < n; i += 3) {
            const DPoint2 b = controlPoints[i - 2];
            const DPoint2 c1 = controlPoints[i - 1];
            const DPoint2 d = controlPoints[i];
            const double ox = c1.x - (b.x + d.x) / 2;
            const double oy = c1.y - (b.y + d.y) / 2;
            if (std::sqrt(float(ox * ox + oy * oy)) < 1e-4f) {
                bezierPoints << single(b) << single(b) << single(d) << single(d);
            } else {
                bezierPoints << single(
                    b) << single(DPoint2(b.x + 2 * (c1.x - b.x) / 3, b.y + 2 * (c1.y - b.y) / 3))
                             << single(
                                    DPoint2(d.x + 2 * (c1.x - d.x) / 3, d.y + 2 * (c1.y - d.y) / 3))
                             << single(d);
            }
        }
    } else if (p == 3) {
        for (int i = 0; i < n - 3; i += 4)
            bezierPoints << single(controlPoints[i]) << single(controlPoints[i + 1])
                         << single(controlPoints[i + 2]) << single(controlPoints[i + 3]);
    } else {
        return false;
    }
    if (DoLogging)
        qDebug() << "NURBS to Bezier:" << timer.nsecsElapsed() / 1000;
    return true;
}

std::unique_ptr<DXFSpline>
DXFSpline::MultiSpanBSplineFromBezierSegments(const QList<std::array<Point2, 4>> &segments)
{
    auto spline = std::make_unique<DXFSpline>();
    spline->degree = 3;
    if (segments.isEmpty())
        return spline;
    auto dp = [](const Point2 &q) { return DPoint2(q.x, q.y); };
    const auto &first = segments.first();
    for (const Point2 &q : first)
        spline->controlPoints.append(dp(q));
    spline->weights = { 1.0, 1.0, 1.0, 1.0 };
    spline->knots = { 0, 0, 0, 0, 1, 1, 1, 1 };
    for (qsizetype s = 1; s < segments.size(); ++s) {
        for (int k = 1; k < 4; ++k) {
            spline->controlPoints.append(dp(segments[s][k]));
            spline->weights.append(1.0);
        }
        spline->knots.removeLast();
        const double v = spline->knots.last() + 1.0;
        for (int k = 0; k < 4; ++k)
            spline->knots.append(v);
    }
    return spline;
}
