// Measuring and classifying a path: lengths, area, closing gaps, and the
// convex, circle, rectangle and arc-run tests.

#include "PathShape.h"

#include "shapes/OutputTolerance.h"
#include "core/GeometryTolerances.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

#include <QList>

#include <cmath>

namespace {

double measureDistance(const DPoint2 &a, const DPoint2 &b) { return (b - a).Length(); }

// Length of a cubic by a walk of equal parameter steps, the step halved until
// the start of the curve is flat within LengthFlatnessMm (and no further than
// LengthMaxHalvings allows).
double measureBezierLength(const DPoint2 &p0, const DPoint2 &p1, const DPoint2 &p2,
                           const DPoint2 &p3)
{
    double t = 1.0 / 3.0;
    DPoint2 atT = GetPointOnBezier(p0, p1, p2, p3, t);
    DPoint2 atTwoT = GetPointOnBezier(p0, p1, p2, p3, 2.0 * t);
    for (int halvings = 0;
         halvings < LengthMaxHalvings && DistanceFromLine(atT, p0, atTwoT) >= LengthFlatnessMm;
         ++halvings) {
        t *= 0.5;
        atTwoT = atT;
        atT = GetPointOnBezier(p0, p1, p2, p3, t);
    }
    const int steps = int(std::ceil(1.0 / t - LengthStepCountSlackUnitless));
    double length = 0.0;
    DPoint2 previous = p0;
    for (int i = 1; i <= steps; ++i) {
        const double u = i == steps ? 1.0 : std::min(1.0, i * t);
        const DPoint2 current = GetPointOnBezier(p0, p1, p2, p3, u);
        length += measureDistance(previous, current);
        previous = current;
    }
    return length;
}

} // namespace

double PathShape::PrimLength(int prim, const Matrix2 *matrix)
{
    const Matrix2 m = matrix ? *matrix : WorldTransform();
    const PRIM &p = prims[prim];
    const DPoint2 a = DPoint2(verts[p.p0].Pos()) * m;
    const DPoint2 b = DPoint2(verts[p.p1].Pos()) * m;
    if (p.T == PRIM_LINE)
        return measureDistance(a, b);
    const DPoint2 c0 = DPoint2(verts[p.p0].Out()) * m;
    const DPoint2 c1 = DPoint2(verts[p.p1].In()) * m;
    return measureBezierLength(a, c0, c1, b);
}

double PathShape::Length(const Matrix2 *matrix)
{
    const Matrix2 m = matrix ? *matrix : WorldTransform();
    double total = 0.0;
    for (int i = 0; i < prims.size(); ++i)
        total += PrimLength(i, &m);
    return total;
}

bool PathShape::IsLongerThan(float length)
{
    const Matrix2 world = WorldTransform();
    double sum = 0.0;
    for (const PRIM &prim : std::as_const(prims)) {
        sum += measureDistance(DPoint2(verts[prim.p0].Pos()) * world,
                               DPoint2(verts[prim.p1].Pos()) * world);
        if (sum >= length)
            return true;
    }
    return false;
}

float PathShape::ComputeArea(const Matrix2 *matrix)
{
    if (prims.size() < 2)
        return 0.0f;
    const Matrix2 m = matrix ? *matrix : WorldTransform();
    const float tolerance = OutputToleranceMm();
    double sum = 0.0;
    auto addEdge = [&sum](const Point2 &a, const Point2 &b) {
        sum += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    };
    QList<Point2> flat;
    Point2 pts[4];
    for (const PRIM &prim : std::as_const(prims)) {
        if (prim.T == PRIM_LINE) {
            addEdge(m.Map(verts[prim.p0].Pos()), m.Map(verts[prim.p1].Pos()));
        } else if (prim.T == PRIM_BEZIER) {
            MappedPrim(prim, m, pts);
            flat.clear();
            SubdivideBezier(pts[0], pts[1], pts[2], pts[3], tolerance, flat);
            for (qsizetype i = 1; i < flat.size(); ++i)
                addEdge(flat[i - 1], flat[i]);
        }
    }
    if (!IsClosed())
        addEdge(m.Map(verts[prims.last().p1].Pos()), m.Map(verts[prims.first().p0].Pos()));
    return float(sum * 0.5);
}

bool PathShape::Close(float tolerance, bool moveEnds)
{
    if (prims.size() < 2)
        return false;
    const Matrix2 world = WorldTransform();
    bool changed = false;
    int subpathStart = 0;
    for (int j = 0; j < prims.size(); ++j) {
        const int previous = j == 0 ? int(prims.size()) - 1 : j - 1;
        const int previousEnd = prims[previous].p1;
        const int start = prims[j].p0;
        if (start == previousEnd)
            continue;
        if (previousEnd == prims[subpathStart].p0) {
            subpathStart = j; // the subpath before closed itself
            continue;
        }
        const Point2 endPos = verts[previousEnd].Pos();
        const Point2 startPos = verts[start].Pos();
        const float gap = (world.Map(startPos) - world.Map(endPos)).Length();
        if (!(gap <= tolerance)) {
            subpathStart = j; // too far: the subpath before stays open
            continue;
        }
        if (moveEnds || gap < CloseMergeDistanceMm) {
            VERT &joint = verts[start];
            if (moveEnds)
                joint.SetPos((startPos + endPos) * 0.5f);
            joint.SetIn(verts[previousEnd].In());
            prims[previous].p1 = start;
        } else {
            prims.insert(j, PRIM(PRIM_LINE, previousEnd, start));
            ++j; // the primitive that was j now continues from the new line
        }
        changed = true;
    }
    if (changed) {
        // Merged ends may have moved, so the bounds are stale as well.
        SetFlags(ShapeFlag::closedDirty | ShapeFlag::sealedDirty | ShapeFlag::boundsDirty
                 | ShapeFlag::controlBoundsDirty);
        SetTabsDirty();
        MarkShapeDirty();
        ReindexVerts();
    }
    return changed;
}

bool PathShape::IsConvex() const
{
    const int n = int(prims.size());
    if (n == 0)
        return true;
    if (!AllPrimsAreLines())
        return false;
    bool positive = false;
    bool negative = false;
    for (int i = 0; i < n; ++i) {
        const PRIM &prim = prims[i];
        const Point2 a = verts[prim.p0].Pos();
        const Point2 b = verts[prim.p1].Pos();
        const Point2 c = verts[prims[(i + 1) % n].p1].Pos();
        const double cross
            = double(b.x - a.x) * double(c.y - b.y) - double(b.y - a.y) * double(c.x - b.x);
        if (cross > 0.0)
            positive = true;
        else if (cross < 0.0)
            negative = true;
        if (positive && negative)
            return false;
    }
    return true;
}

bool PathShape::AllPrimsAreLines() const
{
    for (const PRIM &prim : std::as_const(prims)) {
        if (prim.T != PRIM_LINE)
            return false;
    }
    return true;
}

bool PathShape::SinglePrimArc(int prim, const Matrix2 &world, DPoint2 &centre, double &radius) const
{
    const PRIM &p = prims[prim];
    if (p.T != PRIM_BEZIER)
        return false;
    const VERT &a = verts[p.p0];
    const VERT &b = verts[p.p1];
    return IsBezierArc(DPoint2(a.Pos()) * world, DPoint2(a.Out()) * world, DPoint2(b.In()) * world,
                       DPoint2(b.Pos()) * world, centre, radius);
}

bool PathShape::IsCircle()
{
    const int n = int(prims.size());
    if (n == 0)
        return true;
    const Point2 centre = GetBounds()->GetCenter();
    const Matrix2 world = WorldTransform();

    bool allBeziers = true;
    bool allLines = true;
    for (const PRIM &prim : std::as_const(prims)) {
        allBeziers = allBeziers && prim.T == PRIM_BEZIER;
        allLines = allLines && prim.T == PRIM_LINE;
    }
    if (allBeziers) {
        for (int i = 0; i < n; ++i) {
            DPoint2 arcCentre;
            double arcRadius = 0.0;
            if (!SinglePrimArc(i, world, arcCentre, arcRadius))
                return false;
            if (!arcCentre.ToPoint2().EpsilonCompare(centre, CircleCentreToleranceMm))
                return false;
        }
        return true;
    }
    if (!allLines)
        return false;

    float firstDistance = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Point2 a = world.Map(verts[prims[i].p0].Pos()) - centre;
        const Point2 b = world.Map(verts[prims[i].p1].Pos()) - centre;
        if (std::fabs(AngleBetween(a, b)) > CircleMaxSideAngleRadians)
            return false;
        const float distance = a.Length();
        if (i == 0)
            firstDistance = distance;
        else if (!(std::fabs(distance - firstDistance) < CircleRadiusToleranceMm))
            return false;
    }
    return true;
}

std::optional<std::array<Point2, 4>> PathShape::IsRectangle()
{
    if (GetTotalPrimCount() != 4 || !AllPrimsAreLines() || !SortPrimsIntoSequence())
        return std::nullopt;
    const Matrix2 world = WorldTransform();
    std::array<Point2, 4> corners;
    DPoint2 p[4];
    for (int i = 0; i < 4; ++i) {
        corners[size_t(i)] = world.Map(verts[prims[i].p0].Pos());
        p[i] = DPoint2(corners[size_t(i)]);
    }
    const DPoint2 bisect = (p[0] + p[2]) - (p[1] + p[3]);
    if (bisect.LengthSquared() > RectangleBisectToleranceMm2)
        return std::nullopt;
    const double d1 = (p[2] - p[0]).LengthSquared();
    const double d2 = (p[3] - p[1]).LengthSquared();
    if ((d1 + d2) * RectangleDiagonalRelativeTolerance < std::fabs(d1 - d2))
        return std::nullopt;
    return corners;
}

bool PathShape::IsAxisAlignedRectangle()
{
    const auto corners = IsRectangle();
    if (!corners)
        return false;
    const Point2 edge = (*corners)[1] - (*corners)[0];
    return std::fabs(edge.y) <= AxisAlignedToleranceMm
        || std::fabs(edge.x) <= AxisAlignedToleranceMm;
}

bool PathShape::GetBezierArcInfo(int prim, int &firstPrim, int &count, Point2 &centre,
                                 float &radius)
{
    const int n = int(prims.size());
    if (prim < 0 || prim >= n)
        return false;
    const Matrix2 world = WorldTransform();
    DPoint2 arcCentre;
    double arcRadius = 0.0;
    if (!SinglePrimArc(prim, world, arcCentre, arcRadius))
        return false;

    auto sameArc = [&](int index) {
        DPoint2 c;
        double r = 0.0;
        return SinglePrimArc(index, world, c, r)
            && std::fabs(r - arcRadius) <= ArcRunRadiusToleranceMm
            && (c - arcCentre).Length() <= ArcRunCentreToleranceMm;
    };
    count = 1;
    firstPrim = prim;
    for (int step = 1; step < n; ++step) {
        const int index = ((prim - step) % n + n) % n;
        if (!sameArc(index))
            break;
        ++count;
        firstPrim = index;
    }
    // A full ring is found by the backward walk alone; never count a
    // primitive twice.
    for (int step = 1; count < n; ++step) {
        const int index = (prim + step) % n;
        if (!sameArc(index))
            break;
        ++count;
    }
    centre = arcCentre.ToPoint2();
    radius = float(arcRadius);
    return true;
}
