// Geometry of one Step of a medial axis: points, clearance, right-side
// contacts and the place where the clearance reaches a given distance.
#include "geometry/MedialAxis.h"

#include "core/GeometryTolerances.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int StepBisectRounds = 40;

bool stepVertexValid(const MedialAxis &axis, int v) { return v >= 0 && v < axis.vertices.size(); }

const Segment2D *stepEdge(const MedialAxis &axis, int e)
{
    return e >= 0 && e < axis.edges.size() ? &axis.edges[e] : nullptr;
}

DPoint2 stepClosestPointOnSite(const SiteSegment &site, const DPoint2 &p)
{
    const DPoint2 d = site.b - site.a;
    const double l2 = d.LengthSquared();
    if (l2 < MedialZeroMm)
        return site.a;
    const double tau = std::clamp((p - site.a).Dot(d) / l2, 0.0, 1.0);
    return site.a + d * tau;
}

// The edge's own parameter for a step parameter t.
double stepEdgeParam(const Step &s, const Segment2D &e, double t)
{
    return s.startVertex == e.vertex0 ? t : 1.0 - t;
}

} // namespace

DPoint2 evalParabolicArc(const DPoint2 &focus, const DPoint2 &a, const DPoint2 &b, double t0,
                         double t1, double t)
{
    const double s = t0 + t * (t1 - t0);
    const DPoint2 d = b - a;
    const DPoint2 q = a + d * s;
    const double length = d.Length();
    if (length < MedialZeroMm)
        return (q + focus) * 0.5;
    DPoint2 n(-d.y / length, d.x / length);
    const double h = (focus - a).Dot(n);
    if (std::fabs(h) < MedialFocusOnDirectrixMm)
        return q;
    const double k = (q - focus).LengthSquared() / (2.0 * std::fabs(h));
    if (h < 0.0)
        n = -n;
    return q + n * k;
}

DPoint2 evalParabolicArc(const Segment2D &edge, double t)
{
    return evalParabolicArc(edge.focus, edge.pointA, edge.pointB, edge.t0, edge.t1, t);
}

DPoint2 Step::Chord(const MedialAxis &axis) const
{
    if (!stepVertexValid(axis, startVertex) || !stepVertexValid(axis, endVertex))
        return DPoint2();
    return axis.vertices[endVertex].pos - axis.vertices[startVertex].pos;
}

DPoint2 Step::Perp(const MedialAxis &axis) const
{
    const DPoint2 c = Chord(axis);
    const double length = c.Length();
    if (length < MedialZeroMm)
        return DPoint2();
    return DPoint2(c.y / length, -c.x / length);
}

DPoint2 Step::RightSideContact(const MedialAxis &axis, const DPoint2 &p) const
{
    const Segment2D *e = stepEdge(axis, edge);
    if (!e || e->site0 < 0 || e->site0 >= axis.sites.size() || e->site1 < 0
        || e->site1 >= axis.sites.size())
        return p;
    DPoint2 u = Chord(axis);
    const double length = u.Length();
    if (length < MedialZeroMm)
        return p;
    u = u / length;
    const DPoint2 c0 = stepClosestPointOnSite(axis.sites[e->site0], p);
    const DPoint2 c1 = stepClosestPointOnSite(axis.sites[e->site1], p);
    const DPoint2 right(u.y, -u.x);
    const double g0 = (c0 - p).Dot(right);
    const double g1 = (c1 - p).Dot(right);
    return g1 < g0 ? c0 : c1;
}

DPoint2 Step::CachedContact(const MedialAxis &axis, JUNCT end) const
{
    if (end == JUNCT_START) {
        if (startContactCached)
            return startContact;
        return stepVertexValid(axis, startVertex)
            ? RightSideContact(axis, axis.vertices[startVertex].pos)
            : DPoint2();
    }
    if (endContactCached)
        return endContact;
    return stepVertexValid(axis, endVertex) ? RightSideContact(axis, axis.vertices[endVertex].pos)
                                            : DPoint2();
}

double Step::EndRadius(const MedialAxis &axis) const
{
    return stepVertexValid(axis, endVertex) ? axis.vertices[endVertex].radius : 0.0;
}

bool Step::WithinOffset(const MedialAxis &axis, double d) const
{
    const Segment2D *e = stepEdge(axis, edge);
    if (!e || !stepVertexValid(axis, endVertex))
        return false;
    const double rEnd = axis.vertices[endVertex].radius;
    if (d >= rEnd)
        return false;
    if (e->kind != 3)
        return true;
    const DPoint2 dir = e->pointB - e->pointA;
    const double length = dir.Length();
    if (length <= MedialZeroMm)
        return true;
    const DPoint2 fa = e->focus - e->pointA;
    const double u = fa.Dot(dir) / (length * length);
    if (std::min(e->t0, e->t1) <= u && u <= std::max(e->t0, e->t1)) {
        const double h = (dir.x / length) * fa.y - fa.x * (dir.y / length);
        return d < std::fabs(h) / 2.0;
    }
    const double rStart
        = stepVertexValid(axis, startVertex) ? axis.vertices[startVertex].radius : 0.0;
    return d < std::min(rStart, rEnd);
}

DPoint2 Step::Midpoint(const MedialAxis &axis, double t) const
{
    const Segment2D *e = stepEdge(axis, edge);
    if (!e || startVertex < 0 || endVertex < 0 || !stepVertexValid(axis, startVertex)
        || !stepVertexValid(axis, endVertex))
        return DPoint2();
    if (e->kind == 3)
        return evalParabolicArc(*e, stepEdgeParam(*this, *e, t));
    const DPoint2 a = axis.vertices[startVertex].pos;
    return a + (axis.vertices[endVertex].pos - a) * t;
}

double Step::MidRadius(const MedialAxis &axis, double t) const
{
    const Segment2D *e = stepEdge(axis, edge);
    if (!e)
        return 0.0;
    const bool both = stepVertexValid(axis, startVertex) && stepVertexValid(axis, endVertex);
    if (e->kind == 2) {
        if (!both)
            return 0.0;
        const DPoint2 a = axis.vertices[startVertex].pos;
        const DPoint2 m = a + (axis.vertices[endVertex].pos - a) * t;
        const DPoint2 c = RightSideContact(axis, a);
        return (m - c).Length();
    }
    if (e->kind == 3) {
        const DPoint2 p = both ? evalParabolicArc(*e, stepEdgeParam(*this, *e, t)) : DPoint2();
        return (p - e->focus).Length();
    }
    if (!both)
        return 0.0;
    const double r0 = axis.vertices[startVertex].radius;
    return r0 + t * (axis.vertices[endVertex].radius - r0);
}

DPoint2 Step::OffsetPoint(const MedialAxis &axis, double d) const
{
    if (!stepVertexValid(axis, endVertex))
        return DPoint2();
    const MedialVertex &end = axis.vertices[endVertex];
    const double r = end.radius;
    if (end.edges.size() != 1 || r >= MedialZeroMm) {
        if (r < MedialZeroMm)
            return end.pos;
        const DPoint2 c = RightSideContact(axis, end.pos);
        return c + (end.pos - c) * (d / r);
    }
    const double t = FindCrossingT(axis, d);
    if (t < 0.0)
        return end.pos;
    return Midpoint(axis, t);
}

namespace {

double stepBisect(const Step &s, const MedialAxis &axis, double d, double hi)
{
    double rlo = s.MidRadius(axis, 0.0);
    if (std::fabs(rlo - d) < MedialZeroMm)
        return 0.0;
    double lo = 0.0;
    for (int round = 0; round < StepBisectRounds; ++round) {
        const double mid = 0.5 * (lo + hi);
        const double rm = s.MidRadius(axis, mid);
        if (std::fabs(rm - d) < MedialZeroMm)
            return mid;
        if ((rm - d) * (rlo - d) < 0.0) {
            hi = mid;
        } else {
            lo = mid;
            rlo = rm;
        }
    }
    return 0.5 * (lo + hi);
}

bool stepInRootWindow(double r) { return r >= MedialRootLowT && r <= MedialRootHighT; }

} // namespace

double Step::FindCrossingT(const MedialAxis &axis, double d) const
{
    const Segment2D *e = stepEdge(axis, edge);
    if (!e)
        return -1.0;
    const bool both = stepVertexValid(axis, startVertex) && stepVertexValid(axis, endVertex);
    if (e->kind == 2) {
        if (!both)
            return -1.0;
        const DPoint2 s = axis.vertices[startVertex].pos;
        const DPoint2 c = RightSideContact(axis, s);
        const DPoint2 dir = axis.vertices[endVertex].pos - s;
        const double l = dir.LengthSquared();
        if (l < MedialZeroMm)
            return -1.0;
        const DPoint2 f = s - c;
        const double h = 2.0 * dir.Dot(f);
        const double disc = h * h - 4.0 * l * (f.LengthSquared() - d * d);
        if (disc < 0.0)
            return -1.0;
        const double root = std::sqrt(disc);
        const double r1 = (-h - root) / (2.0 * l);
        if (stepInRootWindow(r1))
            return std::clamp(r1, 0.0, 1.0);
        const double r2 = (root - h) / (2.0 * l);
        if (stepInRootWindow(r2))
            return std::clamp(r2, 0.0, 1.0);
        return -1.0;
    }
    if (e->kind == 3) {
        const double r0 = MidRadius(axis, 0.0);
        const double r1 = MidRadius(axis, 1.0);
        if ((r0 > d) == (r1 > d)) {
            if (!(r0 > d))
                return -1.0;
            const double v = ParabolicVertexT(axis);
            if (v <= 0.0 || v >= 1.0)
                return -1.0;
            if (MidRadius(axis, v) < d)
                return stepBisect(*this, axis, d, v);
            return -1.0;
        }
        if (std::fabs(r0 - d) < MedialZeroMm)
            return 0.0;
        return stepBisect(*this, axis, d, 1.0);
    }
    if (!both)
        return -1.0;
    const double r0 = axis.vertices[startVertex].radius;
    const double r1 = axis.vertices[endVertex].radius;
    if (std::fabs(r1 - r0) < MedialZeroMm)
        return -1.0;
    const double t = (d - r0) / (r1 - r0);
    if (t < 0.0 || t > 1.0)
        return -1.0;
    return t;
}

double Step::ParabolicVertexT(const MedialAxis &axis) const
{
    const Segment2D *e = stepEdge(axis, edge);
    if (!e || e->kind != 3)
        return -1.0;
    const DPoint2 dir = e->pointB - e->pointA;
    const double l2 = dir.LengthSquared();
    if (l2 < MedialZeroMm)
        return -1.0;
    const double u = (e->focus - e->pointA).Dot(dir) / l2;
    if (u < std::min(e->t0, e->t1) || u > std::max(e->t0, e->t1)
        || std::fabs(e->t1 - e->t0) < MedialZeroMm)
        return -1.0;
    const double v = (u - e->t0) / (e->t1 - e->t0);
    return startVertex == e->vertex0 ? v : 1.0 - v;
}

bool Step::FindCrossingPoint(const MedialAxis &axis, double d, DPoint2 &out) const
{
    const double t = FindCrossingT(axis, d);
    if (t < 0.0)
        return false;
    out = Midpoint(axis, t);
    return true;
}

bool Step::IsFocusSideOnRight(const MedialAxis &axis) const
{
    const Segment2D *e = stepEdge(axis, edge);
    if (!e || e->kind != 3)
        return false;
    DPoint2 dir = Chord(axis);
    const double a = dir.Length();
    double b = 0.0;
    DPoint2 prevChord;
    if (prev >= 0 && prev < axis.steps.size()) {
        prevChord = axis.steps[prev].Chord(axis);
        b = prevChord.Length();
    }
    if (b > MedialZeroMm && a < 0.01 * b) {
        dir = prevChord;
    } else if (a < MedialZeroMm && next >= 0 && next < axis.steps.size()) {
        const DPoint2 nextChord = axis.steps[next].Chord(axis);
        if (nextChord.Length() >= MedialZeroMm)
            dir = nextChord;
    }
    const double length = dir.Length();
    if (length < MedialZeroMm || !stepVertexValid(axis, startVertex)
        || !stepVertexValid(axis, endVertex))
        return false;
    const DPoint2 u = dir / length;
    const DPoint2 m = (axis.vertices[startVertex].pos + axis.vertices[endVertex].pos) * 0.5;
    return (e->focus - m).Dot(DPoint2(u.y, -u.x)) > 0.0;
}
