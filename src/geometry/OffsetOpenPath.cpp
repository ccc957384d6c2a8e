#include "OffsetOpenPath.h"

#include "core/GeometryTolerances.h"
#include "shapes/PathShape.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

// Smallest arc step of a round corner (radians).
constexpr double OpenOffsetMinArcStep = 0.001;

struct RawPoint {
    DPoint2 point;
    int segment = 0;
    bool startsSegment = false; // the point begins its segment's offset copy
};

// The distance as the float square root the kept-point test uses.
double openOffsetDistance(const DPoint2 &a, const DPoint2 &b)
{
    return double(std::sqrt(float((a - b).LengthSquared())));
}

} // namespace

namespace openpathoffset_detail {

DPoint2 LineIntersection(const DPoint2 &p, const DPoint2 &d, const DPoint2 &q, const DPoint2 &e)
{
    return p + d * ((q - p).Cross(e) / d.Cross(e));
}

void FindCrossings(const QList<DPoint2> &points, QList<Crossing> &out)
{
    const int n = int(points.size()) - 1;
    if (n <= 2)
        return;
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const auto minX = [&](int s) { return std::min(points[s].x, points[s + 1].x); };
    const auto maxX = [&](int s) { return std::max(points[s].x, points[s + 1].x); };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return minX(a) < minX(b); });
    for (int fi = 0; fi < n; ++fi) {
        const int f = order[fi];
        const double fMax = maxX(f);
        const double fLow = std::min(points[f].y, points[f + 1].y);
        const double fHigh = std::max(points[f].y, points[f + 1].y);
        for (int gi = fi + 1; gi < n; ++gi) {
            const int g = order[gi];
            if (minX(g) > fMax)
                break;
            if (std::abs(g - f) <= 1)
                continue;
            const double gLow = std::min(points[g].y, points[g + 1].y);
            const double gHigh = std::max(points[g].y, points[g + 1].y);
            if (gLow > fHigh || gHigh < fLow)
                continue;
            const int lower = std::min(f, g);
            const int higher = std::max(f, g);
            const DPoint2 a = points[lower];
            const DPoint2 r = points[lower + 1] - a;
            const DPoint2 c = points[higher];
            const DPoint2 s = points[higher + 1] - c;
            const double denominator = r.Cross(s);
            if (std::fabs(denominator) < OpenOffsetMinDeterminantMm2)
                continue;
            const double t = (c - a).Cross(s) / denominator;
            const double u = (c - a).Cross(r) / denominator;
            if (t >= 0.0 && t < 1.0 && u >= 0.0 && u < 1.0)
                out.append({ lower, higher, t, u, a + r * t });
        }
    }
}

} // namespace openpathoffset_detail

PathShape *OffsetOpenPath(const PathShape &path, double offset, OFFSET_CORNER corner,
                          double arcTolerance, double miterLimit)
{
    using namespace openpathoffset_detail;
    if (path.prims.isEmpty())
        return nullptr;
    for (const PRIM &prim : path.prims) {
        if (prim.T != PRIM_LINE)
            return nullptr;
    }
    std::unique_ptr<PathShape> copy(path.CopyPath());
    if (!copy->SortPrimsIntoSequence())
        return nullptr;
    const qsizetype vertexCount = copy->verts.size();
    for (qsizetype k = 0; k < copy->prims.size(); ++k) {
        const PRIM &prim = copy->prims[k];
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= vertexCount || prim.p1 >= vertexCount)
            return nullptr;
        if (k > 0 && prim.p0 != copy->prims[k - 1].p1)
            return nullptr;
    }

    QList<DPoint2> source;
    const auto keep = [&](const Point2 &p) {
        const DPoint2 point(p.x, p.y);
        if (source.isEmpty() || openOffsetDistance(point, source.last()) > OpenOffsetSameMm)
            source.append(point);
    };
    keep(copy->verts[copy->prims.first().p0].Pos());
    for (const PRIM &prim : std::as_const(copy->prims))
        keep(copy->verts[prim.p1].Pos());
    if (source.size() < 2 || openOffsetDistance(source.first(), source.last()) <= OpenOffsetSameMm)
        return nullptr;

    QList<DPoint2> result;
    if (std::fabs(offset) <= OpenOffsetSameMm) {
        result = source;
    } else {
        const int segments = int(source.size()) - 1;
        QList<DPoint2> direction(segments);
        QList<DPoint2> normal(segments);
        for (int i = 0; i < segments; ++i) {
            direction[i] = (source[i + 1] - source[i]).Normalized();
            normal[i] = DPoint2(-direction[i].y, direction[i].x) * offset;
        }
        const double a = std::acos(std::clamp(1.0 - arcTolerance / std::fabs(offset), -1.0, 1.0));
        const double arcStep = std::max(OpenOffsetMinArcStep, 2.0 * a);

        QList<RawPoint> raw;
        raw.reserve(3 * segments);
        raw.append({ source[0] + normal[0], 0, true });
        for (int i = 0; i + 1 < segments; ++i) {
            const DPoint2 v = source[i + 1];
            const DPoint2 g = v + normal[i];
            const DPoint2 s = v + normal[i + 1];
            const double c = direction[i].Cross(direction[i + 1]);
            const double dot = direction[i].Dot(direction[i + 1]);
            OFFSET_CORNER style = corner;
            if (std::fabs(c) <= OpenOffsetParallelUnitless) {
                if (dot > 0.0) {
                    raw.append({ g, i + 1, true });
                    continue;
                }
                if (style == OFFSET_CORNER_MITER)
                    style = OFFSET_CORNER_FLAT; // a hairpin has no miter point
            } else {
                const DPoint2 x = LineIntersection(g, direction[i], s, direction[i + 1]);
                if ((offset > 0.0) == (c > 0.0)) {
                    raw.append({ x, i + 1, true }); // inner corner
                    continue;
                }
                if (style == OFFSET_CORNER_MITER) {
                    if ((x - v).Length() <= miterLimit * std::fabs(offset)) {
                        raw.append({ x, i + 1, true });
                        continue;
                    }
                    style = OFFSET_CORNER_FLAT;
                }
            }
            raw.append({ g, i, false });
            if (style == OFFSET_CORNER_ROUND) {
                double sweep
                    = std::atan2(normal[i].Cross(normal[i + 1]), normal[i].Dot(normal[i + 1]));
                if (sweep > 0.0 && offset > 0.0)
                    sweep -= 2.0 * M_PI;
                else if (sweep < 0.0 && offset < 0.0)
                    sweep += 2.0 * M_PI;
                const int count = int(std::ceil(std::fabs(sweep) / arcStep));
                const double start = std::atan2(normal[i].y, normal[i].x);
                for (int k = 1; k < count; ++k) {
                    const double angle = start + double(k) * sweep / double(count);
                    raw.append({ v + DPoint2(std::cos(angle), std::sin(angle)) * std::fabs(offset),
                                 i, false });
                }
            }
            raw.append({ s, i + 1, true });
        }
        raw.append({ source.last() + normal.last(), segments - 1, false });

        QList<DPoint2> rawPoints;
        rawPoints.reserve(raw.size());
        for (const RawPoint &p : std::as_const(raw))
            rawPoints.append(p.point);
        QList<Crossing> crossings;
        FindCrossings(rawPoints, crossings);
        QList<Crossing> loops;
        if (!crossings.isEmpty()) {
            QList<Crossing> sourceCrossings;
            FindCrossings(source, sourceCrossings);
            // reversedBefore[k]: reversed raw segments among 0..k-1. A raw
            // segment that starts a copy and runs against its source segment
            // is where the offset folded back over itself.
            QList<int> reversedBefore(raw.size(), 0);
            for (qsizetype k = 0; k + 1 < raw.size(); ++k) {
                const RawPoint &p = raw[k];
                const DPoint2 along = raw[k + 1].point - p.point;
                const DPoint2 sourceAlong = source[p.segment + 1] - source[p.segment];
                const bool reversed = p.startsSegment && along.Dot(sourceAlong) < 0.0;
                reversedBefore[k + 1] = reversedBefore[k] + (reversed ? 1 : 0);
            }
            for (const Crossing &crossing : std::as_const(crossings)) {
                if (reversedBefore[crossing.j + 1] - reversedBefore[crossing.i] <= 0)
                    continue;
                const int first = raw[crossing.i].segment;
                const int last = raw[crossing.j].segment;
                bool sourceLoop = false;
                for (const Crossing &own : std::as_const(sourceCrossings))
                    sourceLoop = sourceLoop || (own.i >= first && own.j <= last);
                if (!sourceLoop)
                    loops.append(crossing);
            }
            std::sort(loops.begin(), loops.end(), [](const Crossing &a, const Crossing &b) {
                return a.i < b.i || (a.i == b.i && a.ti < b.ti);
            });
        }

        int nextPoint = 0;
        int currentSegment = 0;
        double currentT = -1.0;
        for (const Crossing &loop : std::as_const(loops)) {
            if (!(loop.i > currentSegment || (loop.i == currentSegment && loop.ti > currentT)))
                continue;
            for (int k = nextPoint; k <= loop.i; ++k)
                result.append(rawPoints[k]);
            result.append(loop.point);
            nextPoint = loop.j + 1;
            currentSegment = loop.j;
            currentT = loop.tj;
        }
        for (qsizetype k = nextPoint; k < rawPoints.size(); ++k)
            result.append(rawPoints[k]);
    }

    copy->ClearPrimsAndVerts();
    for (const DPoint2 &p : std::as_const(result)) {
        const Point2 point(float(p.x), float(p.y));
        if (!copy->verts.isEmpty()
            && openOffsetDistance(DPoint2(copy->verts.last().vx, copy->verts.last().vy), p)
                <= OpenOffsetSameMm)
            continue;
        copy->verts.append(VERT(point, Point2(1, 0), Point2(1, 0)));
        const int last = int(copy->verts.size()) - 1;
        if (last > 0)
            copy->prims.append(PRIM(PRIM_LINE, last - 1, last));
    }
    if (copy->verts.size() < 2)
        return nullptr;
    copy->MarkShapeDirty();
    copy->ComputeBounds();
    return copy.release();
}
