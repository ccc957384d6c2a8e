// Fitting single pieces (line, arc, Bézier) for the curve fitter.

#include "geometry/CurveFitContext.h"

#include "core/BezierGeometry.h"
#include "core/GeometryTolerances.h"
#include "core/LineGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float CurveFitPi = 3.1415927f;
// At most this many generate-and-test rounds per Bézier.
constexpr int CurveFitBezierIterations = 4;
// Loop test: samples of the curve, and the turn above which chords are compared.
constexpr int CurveFitLoopSamples = 33;
constexpr float CurveFitLoopTurning = 3.1315928f;
// Loop test: chord ends this share of the tolerance off a line count as beside it.
constexpr float CurveFitLoopSideShare = 0.003f;
// Full fit: more turning than the samples allows (radians), overall and per side.
constexpr float CurveFitExtraTurning = 0.35f;
constexpr float CurveFitExtraSideTurning = 0.1f;
// Full fit: give up when a sample is off by more than this many tolerances.
constexpr float CurveFitGiveUpTolerances = 4.0f;

Point2 curveFitBezierAt(const FitSegment &p, float t)
{
    return GetPointOnBezier(p.start, p.control1, p.control2, p.end, t);
}

Point2 curveFitBezierDerivative(const FitSegment &p, float t)
{
    const float u = 1.0f - t;
    return (p.control1 - p.start) * (3.0f * u * u) + (p.control2 - p.control1) * (6.0f * u * t)
        + (p.end - p.control2) * (3.0f * t * t);
}

Point2 curveFitBezierSecond(const FitSegment &p, float t)
{
    const float u = 1.0f - t;
    return (p.control2 - p.control1 * 2.0f + p.start) * (6.0f * u)
        + (p.end - p.control2 * 2.0f + p.control1) * (6.0f * t);
}

// Chord-length parameters over [b, n]; uniform when the run has no length.
void curveFitChordParams(CurveFitContext &context, int b, int n)
{
    const float total = context.Arc(n) - context.Arc(b);
    context.params.resize(n - b + 1);
    for (int i = b; i <= n; ++i) {
        context.params[i - b] = total < CurveFitZeroLength
            ? float(i - b) / float(n - b)
            : (context.Arc(i) - context.Arc(b)) / total;
    }
}

// Positive and negative turning of a polyline (chords shorter than the zero
// length skipped).
void curveFitTurning(const QList<Point2> &polyline, float &positive, float &negative)
{
    positive = 0.0f;
    negative = 0.0f;
    Point2 previous;
    bool havePrevious = false;
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
        const Point2 chord = polyline[i + 1] - polyline[i];
        if (chord.LengthSquared() < CurveFitZeroLength)
            continue;
        if (havePrevious) {
            const float turn = std::atan2(previous.Cross(chord), previous.Dot(chord));
            if (turn > 0.0f)
                positive += turn;
            else
                negative -= turn;
        }
        previous = chord;
        havePrevious = true;
    }
}

QList<Point2> curveFitCurvePolyline(const FitSegment &piece)
{
    QList<Point2> polyline;
    polyline.reserve(CurveFitLoopSamples);
    for (int i = 0; i < CurveFitLoopSamples; ++i)
        polyline.append(curveFitBezierAt(piece, float(i) / float(CurveFitLoopSamples - 1)));
    return polyline;
}

// Signed side of q from the line through a and b, as a distance.
float curveFitSide(const Point2 &a, const Point2 &b, const Point2 &q)
{
    const Point2 d = b - a;
    const float length = d.Length();
    if (length <= 0.0f)
        return 0.0f;
    return d.Cross(q - a) / length;
}

bool curveFitProperCross(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d,
                         float margin)
{
    const float s1 = curveFitSide(a, b, c);
    const float s2 = curveFitSide(a, b, d);
    const float s3 = curveFitSide(c, d, a);
    const float s4 = curveFitSide(c, d, b);
    return std::fabs(s1) > margin && std::fabs(s2) > margin && std::fabs(s3) > margin
        && std::fabs(s4) > margin && (s1 > 0) != (s2 > 0) && (s3 > 0) != (s4 > 0);
}

bool curveFitEndTangentOk(const CurveFitContext &context, int n, const FitSegment &piece)
{
    if (n != context.last || !context.endTangent)
        return true;
    return piece.EndTangent().Dot(*context.endTangent) >= CurveFitSameDirection;
}

bool curveFitTryLine(CurveFitContext &context, int b, int n,
                     const std::optional<Point2> &knownTangent, FitSegment &out)
{
    const Point2 a = context.P(b);
    const Point2 e = context.P(n);
    if ((e - a).LengthSquared() < CurveFitZeroLength)
        return false;
    if (knownTangent && CurveFitUnit(e - a).Dot(*knownTangent) < CurveFitSameDirection)
        return false;
    for (int i = b + 1; i < n; ++i) {
        if (DistanceFromSegment(context.P(i), a, e) > context.tolerance)
            return false;
    }
    out.type = FitSegment::Line;
    out.start = a;
    out.end = e;
    out.control1 = a;
    out.control2 = e;
    out.firstIndex = b;
    out.lastIndex = n;
    return curveFitEndTangentOk(context, n, out);
}

bool curveFitTryArc(CurveFitContext &context, int b, int n,
                    const std::optional<Point2> &knownTangent, FitSegment &out)
{
    if (n - b < 2)
        return false;
    const Point2 a = context.P(b);
    const Point2 e = context.P(n);
    const Point2 c = e - a;
    if (c.LengthSquared() < CurveFitZeroLength)
        return false;
    Point2 centre;
    float radius = 0.0f;
    if (knownTangent) {
        const Point2 t = *knownTangent;
        const float denominator = 2.0f * t.Cross(c);
        if (std::fabs(denominator) < CurveFitZeroLength)
            return false;
        const float signedRadius = c.LengthSquared() / denominator;
        centre = a + Point2(-t.y, t.x) * signedRadius;
        radius = std::fabs(signedRadius);
    } else {
        const Point2 m = (a + e) * 0.5f;
        const float chord = c.Length();
        const Point2 u(c.y / chord, -c.x / chord);
        const double quarterChord2 = double(c.LengthSquared()) / 4.0;
        double numerator = 0.0;
        double denominator = 0.0;
        for (int i = b + 1; i < n; ++i) {
            const Point2 q = context.P(i) - m;
            const double s = double(q.Dot(u));
            numerator += s * (double(q.LengthSquared()) - quarterChord2);
            denominator += s * s;
        }
        if (denominator < CurveFitZeroLength)
            return false;
        const double o = numerator / (2.0 * denominator);
        centre = m + u * float(o);
        radius = float(std::sqrt(o * o + quarterChord2));
    }
    float sweep = 0.0f;
    Point2 previous = a - centre;
    for (int i = b + 1; i <= n; ++i) {
        const Point2 r = context.P(i) - centre;
        if (std::fabs(r.Length() - radius) > context.tolerance)
            return false;
        const float step = std::atan2(previous.Cross(r), previous.Dot(r));
        if (sweep != 0.0f && (step > 0.0f) != (sweep > 0.0f) && step != 0.0f
            && std::fabs(step) * radius > context.tolerance)
            return false;
        sweep += step;
        previous = r;
    }
    if (std::fabs(sweep) < CurveFitMinSweepRadians || std::fabs(sweep) > CurveFitPi)
        return false;
    out.type = FitSegment::Arc;
    out.start = a;
    out.end = e;
    out.control1 = a;
    out.control2 = e;
    out.center = centre;
    out.radius = radius;
    out.startAngle = std::atan2(a.y - centre.y, a.x - centre.x);
    out.sweep = sweep;
    out.firstIndex = b;
    out.lastIndex = n;
    if (knownTangent && out.StartTangent().Dot(*knownTangent) < 0.0f)
        return false;
    return curveFitEndTangentOk(context, n, out);
}

bool curveFitTryBezier(CurveFitContext &context, int b, int n,
                       const std::optional<Point2> &knownTangent, FitSegment &out)
{
    if (context.Arc(n) - context.Arc(b) < CurveFitZeroLength)
        return false;
    curveFitChordParams(context, b, n);
    const Point2 t1 = knownTangent ? *knownTangent : CurveFitTangentEstimate(context, b, 1, b, n);
    const Point2 t2 = (n == context.last && context.endTangent)
        ? *context.endTangent
        : -CurveFitTangentEstimate(context, n, -1, b, n);
    for (int iteration = 0; iteration < CurveFitBezierIterations; ++iteration) {
        CurveFitGenerateBezier(context, b, n, t1, t2, out);
        if (CurveFitCheckTolerance(context, b, n, out) && !CurveFitLoops(out, context.tolerance))
            return true;
        if (n - b < 2)
            break;
        CurveFitReparameterize(context, b, n, out);
    }
    return false;
}

} // namespace

bool CurveFitTryPiece(CurveFitContext &context, uint32_t typeBit, int b, int n,
                      const std::optional<Point2> &knownTangent, FitSegment &out)
{
    switch (typeBit) {
    case CurveFitOptions::Lines:
        return curveFitTryLine(context, b, n, knownTangent, out);
    case CurveFitOptions::Arcs:
        return curveFitTryArc(context, b, n, knownTangent, out);
    case CurveFitOptions::Beziers:
        return curveFitTryBezier(context, b, n, knownTangent, out);
    default:
        return false;
    }
}

void CurveFitGenerateBezier(CurveFitContext &context, int b, int n, const Point2 &startTangent,
                            const Point2 &endTangent, FitSegment &out)
{
    const Point2 start = context.P(b);
    const Point2 end = context.P(n);
    const Point2 back = -endTangent; // points into the range
    double c11 = 0.0, c12 = 0.0, c22 = 0.0, x1 = 0.0, x2 = 0.0;
    for (int i = b; i <= n; ++i) {
        const double u = context.params[i - b];
        const double v = 1.0 - u;
        const double b0 = v * v * v, b1 = 3.0 * u * v * v, b2 = 3.0 * u * u * v, b3 = u * u * u;
        const double a1x = startTangent.x * b1, a1y = startTangent.y * b1;
        const double a2x = back.x * b2, a2y = back.y * b2;
        c11 += a1x * a1x + a1y * a1y;
        c12 += a1x * a2x + a1y * a2y;
        c22 += a2x * a2x + a2y * a2y;
        const double rx = context.P(i).x - (start.x * (b0 + b1) + end.x * (b2 + b3));
        const double ry = context.P(i).y - (start.y * (b0 + b1) + end.y * (b2 + b3));
        x1 += rx * a1x + ry * a1y;
        x2 += rx * a2x + ry * a2y;
    }
    const double determinant = c11 * c22 - c12 * c12;
    double alpha1 = 0.0;
    double alpha2 = 0.0;
    if (std::fabs(determinant) > CurveFitZeroLength) {
        alpha1 = (x1 * c22 - c12 * x2) / determinant;
        alpha2 = (c11 * x2 - c12 * x1) / determinant;
    }
    const double chord = (end - start).Length();
    if (alpha1 < CurveFitZeroLength * chord || alpha2 < CurveFitZeroLength * chord) {
        alpha1 = chord / 3.0;
        alpha2 = chord / 3.0;
    }
    out.type = FitSegment::Bezier;
    out.start = start;
    out.end = end;
    out.control1 = start + startTangent * float(alpha1);
    out.control2 = end + back * float(alpha2);
    out.firstIndex = b;
    out.lastIndex = n;
}

bool CurveFitCheckTolerance(const CurveFitContext &context, int b, int n, const FitSegment &piece)
{
    const float tolerance2 = context.tolerance * context.tolerance;
    for (int i = b + 1; i < n; ++i) {
        const Point2 d = curveFitBezierAt(piece, context.params[i - b]) - context.P(i);
        if (d.LengthSquared() > tolerance2)
            return false;
    }
    for (int i = b; i < n; ++i) {
        const float mean = 0.5f * (context.params[i - b] + context.params[i + 1 - b]);
        const Point2 a = context.P(i);
        const Point2 e = context.P(i + 1);
        const float allowed = (e - a).Length() * context.chordDeviation + context.tolerance;
        if (DistanceFromSegment(curveFitBezierAt(piece, mean), a, e) > allowed)
            return false;
    }
    return true;
}

bool CurveFitLoops(const FitSegment &piece, float tolerance)
{
    const QList<Point2> polyline = curveFitCurvePolyline(piece);
    float positive = 0.0f, negative = 0.0f;
    curveFitTurning(polyline, positive, negative);
    if (positive + negative < CurveFitLoopTurning)
        return false;
    const float margin = CurveFitLoopSideShare * tolerance;
    for (int i = 0; i + 1 < polyline.size(); ++i) {
        for (int j = i + 2; j + 1 < polyline.size(); ++j) {
            if (curveFitProperCross(polyline[i], polyline[i + 1], polyline[j], polyline[j + 1],
                                    margin))
                return true;
        }
    }
    return false;
}

void CurveFitReparameterize(CurveFitContext &context, int b, int n, const FitSegment &piece)
{
    for (int i = b + 1; i < n; ++i) {
        float &u = context.params[i - b];
        const Point2 d = curveFitBezierAt(piece, u) - context.P(i);
        const Point2 d1 = curveFitBezierDerivative(piece, u);
        const Point2 d2 = curveFitBezierSecond(piece, u);
        const float denominator = d1.Dot(d1) + d.Dot(d2);
        if (std::fabs(denominator) < CurveFitZeroLength)
            continue;
        const float next = u - d.Dot(d1) / denominator;
        if (next >= 0.0f && next <= 1.0f)
            u = next;
    }
}

bool CurveFitBezier(CurveFitContext &context, int b, int n, const Point2 &startTangent,
                    const Point2 &endTangent, FitSegment &out, int &splitIndex, float &totalTurning)
{
    curveFitChordParams(context, b, n);
    const float tolerance = context.tolerance;
    for (int iteration = 0; iteration < CurveFitBezierIterations; ++iteration) {
        CurveFitGenerateBezier(context, b, n, startTangent, endTangent, out);
        bool accepted = CurveFitCheckTolerance(context, b, n, out) && !CurveFitLoops(out, tolerance)
            && !curveFitProperCross(out.start, out.control1, out.control2, out.end, 0.0f);
        if (accepted) {
            const QList<Point2> curve = curveFitCurvePolyline(out);
            float curvePositive = 0.0f, curveNegative = 0.0f;
            curveFitTurning(curve, curvePositive, curveNegative);
            // The samples thinned to steps of a few tolerances, with a point
            // just outside each end along its handle.
            QList<Point2> &thinned = context.thinned;
            thinned.clear();
            const Point2 h1 = CurveFitUnit(out.control1 - out.start);
            const Point2 h2 = CurveFitUnit(out.end - out.control2);
            if (h1.LengthSquared() > 0.0f)
                thinned.append(out.start - h1 * (3.0f * tolerance));
            thinned.append(out.start);
            float lastKept = context.Arc(b);
            for (int i = b + 1; i < n; ++i) {
                if (context.Arc(i) - lastKept >= 3.0f * tolerance
                    && context.Arc(n) - context.Arc(i) >= 1.5f * tolerance) {
                    thinned.append(context.P(i));
                    lastKept = context.Arc(i);
                }
            }
            thinned.append(out.end);
            if (h2.LengthSquared() > 0.0f)
                thinned.append(out.end + h2 * (3.0f * tolerance));
            float samplePositive = 0.0f, sampleNegative = 0.0f;
            curveFitTurning(thinned, samplePositive, sampleNegative);
            const float curveTotal = curvePositive + curveNegative;
            const bool positiveSmaller = curvePositive <= curveNegative;
            const float curveSide = positiveSmaller ? curvePositive : curveNegative;
            const float sampleSide = positiveSmaller ? samplePositive : sampleNegative;
            accepted = curveTotal <= samplePositive + sampleNegative + CurveFitExtraTurning
                && curveSide <= sampleSide + CurveFitExtraSideTurning;
            if (accepted) {
                totalTurning = curveTotal;
                return true;
            }
        }
        float worst = -1.0f;
        splitIndex = (b + n) / 2;
        for (int i = b + 1; i < n; ++i) {
            const float error
                = (curveFitBezierAt(out, context.params[i - b]) - context.P(i)).Length();
            if (error > worst) {
                worst = error;
                splitIndex = i;
            }
        }
        if (worst > CurveFitGiveUpTolerances * tolerance)
            return false;
        CurveFitReparameterize(context, b, n, out);
    }
    return false;
}
