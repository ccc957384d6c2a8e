#include "LineGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The endpoint rule: tiny squared distances are distance 0.
inline float lineGeomRootF(float squared)
{
    return double(squared) < ZeroLengthSquaredFloatMm2 ? 0.0f : std::sqrt(squared);
}

inline double lineGeomRootD(double squared)
{
    return squared < ZeroLengthSquaredDoubleMm2 ? 0.0 : std::sqrt(squared);
}

// Shared body of the vertical and horizontal gaps: `along` picks the axis the
// ranges are compared on, `across` the axis the gap is measured in.
bool lineGeomSignedGap(Point2 a1, Point2 a2, Point2 b1, Point2 b2, float Point2::*along,
                       float Point2::*across, float &d)
{
    if (a1.*along > a2.*along)
        std::swap(a1, a2);
    if (b1.*along > b2.*along)
        std::swap(b1, b2);
    d = FLT_MAX;
    bool measured = false;

    // `across` of the segment s at the `along` coordinate v.
    const auto acrossAt = [&](const Point2 &s1, const Point2 &s2, float v) {
        return (s2.*across - s1.*across) * ((v - s1.*along) / (s2.*along - s1.*along)) + s1.*across;
    };
    const auto consider = [&](float candidate) {
        if (!std::isfinite(candidate))
            return;
        if (!measured || std::fabs(candidate) < std::fabs(d))
            d = candidate;
        measured = true;
    };

    const bool aSpans = a1.*along != a2.*along;
    const bool bSpans = b1.*along != b2.*along;
    for (const Point2 *end : { &b1, &b2 }) {
        const float v = end->*along;
        if (aSpans && a1.*along <= v && v <= a2.*along)
            consider(acrossAt(a1, a2, v) - end->*across);
    }
    for (const Point2 *end : { &a1, &a2 }) {
        const float v = end->*along;
        if (bSpans && b1.*along <= v && v <= b2.*along)
            consider(end->*across - acrossAt(b1, b2, v));
    }
    if (measured && std::fabs(d) < DistanceThresholdMm)
        d = 0.0f;
    return measured;
}

} // namespace

// --- Distances -------------------------------------------------------------

float DistanceFromLine(const Point2 &p, const Point2 &a, const Point2 &b, float &t)
{
    const Point2 ab = b - a;
    const float e = ab.x * ab.x + ab.y * ab.y;
    if (e == 0.0f) {
        t = 0.0f;
        return (p - a).Length();
    }
    const Point2 ap = p - a;
    t = (ap.x * ab.x + ap.y * ab.y) / e;
    const float cross = (a - p).Cross(ab);
    return std::sqrt(e) * std::fabs(cross / e);
}

float DistanceFromLine(const Point2 &p, const Point2 &a, const Point2 &b)
{
    float t;
    return DistanceFromLine(p, a, b, t);
}

double DistanceFromLine(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b, double &t)
{
    const DPoint2 ab = b - a;
    const double e = ab.x * ab.x + ab.y * ab.y;
    if (e == 0.0) {
        t = 0.0;
        return (p - a).Length();
    }
    const DPoint2 ap = p - a;
    t = (ap.x * ab.x + ap.y * ab.y) / e;
    const double cross = (a - p).Cross(ab);
    return std::sqrt(e) * std::fabs(cross / e);
}

double DistanceFromLine(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b)
{
    double t;
    return DistanceFromLine(p, a, b, t);
}

float DistanceFromSegment(const Point2 &p, const Point2 &a, const Point2 &b)
{
    float t;
    const float lineDistance = DistanceFromLine(p, a, b, t);
    if (t < 0.0f)
        return lineGeomRootF((p - a).LengthSquared());
    if (t > 1.0f)
        return lineGeomRootF((p - b).LengthSquared());
    return lineDistance;
}

double DistanceFromSegment(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b)
{
    double t;
    const double lineDistance = DistanceFromLine(p, a, b, t);
    if (t < 0.0)
        return lineGeomRootD((p - a).LengthSquared());
    if (t > 1.0)
        return lineGeomRootD((p - b).LengthSquared());
    return lineDistance;
}

double NearestTFromSegment(const DPoint2 &p, const DPoint2 &a, const DPoint2 &b)
{
    const DPoint2 ab = b - a;
    const double e = ab.LengthSquared();
    if (e == 0.0)
        return 0.0;
    return (p - a).Dot(ab) / e;
}

// --- Intersections of straight elements --------------------------------------

bool LinesIntersect(const Point2 &a1, const Point2 &a2, const Point2 &b1, const Point2 &b2,
                    Point2 &out)
{
    const Point2 dA = a1 - a2;
    const Point2 dB = b1 - b2;
    const float d = dB.y * dA.x - dA.y * dB.x;
    if (d == 0.0f)
        return false;
    const float crossA = a1.Cross(a2);
    const float crossB = b1.Cross(b2);
    out = Point2((crossA * dB.x - dA.x * crossB) / d, (crossA * dB.y - dA.y * crossB) / d);
    return true;
}

bool LinesIntersect(const DPoint2 &a1, const DPoint2 &a2, const DPoint2 &b1, const DPoint2 &b2,
                    DPoint2 &out)
{
    const DPoint2 dA = a1 - a2;
    const DPoint2 dB = b1 - b2;
    const double d = dB.y * dA.x - dA.y * dB.x;
    if (d == 0.0)
        return false;
    const double crossA = a1.Cross(a2);
    const double crossB = b1.Cross(b2);
    out = DPoint2((crossA * dB.x - dA.x * crossB) / d, (crossA * dB.y - dA.y * crossB) / d);
    return true;
}

bool SegmentsIntersect(const Point2 &a1, const Point2 &a2, const Point2 &b1, const Point2 &b2,
                       Point2 &out, float &ua, float &ub)
{
    const Point2 g = a2 - a1;
    const Point2 k = b2 - b1;
    const float h = g.x * k.y - g.y * k.x;
    if (h == 0.0f)
        return false;
    const Point2 s = b1 - a1;
    ua = (k.y * s.x - k.x * s.y) / h;
    if (!(ua >= 0.0f && ua <= 1.0f))
        return false;
    ub = (s.x * g.y - s.y * g.x) / h;
    if (!(ub >= 0.0f && ub <= 1.0f))
        return false;
    out = a1 + g * ua;
    return true;
}

bool SegmentsIntersect(const Point2 &a1, const Point2 &a2, const Point2 &b1, const Point2 &b2,
                       Point2 &out)
{
    float ua, ub;
    return SegmentsIntersect(a1, a2, b1, b2, out, ua, ub);
}

bool SegmentsIntersect(const DPoint2 &a1, const DPoint2 &a2, const DPoint2 &b1, const DPoint2 &b2,
                       DPoint2 &out)
{
    const DPoint2 g = a2 - a1;
    const DPoint2 k = b2 - b1;
    const double h = g.x * k.y - g.y * k.x;
    if (h == 0.0)
        return false;
    const DPoint2 s = b1 - a1;
    const double ua = (k.y * s.x - k.x * s.y) / h;
    if (!(ua >= 0.0 && ua <= 1.0))
        return false;
    const double ub = (s.x * g.y - s.y * g.x) / h;
    if (!(ub >= 0.0 && ub <= 1.0))
        return false;
    out = a1 + g * ua;
    return true;
}

bool SegmentIntersectsRect(const Point2 &a, const Point2 &b, const Rect2 &r)
{
    const float top = r.y + r.h;
    const float right = r.x + r.w;
    if ((a.y < r.y && b.y < r.y) || (a.y > top && b.y > top))
        return false;
    if ((a.x < r.x && b.x < r.x) || (a.x > right && b.x > right))
        return false;
    if (std::fabs(b.y - a.y) > AxisAlignedExtentMm) {
        float x;
        LineXatY(a, b, x, r.y);
        if (x >= r.x && x <= right)
            return true;
        LineXatY(a, b, x, top);
        if (x >= r.x && x <= right)
            return true;
    }
    if (std::fabs(b.x - a.x) > AxisAlignedExtentMm) {
        float y;
        LineYatX(a, b, y, r.x);
        if (y >= r.y && y <= top)
            return true;
        LineYatX(a, b, y, right);
        if (y >= r.y && y <= top)
            return true;
    }
    return false;
}

bool LineXatY(const Point2 &a, const Point2 &b, float &x, float y)
{
    if (a.y == b.y)
        return false;
    x = (b.x - a.x) * ((y - a.y) / (b.y - a.y)) + a.x;
    return true;
}

bool LineYatX(const Point2 &a, const Point2 &b, float &y, float x)
{
    if (a.x == b.x)
        return false;
    y = (b.y - a.y) * ((x - a.x) / (b.x - a.x)) + a.y;
    return true;
}

bool SegmentXatY(const Point2 &a, const Point2 &b, float &x, float y)
{
    const Point2 &low = a.y <= b.y ? a : b;
    const Point2 &high = a.y <= b.y ? b : a;
    if (!LineXatY(low, high, x, y))
        return false;
    return low.y <= y && y <= high.y;
}

bool SegmentYatX(const Point2 &a, const Point2 &b, float &y, float x)
{
    const Point2 &left = a.x <= b.x ? a : b;
    const Point2 &right = a.x <= b.x ? b : a;
    if (!LineYatX(left, right, y, x))
        return false;
    return left.x <= x && x <= right.x;
}

// --- Signed gaps between segments --------------------------------------------

bool SegmentSignedVerticalDistance(const Point2 &a1, const Point2 &a2, const Point2 &b1,
                                   const Point2 &b2, float &d)
{
    return lineGeomSignedGap(a1, a2, b1, b2, &Point2::x, &Point2::y, d);
}

bool SegmentSignedHorizontalDistance(const Point2 &a1, const Point2 &a2, const Point2 &b1,
                                     const Point2 &b2, float &d)
{
    return lineGeomSignedGap(a1, a2, b1, b2, &Point2::y, &Point2::x, d);
}

// --- Circles -------------------------------------------------------------------

namespace {

template<typename P, typename Real>
bool lineGeomLineCircle(const P &a, const P &b, const P &centre, Real radius, QList<P> &points)
{
    const P dc = a - centre;
    const P e = b - a;
    const Real f = 2 * dc.Dot(e);
    const Real g = e.Dot(e);
    // A line without direction meets nothing; NaN input finds nothing.
    if (g == 0)
        return false;
    const Real disc = f * f - 4 * g * (dc.Dot(dc) - radius * radius);
    if (!(disc >= 0))
        return false;
    if (disc != 0) {
        const Real root = std::sqrt(disc);
        points.append(a + e * ((root - f) / (2 * g)));
        points.append(a + e * ((-f - root) / (2 * g)));
    } else {
        points.append(a + e * (-f / (2 * g)));
    }
    return true;
}

} // namespace

bool LineIntersectsCircle(const Point2 &a, const Point2 &b, const Point2 &centre, float radius,
                          QList<Point2> &points)
{
    return lineGeomLineCircle(a, b, centre, radius, points);
}

bool LineIntersectsCircle(const DPoint2 &a, const DPoint2 &b, const DPoint2 &centre, double radius,
                          QList<DPoint2> &points)
{
    return lineGeomLineCircle(a, b, centre, radius, points);
}

// --- Fitting to a run of points ------------------------------------------------

float LineFit(const QList<Point2> &points)
{
    const qsizetype n = points.size();
    if (n < 3)
        return 0.0f;
    const Point2 first = points.first();
    const Point2 last = points.last();
    float largest = 0.0f;
    for (qsizetype i = 1; i < n - 1; ++i)
        largest = std::max(largest, DistanceFromSegment(points[i], first, last));
    return largest;
}

float CircleFit(const QList<Point2> &points, Point2 &centre, float &radius)
{
    const qsizetype n = points.size();
    if (n == 0)
        return 0.0f;
    DPoint2 mean;
    for (const Point2 &p : points)
        mean += DPoint2(p);
    mean /= double(n);

    DPoint2 c = mean;
    DPoint2 next = mean;
    double meanDistance = 0.0;
    for (int iteration = 0; iteration < CircleFitMaxIterations; ++iteration) {
        double sum = 0.0;
        DPoint2 direction;
        for (const Point2 &p : points) {
            const DPoint2 offset = DPoint2(p) - c;
            const double delta = std::sqrt(offset.LengthSquared());
            if (delta > CircleFitStepMm) {
                sum += delta;
                direction -= offset / delta;
            }
        }
        meanDistance = sum / double(n);
        next = mean + (direction / double(n)) * meanDistance;
        if (std::fabs(next.x - c.x) <= CircleFitStepMm
            && std::fabs(next.y - c.y) <= CircleFitStepMm)
            break;
        c = next;
    }
    centre = next.ToPoint2();
    radius = float(meanDistance);

    float largestSquared = 0.0f;
    for (const Point2 &p : points)
        largestSquared = std::max(largestSquared, (p - centre).LengthSquared());
    return std::sqrt(largestSquared);
}

float ArcFit(const QList<Point2> &points, Point2 &centre, float &radius, float &deviation)
{
    const qsizetype n = points.size();
    deviation = ArcFitFailedDeviationMm;
    if (n < 3)
        return deviation;

    // The bisectors meet in double: for a shallow arc they are nearly parallel.
    const DPoint2 p0(points.first());
    const DPoint2 pm(points[n / 2]);
    const DPoint2 pn(points.last());
    const auto bisector = [](const DPoint2 &a, const DPoint2 &b, DPoint2 &from, DPoint2 &to) {
        from = (a + b) * 0.5;
        const DPoint2 d = b - a;
        to = from + DPoint2(-d.y, d.x);
    };
    DPoint2 from1, to1, from2, to2, meet;
    bisector(pm, pn, from1, to1);
    bisector(p0, pm, from2, to2);
    if (!LinesIntersect(from1, to1, from2, to2, meet))
        return deviation;
    const Point2 f = meet.ToPoint2();

    double sum = 0.0;
    for (const Point2 &p : points)
        sum += lineGeomRootF((p - f).LengthSquared());
    const float w = float(sum / double(n));

    float largest = std::fabs(lineGeomRootF((points[0] - f).LengthSquared()) - w);
    for (qsizetype j = 1; j < n; ++j) {
        const Point2 mid = (points[j - 1] + points[j]) * 0.5f;
        largest = std::max(largest, std::fabs(lineGeomRootF((mid - f).LengthSquared()) - w));
        largest = std::max(largest, std::fabs(lineGeomRootF((points[j] - f).LengthSquared()) - w));
    }
    if (!(largest < ArcFitFailedDeviationMm))
        return deviation;

    // The run must turn one way around the centre.
    const auto turn = [&](qsizetype i) {
        const Point2 &a = points[i - 1];
        const Point2 &b = points[i];
        return (b.y - a.y) * (a.x - f.x) - (b.x - a.x) * (a.y - f.y) >= 0.0f;
    };
    const bool firstTurn = turn(1);
    for (qsizetype i = 2; i < n; ++i) {
        if (turn(i) != firstTurn)
            return deviation;
    }

    centre = f;
    radius = w;
    deviation = largest;
    return deviation;
}

// --- Angles ----------------------------------------------------------------------

float AngleBetween(const Point2 &u, const Point2 &v)
{
    if (std::fabs(u.x + v.x) < OppositeVectorsToleranceMm
        && std::fabs(u.y + v.y) < OppositeVectorsToleranceMm)
        return float(PI);
    const float lengthU = u.Length();
    const float lengthV = v.Length();
    // A vector without length has no direction to measure from.
    if (lengthU == 0.0f || lengthV == 0.0f)
        return 0.0f;
    const double cosine
        = std::clamp(double(u.Dot(v)) / (double(lengthU) * double(lengthV)), -1.0, 1.0);
    const float angle = float(std::acos(cosine));
    return u.x * v.y - v.x * u.y < 0.0f ? -angle : angle;
}

float AngleBetween(const Point2 &a, const Point2 &b, const Point2 &c)
{
    return AngleBetween(a - b, c - b);
}
