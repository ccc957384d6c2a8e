// Turning a path into cutting geometry with holding features: tab offsets,
// pieces broken at the tabs, perforated copies, and lead moves. Distances
// run along the straight chord of each primitive; new vertices are plain
// corners and new primitives lines.

#include "PathShape.h"

#include "geometry/SpatialPrimQuery.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/OutputTolerance.h"
#include "core/GeometryTolerances.h"

#include "core/Check.h"
#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// One straight world segment of a path, of non-zero length.
struct TabsSegment {
    Point2 a;
    Point2 b;
    double length = 0.0;
};

QList<TabsSegment> tabsWorldSegments(const PathShape &path)
{
    const Matrix2 world = GetShapeWorldTransform(&path);
    QList<TabsSegment> segments;
    segments.reserve(path.prims.size());
    for (const PRIM &prim : std::as_const(path.prims)) {
        const Point2 a = world.Map(path.verts[prim.p0].Pos());
        const Point2 b = world.Map(path.verts[prim.p1].Pos());
        const double length = (DPoint2(b) - DPoint2(a)).Length();
        if (length > 0.0)
            segments.append({ a, b, length });
    }
    return segments;
}

double tabsTotalLength(const QList<TabsSegment> &segments)
{
    double total = 0.0;
    for (const TabsSegment &segment : segments)
        total += segment.length;
    return total;
}

Point2 tabsPointAlong(const TabsSegment &segment, double distance)
{
    const double t = distance / segment.length;
    return Point2(float(double(segment.a.x) + t * (double(segment.b.x) - segment.a.x)),
                  float(double(segment.a.y) + t * (double(segment.b.y) - segment.a.y)));
}

// A line from p to q in path, starting at its last vertex when that lies at p.
void tabsEmitLine(PathShape &path, const Point2 &p, const Point2 &q)
{
    if (p == q)
        return;
    int start;
    if (!path.verts.isEmpty() && path.verts.last().Pos() == p) {
        start = int(path.verts.size()) - 1;
    } else {
        path.verts.append(VERT(p));
        start = int(path.verts.size()) - 1;
    }
    path.verts.append(VERT(q));
    path.prims.append(PRIM(PRIM_LINE, start, int(path.verts.size()) - 1));
}

// A new path with the source's common state whose vertices will be world
// positions: its transform is the identity and its tab points are mapped to
// the world, so nothing is transformed twice.
PathShape *tabsWorldResult(const PathShape &source)
{
    auto *result = new PathShape;
    source.CopyPropertiesTo(result);
    const Matrix2 world = GetShapeWorldTransform(&source);
    if (!world.IsIdentity()) {
        for (Point2 &tab : result->tabs)
            tab = world.Map(tab);
        for (Point2 &tab : result->previewTabs)
            tab = world.Map(tab);
        result->XForm = Matrix2();
    }
    result->SetFlags(ShapeFlag::ChangedMask);
    return result;
}

// Dashes along the segments into result. cutting and remaining give the phase
// the walk starts in.
void tabsPerforate(const QList<TabsSegment> &segments, double cutLength, double gapLength,
                   bool cutting, double remaining, PathShape &result)
{
    for (const TabsSegment &segment : segments) {
        Point2 p = segment.a;
        double rest = segment.length;
        while (remaining < rest) {
            const Point2 q = tabsPointAlong(segment, segment.length - rest + remaining);
            if (cutting)
                tabsEmitLine(result, p, q);
            rest -= remaining;
            cutting = !cutting;
            remaining = cutting ? cutLength : gapLength;
            p = q;
        }
        if (cutting)
            tabsEmitLine(result, p, segment.b);
        remaining -= rest;
        if (remaining <= 0.0) {
            cutting = !cutting;
            remaining = cutting ? cutLength : gapLength;
        }
    }
}

// The direction of v turned by angle (radians, counter-clockwise), of unit
// length; exact for a zero turn of an axis-aligned v.
Point2 tabsRotated(const Point2 &v, float angle)
{
    const DPoint2 d = DPoint2(v).Normalized();
    const double c = std::cos(double(angle));
    const double s = std::sin(double(angle));
    return Point2(float(d.x * c - d.y * s), float(d.x * s + d.y * c));
}

struct TabsStretch {
    bool tab = false;
    double length = 0.0;
};

// Lays the stretches along the segments, one new path per stretch; the last
// stretch takes whatever length is left.
QList<PathShape *> tabsLayStretches(const QList<TabsSegment> &segments,
                                    const QList<TabsStretch> &plan)
{
    QList<PathShape *> pieces;
    if (plan.isEmpty())
        return pieces;
    qsizetype index = 0;
    double remaining = plan[0].length;
    auto startPiece = [&plan](qsizetype i) {
        auto *piece = new PathShape;
        piece->tabPiece = plan[i].tab;
        return piece;
    };
    PathShape *piece = startPiece(0);
    for (const TabsSegment &segment : segments) {
        Point2 p = segment.a;
        double rest = segment.length;
        while (remaining < rest && index + 1 < plan.size()) {
            const Point2 q = tabsPointAlong(segment, segment.length - rest + remaining);
            if (!plan[index].tab)
                tabsEmitLine(*piece, p, q);
            pieces.append(piece);
            ++index;
            piece = startPiece(index);
            rest -= remaining;
            remaining = plan[index].length;
            p = q;
        }
        if (!plan[index].tab)
            tabsEmitLine(*piece, p, segment.b);
        remaining -= rest;
    }
    pieces.append(piece);
    return pieces;
}

// Cut and tab stretches with each tab tabWidth wide and centred on its tab
// position; false when the path has no tab on it.
bool tabsPlan(PathShape &path, float tabWidth, const QList<TabsSegment> &segments,
              QList<TabsStretch> &plan)
{
    plan.clear();
    if (path.Tabs(false, false).isEmpty())
        return false;
    CORE_CHECK(
        tabWidth > 0.0f && std::isfinite(tabWidth),
        qWarning("PathShape::genTabs: the tab width %g is not a positive length", double(tabWidth));
        return false);
    const QList<float> offsets = path.genTabOffsets(tabWidth);
    if (offsets.isEmpty())
        return false;

    const double total = tabsTotalLength(segments);
    if (!(total > 0.0))
        return false;
    // The offsets are measured on the stored positions and the stretches are
    // laid in the world: scale one to the other.
    double stored = 0.0;
    for (const PRIM &prim : std::as_const(path.prims))
        stored
            += (DPoint2(path.verts[prim.p1].Pos()) - DPoint2(path.verts[prim.p0].Pos())).Length();
    const double scale = stored > 0.0 ? total / stored : 1.0;

    const bool sealed = path.IsSealed();
    const double half = 0.5 * double(tabWidth);
    QList<std::pair<double, double>> intervals;
    double position = 0.0;
    for (const float offset : offsets) {
        position += double(offset);
        const double centre = position * scale;
        double from = centre - half;
        double to = centre + half;
        if (sealed) {
            if (to - from >= total) {
                intervals.append({ 0.0, total });
                continue;
            }
            const double shift = std::floor(from / total) * total;
            from -= shift;
            to -= shift;
            if (to > total) {
                intervals.append({ from, total });
                intervals.append({ 0.0, to - total });
            } else {
                intervals.append({ from, to });
            }
        } else {
            from = std::clamp(from, 0.0, total);
            to = std::clamp(to, 0.0, total);
            if (to > from)
                intervals.append({ from, to });
        }
    }
    if (intervals.isEmpty())
        return false;
    std::sort(intervals.begin(), intervals.end());

    double cursor = 0.0;
    for (const auto &[from, to] : std::as_const(intervals)) {
        if (to <= cursor)
            continue; // inside a tab already laid
        if (from > cursor)
            plan.append({ false, from - cursor });
        const double start = std::max(from, cursor);
        if (!plan.isEmpty() && plan.last().tab)
            plan.last().length += to - start; // overlapping tabs make one
        else
            plan.append({ true, to - start });
        cursor = to;
    }
    if (total > cursor)
        plan.append({ false, total - cursor });
    return true;
}

} // namespace

QList<float> PathShape::genTabOffsets(float tolerance)
{
    QList<float> result;
    const QList<Point2> tabList = Tabs(false, false);
    const int n = int(prims.size());
    if (tabList.isEmpty() || n == 0)
        return result;

    SpatialPrimQuery query(TabQueryDivisions);
    query.SetShapes(QList<PathShape *> { this }, SpatialPrimQuery::PrimAll, false);
    const Matrix2 world = WorldTransform();
    const float radius = 0.5f * tolerance + 0.5f * OutputToleranceMm();

    QList<QList<float>> onPrim(n);
    QSet<SpatialPrimEntry> near;
    QList<int> candidates;
    for (const Point2 &tab : tabList) {
        const Point2 t = world.Map(tab);
        query.ShapesNear(t, radius, near);
        candidates.clear();
        for (const SpatialPrimEntry &entry : std::as_const(near)) {
            if (entry.path == this && entry.index >= 0 && entry.index < n)
                candidates.append(entry.index);
        }
        // A fixed order, so ties (a tab on a shared vertex) always go alike.
        std::sort(candidates.begin(), candidates.end());
        int best = -1;
        float bestDistance = 0.0f;
        float bestT = 0.0f;
        for (const int index : std::as_const(candidates)) {
            float u = 0.0f;
            const float distance = DistanceFromLine(t, verts[prims[index].p0].Pos(),
                                                    verts[prims[index].p1].Pos(), u);
            if (!(distance <= tolerance) || u < TabFootMinT || u > TabFootMaxT)
                continue;
            if (best < 0 || distance <= bestDistance) {
                best = index;
                bestDistance = distance;
                bestT = u;
            }
        }
        if (best >= 0)
            onPrim[best].append(bestT);
    }

    double sinceLast = 0.0;
    for (int i = 0; i < n; ++i) {
        const double length
            = (DPoint2(verts[prims[i].p1].Pos()) - DPoint2(verts[prims[i].p0].Pos())).Length();
        QList<float> &us = onPrim[i];
        if (us.isEmpty()) {
            sinceLast += length;
            continue;
        }
        std::sort(us.begin(), us.end());
        result.append(float(sinceLast + length * double(us.first())));
        for (qsizetype k = 1; k < us.size(); ++k)
            result.append(float(length * double(us[k] - us[k - 1])));
        sinceLast = length * (1.0 - double(us.last()));
    }
    return result;
}

void PathShape::Append(const PathShape *other)
{
    if (!other)
        return;
    const int offset = int(verts.size());
    verts.append(other->verts);
    for (PRIM prim : std::as_const(other->prims)) {
        prim.p0 += offset;
        prim.p1 += offset;
        prims.append(prim);
    }
    SetFlags(ShapeFlag::boundsDirty);
}

void PathShape::Append(const QList<PathShape *> &pieces)
{
    qsizetype vertCount = verts.size();
    qsizetype primCount = prims.size();
    for (const PathShape *piece : pieces) {
        if (piece) {
            vertCount += piece->verts.size();
            primCount += piece->prims.size();
        }
    }
    verts.reserve(vertCount);
    prims.reserve(primCount);
    for (const PathShape *piece : pieces)
        Append(piece);
}

PathShape *PathShape::GeneratePerforation(float cutLength, float gapLength, float firstCut)
{
    PathShape *result = tabsWorldResult(*this);
    const QList<TabsSegment> segments = tabsWorldSegments(*this);
    const double total = tabsTotalLength(segments);
    if (segments.isEmpty())
        return result;

    const double cut = cutLength;
    const double gap = gapLength;
    const double first = firstCut > 0.0f ? double(firstCut) : cut;
    const bool valid = cut > 0.0 && gap >= 0.0 && std::isfinite(cut) && std::isfinite(gap)
        && std::isfinite(first);
    // Nothing is dropped on bad input: the path comes back uncut.
    CORE_CHECK(valid && total / (cut + gap) <= PerforationMaxDashes,
               qWarning("PathShape::GeneratePerforation: cannot perforate %g mm with dashes of "
                        "%g mm and gaps of %g mm",
                        total, cut, gap);
               tabsPerforate(segments, total + 1.0, 0.0, true, total + 1.0, *result);
               return result);

    bool cutting = true;
    double remaining = first;
    if (IsLongerThan(cutLength + gapLength)) {
        remaining = first;
    } else if (IsLongerThan(2.0f * gapLength)) {
        cutting = false;
        remaining = gap;
    }
    tabsPerforate(segments, cut, gap, cutting, remaining, *result);
    return result;
}

QList<PathShape *> PathShape::genTabs(float tabWidth, float, float)
{
    const QList<TabsSegment> segments = tabsWorldSegments(*this);
    QList<TabsStretch> plan;
    if (!tabsPlan(*this, tabWidth, segments, plan))
        return {};
    return tabsLayStretches(segments, plan);
}

PathShape *PathShape::GenerateTabs(float tabWidth, float a, float b)
{
    PathShape *result = tabsWorldResult(*this);
    QList<PathShape *> pieces = genTabs(tabWidth, a, b);
    if (pieces.isEmpty()) {
        // No tab on the path: it comes back whole, without openings.
        const QList<TabsSegment> segments = tabsWorldSegments(*this);
        pieces = tabsLayStretches(segments, { { false, tabsTotalLength(segments) } });
    }
    result->Append(pieces);
    qDeleteAll(pieces);
    result->ReindexVerts();
    return result;
}

PathShape *PathShape::GenerateTabsWithPerf(float tabWidth, float a, float b, float cutLength,
                                           float gapLength, float firstCut)
{
    PathShape *result = tabsWorldResult(*this);
    QList<PathShape *> pieces = genTabs(tabWidth, a, b);
    if (pieces.isEmpty()) {
        const QList<TabsSegment> segments = tabsWorldSegments(*this);
        pieces = tabsLayStretches(segments, { { false, tabsTotalLength(segments) } });
    }
    for (PathShape *piece : std::as_const(pieces)) {
        if (piece->tabPiece) {
            result->Append(piece);
        } else {
            PathShape *dashes = piece->GeneratePerforation(cutLength, gapLength, firstCut);
            result->Append(dashes);
            delete dashes;
        }
        delete piece;
    }
    return result;
}

void PathShape::AddLeads(bool leadIn, bool leadOut, float length, float angle, LEAD_STYLE style)
{
    if (!leadIn && !leadOut)
        return;
    if (prims.isEmpty())
        return;
    CORE_CHECK(length > 0.0f && std::isfinite(length) && std::isfinite(angle),
               qWarning("PathShape::AddLeads: a lead of %g mm at %g degrees cannot be made",
                        double(length), double(angle));
               return);

    const Matrix2 world = WorldTransform();
    // Leads are built in the world and stored in shape coordinates like the
    // rest of the path.
    const Matrix2 toShape = world.Inverse();
    const float turn = (ComputeArea() < 0.0f ? angle : -angle) * RadiansPerDegreeFloat;
    enum class Kind { None, Line, Arc };
    Kind kind = Kind::None;
    if (style == LEAD_LINE || std::fabs(angle) < LeadStraightMaxAngleDegrees)
        kind = Kind::Line;
    else if (style == LEAD_ARC)
        kind = Kind::Arc;

    // The arc of the given sweep about the origin, flattened, moved so that
    // its start (or end) lies at anchor.
    auto arcPoints = [&](float a0, float a1, const Point2 &anchor, bool anchorAtEnd) {
        QList<Point2> pieces;
        QList<Point2> flat;
        if (MakeBezierArc(Point2(0.0f, 0.0f), length / turn, a0, a1, pieces) < 1)
            return flat;
        const Point2 shift = anchor - (anchorAtEnd ? pieces.last() : pieces.first());
        QList<Point2> piece;
        for (qsizetype i = 0; i + 3 < pieces.size(); i += 4) {
            piece.clear();
            SubdivideBezier(pieces[i] + shift, pieces[i + 1] + shift, pieces[i + 2] + shift,
                            pieces[i + 3] + shift, OutputToleranceMm(), piece);
            if (!flat.isEmpty())
                piece.removeFirst();
            flat.append(piece);
        }
        return flat;
    };
    auto addVertex = [&](const Point2 &worldPoint) {
        verts.append(VERT(toShape.Map(worldPoint)));
        return int(verts.size()) - 1;
    };

    if (leadIn && kind != Kind::None) {
        const int startVertex = prims.first().p0;
        const Point2 i = world.Map(verts[startVertex].Pos());
        const Point2 h = world.Map(verts[prims.first().p1].Pos());
        const float phi = std::atan2(i.y - h.y, i.x - h.x);
        QList<Point2> chain;
        if (kind == Kind::Arc) {
            chain = arcPoints(phi + float(PI / 2) - turn, phi + float(PI / 2), i, true);
            if (!chain.isEmpty())
                chain.removeLast(); // that is i itself
        }
        if (chain.isEmpty())
            chain.append(i + tabsRotated(i - h, -turn) * length);
        QList<PRIM> lead;
        int from = addVertex(chain.first());
        for (qsizetype k = 1; k < chain.size(); ++k) {
            const int to = addVertex(chain[k]);
            lead.append(PRIM(PRIM_LINE, from, to));
            from = to;
        }
        lead.append(PRIM(PRIM_LINE, from, startVertex));
        prims = QList<PRIM>(lead) + prims;
    }

    if (leadOut && kind != Kind::None) {
        const int endVertex = prims.last().p1;
        const Point2 k = world.Map(verts[prims.last().p0].Pos());
        const Point2 j = world.Map(verts[endVertex].Pos());
        const float psi = std::atan2(j.y - k.y, j.x - k.x);
        QList<Point2> chain;
        if (kind == Kind::Arc) {
            chain = arcPoints(psi - float(PI / 2), psi - float(PI / 2) + turn, j, false);
            if (!chain.isEmpty())
                chain.removeFirst(); // that is j itself
        }
        if (chain.isEmpty())
            chain.append(j + tabsRotated(j - k, turn) * length);
        int from = endVertex;
        for (const Point2 &p : std::as_const(chain)) {
            const int to = addVertex(p);
            prims.append(PRIM(PRIM_LINE, from, to));
            from = to;
        }
    }
    MarkTransformChanged();
}
