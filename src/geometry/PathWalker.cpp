#include "PathWalker.h"

#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

#include <QDebug>

#include <algorithm>

namespace {

// The walking step of a cubic: 1/3, halved until the curve's start is flat
// within WalkerFlatnessMm.
float walkerBezierStep(const Point2 c[4])
{
    float s = 1.0f / 3.0f;
    Point2 a = GetPointOnBezier(c[0], c[1], c[2], c[3], s);
    Point2 b = GetPointOnBezier(c[0], c[1], c[2], c[3], 2.0f * s);
    for (int halvings = 0;
         halvings < WalkerMaxHalvings && !(DistanceFromLine(a, c[0], b) < WalkerFlatnessMm);
         ++halvings) {
        b = a;
        s *= 0.5f;
        a = GetPointOnBezier(c[0], c[1], c[2], c[3], s);
    }
    return s;
}

} // namespace

void PathWalker::SetShape(Shape *shape)
{
    path = shape ? shape->GetPath() : nullptr;
    walkedDist = 0.0f;
    primDist = 0.0f;
    primT = 0.0f;
    primIndex = 0;
    jumped = true;
}

bool PathWalker::ControlPoints(int index, Point2 out[4], bool &isBezier) const
{
    if (!path || index < 0 || index >= path->prims.size())
        return false;
    const PRIM &prim = path->prims.at(index);
    const qsizetype vertexCount = path->verts.size();
    if (prim.p0 < 0 || prim.p0 >= vertexCount || prim.p1 < 0 || prim.p1 >= vertexCount)
        return false;
    if (prim.T != PRIM_LINE && prim.T != PRIM_BEZIER)
        return false;
    const Matrix2 &m = path->XForm;
    const VERT &a = path->verts.at(prim.p0);
    const VERT &b = path->verts.at(prim.p1);
    out[0] = m.Map(a.Pos());
    out[1] = m.Map(a.Out());
    out[2] = m.Map(b.In());
    out[3] = m.Map(b.Pos());
    isBezier = prim.T == PRIM_BEZIER;
    return true;
}

void PathWalker::GetPoint(Point2 &pos) const
{
    static const char signature[] = "void PathWalker::GetPoint(Point2 &)";
    if (!path || primIndex < 0 || primIndex >= path->prims.size()) {
        qDebug("%s bad primIndex", signature);
        return;
    }
    const PRIM &prim = path->prims.at(primIndex);
    const qsizetype vertexCount = path->verts.size();
    if (prim.p0 < 0 || prim.p0 >= vertexCount) {
        qDebug("%s bad prim.p0 index", signature);
        return;
    }
    if (prim.p1 < 0 || prim.p1 >= vertexCount) {
        qDebug("%s bad prim.p1 index", signature);
        return;
    }
    Point2 c[4];
    bool isBezier = false;
    if (!ControlPoints(primIndex, c, isBezier)) {
        qDebug("%s bad prim type", signature);
        return;
    }
    pos = isBezier ? GetPointOnBezier(c[0], c[1], c[2], c[3], primT)
                   : GetPointOnLine(c[0], c[3], primT);
}

void PathWalker::PointAndDirection(const Point2 c[4], bool isBezier, float t, Point2 &pos,
                                   Point2 &dir)
{
    if (!isBezier) {
        pos = GetPointOnLine(c[0], c[3], t);
        dir = c[3] - c[0];
        return;
    }
    pos = GetPointOnBezier(c[0], c[1], c[2], c[3], t);
    // A collapsed end handle gives no direction at the very end.
    const bool collapsedEnd = (c[3] - c[2]).LengthSquared() < WalkerCollapsedHandleMm2;
    const float directionT = t > WalkerEndDirectionT && collapsedEnd ? WalkerEndDirectionT : t;
    dir = GetNormalOnBezier(c[0], c[1], c[2], c[3], directionT);
}

void PathWalker::GetPoint(Point2 &pos, Point2 &dir) const
{
    Point2 c[4];
    bool isBezier = false;
    if (ControlPoints(primIndex, c, isBezier))
        PointAndDirection(c, isBezier, primT, pos, dir);
}

void PathWalker::GetEndPoint(Point2 &pos) const
{
    Point2 dir;
    GetEndPoint(pos, dir);
}

void PathWalker::GetEndPoint(Point2 &pos, Point2 &dir) const
{
    Point2 c[4];
    bool isBezier = false;
    if (path && ControlPoints(int(path->prims.size()) - 1, c, isBezier))
        PointAndDirection(c, isBezier, 1.0f, pos, dir);
}

float PathWalker::ChordLength(int index) const
{
    if (!path || index < 0 || index >= path->prims.size())
        return 0.0f;
    const PRIM &prim = path->prims.at(index);
    const qsizetype vertexCount = path->verts.size();
    if (prim.p0 < 0 || prim.p0 >= vertexCount || prim.p1 < 0 || prim.p1 >= vertexCount)
        return 0.0f;
    return (path->verts.at(prim.p1).Pos() - path->verts.at(prim.p0).Pos()).Length();
}

bool PathWalker::GapBetween(int from, int to) const
{
    if (!path || from < 0 || to < 0 || from >= path->prims.size() || to >= path->prims.size())
        return false;
    const PRIM &a = path->prims.at(from);
    const PRIM &b = path->prims.at(to);
    if (b.p0 == a.p1)
        return false;
    const qsizetype vertexCount = path->verts.size();
    if (a.p1 < 0 || a.p1 >= vertexCount || b.p0 < 0 || b.p0 >= vertexCount)
        return true;
    return path->verts.at(a.p1).Pos() != path->verts.at(b.p0).Pos();
}

bool PathWalker::AdvanceToNextPrim()
{
    if (!path || path->prims.isEmpty())
        return false;
    walkedDist += NextPrimLength() - primDist;
    const int previous = primIndex;
    const bool stayed = StepToNextPrim();
    if (GapBetween(previous, primIndex))
        jumped = true;
    return stayed;
}

bool PathWalker::AdvanceToNextPrim_fast()
{
    jumped = false;
    if (!path || path->prims.isEmpty())
        return false;
    walkedDist += ChordLength(primIndex) - primDist;
    const int previous = primIndex;
    const bool stayed = StepToNextPrim();
    if (GapBetween(previous, primIndex))
        jumped = true;
    return stayed;
}

bool PathWalker::AdvanceBy_fast(float dist, bool allowBackwards)
{
    if (dist < 0.0f)
        return allowBackwards;
    if (dist == 0.0f)
        return true;
    jumped = false;
    if (dist <= WalkerMinAdvanceMm)
        return true;
    if (!path)
        return false;
    const int primCount = int(path->prims.size());
    bool result = true;
    double remaining = dist;
    // With wrap on, a path without length would never use the distance up.
    int primsWithoutLength = 0;
    while (remaining > double(WalkerMinAdvanceMm) && primIndex >= 0 && primIndex < primCount) {
        const float length = ChordLength(primIndex);
        if (double(length) > remaining + double(primDist)) {
            primDist += float(remaining);
            primT = primDist / length;
            walkedDist += float(remaining);
            return result;
        }
        const float rest = length - primDist;
        walkedDist += rest;
        remaining -= double(rest);
        primsWithoutLength = length > 0.0f ? 0 : primsWithoutLength + 1;
        const int previous = primIndex;
        primDist = 0.0f;
        primT = 0.0f;
        ++primIndex;
        if (primIndex >= primCount) {
            if (!wrap) {
                primIndex = primCount - 1;
                primT = 1.0f;
                primDist = length;
                return false;
            }
            primIndex = 0;
            result = false;
            if (primsWithoutLength > primCount)
                return false;
        }
        if (GapBetween(previous, primIndex))
            jumped = true;
    }
    return result;
}

float PathWalker::BezierLength(const Point2 &p0, const Point2 &p1, const Point2 &p2,
                               const Point2 &p3)
{
    const Point2 c[4] = { p0, p1, p2, p3 };
    const float s = walkerBezierStep(c);
    double length = 0.0;
    Point2 previous = p0;
    for (float t = 0.0f; t < 1.0f;) {
        t = std::min(1.0f, t + s);
        const Point2 current = GetPointOnBezier(p0, p1, p2, p3, t);
        length += (current - previous).Length();
        previous = current;
    }
    return float(length);
}

float PathWalker::NextPrimLength() const
{
    Point2 c[4];
    bool isBezier = false;
    if (!ControlPoints(primIndex, c, isBezier))
        return 0.0f;
    return isBezier ? BezierLength(c[0], c[1], c[2], c[3]) : (c[3] - c[0]).Length();
}

bool PathWalker::StepToNextPrim()
{
    primDist = 0.0f;
    primT = 0.0f;
    ++primIndex;
    if (primIndex < path->prims.size())
        return true;
    primIndex = 0;
    return false;
}

bool PathWalker::AdvanceBy(float dist, bool allowBackwards)
{
    // The walker never moves backwards.
    if (dist < 0.0f)
        return allowBackwards;
    if (!path)
        return false;
    const int primCount = int(path->prims.size());
    Point2 c[4];
    bool isBezier = false;

    if (dist == 0.0f) {
        if (primIndex >= primCount)
            return true;
        while (primIndex < primCount) {
            if (!ControlPoints(primIndex, c, isBezier))
                return false;
            const bool noChord = (c[3] - c[0]).Length() == 0.0f;
            const bool noHandles
                = !isBezier || ((c[1] - c[0]).Length() == 0.0f && (c[2] - c[3]).Length() == 0.0f);
            if (!(noChord && noHandles))
                return true;
            ++primIndex;
        }
        primIndex = 0;
        return false;
    }
    if (dist <= WalkerMinAdvanceMm)
        return true;

    double remaining = dist;
    // With wrap on, a path without length would never use the distance up.
    int primsWithoutLength = 0;
    while (remaining > double(WalkerMinAdvanceMm) && primIndex < primCount) {
        if (!ControlPoints(primIndex, c, isBezier))
            return false;
        double used = 0.0;
        if (!isBezier) {
            const float length = (c[3] - c[0]).Length();
            if (double(length) > remaining + double(primDist)) {
                primDist += float(remaining);
                primT = primDist / length;
                walkedDist += float(remaining);
                return true;
            }
            used = double(length) - double(primDist);
            primT = 1.0f;
        } else {
            const float step = walkerBezierStep(c);
            float t = primT;
            Point2 previous = GetPointOnBezier(c[0], c[1], c[2], c[3], t);
            while (t < 1.0f) {
                const float next = std::min(1.0f, t + step);
                const Point2 current = GetPointOnBezier(c[0], c[1], c[2], c[3], next);
                const double chord = (current - previous).Length();
                if (remaining <= used + chord) {
                    // The point lies inside this chord: interpolate along it.
                    const double f = (remaining - used) / chord;
                    primT = float(double(t) + double(next - t) * f);
                    used += chord * f;
                    break;
                }
                used += chord;
                primT = next;
                t = next;
                previous = current;
            }
        }
        remaining -= used;
        walkedDist += float(used);
        if (primT < 1.0f) {
            primDist += float(used);
            continue;
        }
        primsWithoutLength = used > 0.0 ? 0 : primsWithoutLength + 1;
        if (primsWithoutLength > primCount)
            return false;
        if (!StepToNextPrim() && !wrap)
            return false;
    }
    return true;
}
