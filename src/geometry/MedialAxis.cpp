#include "geometry/MedialAxis.h"

#include "geometry/MedialProgressCB.h"

#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"

#include "core/CheckPointTimer.h"
#include "core/DRect2.h"
#include "core/GeometryTolerances.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Share of the outer bounds' diagonal used as the chord tolerance of curves.
constexpr double AxisFlattenShareOfDiagonal = 0.004;
// Halving a cubic deeper than this only follows bad input (NaN, infinity).
constexpr int AxisFlattenMaxDepth = 30;
// Progress is asked once per this many vertices or edges.
constexpr int AxisProgressStride = 64;

struct AxisInterval {
    double yMin = 0.0;
    double yMax = 0.0;
    int j = 0; // the edge runs from point p to point j
    int p = 0;
};

struct AxisIntervalNode {
    double yMin = 0.0;
    double yMax = 0.0;
    int left = -1;
    int right = -1;
    int record = -1; // a leaf's record
};

// One flattened boundary loop with its inside test.
struct AxisLoop {
    QList<DPoint2> points;
    QList<SiteSource> sources;
    DRect2 bounds;
    bool indexed = false;
    std::vector<AxisInterval> records;
    std::vector<AxisIntervalNode> nodes;
    int root = -1;
    int firstSite = 0;
    int siteCount = 0;

    int build(int lo, int hi)
    {
        AxisIntervalNode node;
        if (hi - lo == 1) {
            node.record = lo;
            node.yMin = records[size_t(lo)].yMin;
            node.yMax = records[size_t(lo)].yMax;
        } else {
            const int mid = (lo + hi) / 2;
            node.left = build(lo, mid);
            node.right = build(mid, hi);
            node.yMin = std::min(nodes[size_t(node.left)].yMin, nodes[size_t(node.right)].yMin);
            node.yMax = std::max(nodes[size_t(node.left)].yMax, nodes[size_t(node.right)].yMax);
        }
        nodes.push_back(node);
        return int(nodes.size()) - 1;
    }

    void index()
    {
        const qsizetype n = points.size();
        if (n < 2)
            return;
        bounds = DRect2(points[0]);
        for (const DPoint2 &p : std::as_const(points))
            bounds.Include(p);
        records.clear();
        for (qsizetype j = 0; j < n; ++j) {
            const qsizetype p = (j + n - 1) % n;
            if (points[j].y == points[p].y)
                continue;
            records.push_back({ std::min(points[j].y, points[p].y),
                                std::max(points[j].y, points[p].y), int(j), int(p) });
        }
        std::sort(records.begin(), records.end(),
                  [](const AxisInterval &a, const AxisInterval &b) { return a.yMin < b.yMin; });
        nodes.clear();
        nodes.reserve(records.size() * 2);
        root = records.empty() ? -1 : build(0, int(records.size()));
        indexed = true;
    }

    void release()
    {
        records = {};
        nodes = {};
        root = -1;
    }

    bool contains(const DPoint2 &q) const
    {
        if (!indexed || root < 0)
            return false;
        int crossings = 0;
        int stack[64];
        int depth = 0;
        stack[depth++] = root;
        while (depth > 0) {
            const AxisIntervalNode &node = nodes[size_t(stack[--depth])];
            if (q.y < node.yMin || q.y > node.yMax)
                continue;
            if (node.record >= 0) {
                const AxisInterval &r = records[size_t(node.record)];
                const DPoint2 &pj = points[r.j];
                const DPoint2 &pp = points[r.p];
                if ((q.y < pj.y) != (q.y < pp.y)
                    && q.x < pj.x + (q.y - pj.y) * (pp.x - pj.x) / (pp.y - pj.y))
                    ++crossings;
                continue;
            }
            // A balanced tree over at most 2^31 records is shallower than the stack.
            stack[depth++] = node.left;
            stack[depth++] = node.right;
        }
        return (crossings & 1) != 0;
    }
};

DPoint2 axisMap(const VERT &v, const Matrix2 &m)
{
    const Point2 p = m.Map(Point2(v.vx, v.vy));
    return DPoint2(double(p.x), double(p.y));
}

DPoint2 axisMap(float x, float y, const Matrix2 &m)
{
    const Point2 p = m.Map(Point2(x, y));
    return DPoint2(double(p.x), double(p.y));
}

void axisFlattenCubic(const DPoint2 &p0, const DPoint2 &p1, const DPoint2 &p2, const DPoint2 &p3,
                      double u0, double u1, double tol, int depth, QList<DPoint2> &points,
                      QList<double> &params)
{
    const DPoint2 chord = p3 - p0;
    const double d = chord.Length();
    if (d < MedialZeroMm || depth >= AxisFlattenMaxDepth
        || (std::fabs(chord.Cross(p1 - p0)) + std::fabs(chord.Cross(p2 - p0))) / d <= tol) {
        points.append(p0);
        params.append(u0);
        return;
    }
    const DPoint2 p01 = (p0 + p1) * 0.5;
    const DPoint2 p12 = (p1 + p2) * 0.5;
    const DPoint2 p23 = (p2 + p3) * 0.5;
    const DPoint2 p012 = (p01 + p12) * 0.5;
    const DPoint2 p123 = (p12 + p23) * 0.5;
    const DPoint2 mid = (p012 + p123) * 0.5;
    const double um = 0.5 * (u0 + u1);
    axisFlattenCubic(p0, p01, p012, mid, u0, um, tol, depth + 1, points, params);
    axisFlattenCubic(mid, p123, p23, p3, um, u1, tol, depth + 1, points, params);
}

void axisFlattenPathLoop(const PathShape *path, int pathIndex, double tol, AxisLoop &loop)
{
    if (!path || path->prims.isEmpty())
        return;
    const Matrix2 m = GetShapeWorldTransform(path);
    const qsizetype vertCount = path->verts.size();
    for (qsizetype i = 0; i < path->prims.size(); ++i) {
        const PRIM &prim = path->prims[i];
        if (prim.p0 < 0 || prim.p0 >= vertCount || prim.p1 < 0 || prim.p1 >= vertCount)
            continue;
        const VERT &v0 = path->verts[prim.p0];
        const VERT &v1 = path->verts[prim.p1];
        if (prim.T == PRIM_LINE) {
            loop.points.append(axisMap(v0, m));
            loop.sources.append({ pathIndex, int(i), 0.0, 1.0 });
        } else if (prim.T == PRIM_BEZIER) {
            QList<DPoint2> points;
            QList<double> params;
            axisFlattenCubic(axisMap(v0, m), axisMap(v0.c0x, v0.c0y, m), axisMap(v1.c1x, v1.c1y, m),
                             axisMap(v1, m), 0.0, 1.0, tol, 0, points, params);
            for (qsizetype j = 0; j < points.size(); ++j) {
                loop.points.append(points[j]);
                loop.sources.append(
                    { pathIndex, int(i), params[j], j + 1 < params.size() ? params[j + 1] : 1.0 });
            }
        }
    }
}

void axisOrientLoop(AxisLoop &loop, bool isHole)
{
    const qsizetype n = loop.points.size();
    if (n == 0)
        return;
    double area = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const DPoint2 &a = loop.points[i];
        const DPoint2 &b = loop.points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if ((!isHole && area >= 0.0) || (isHole && area < 0.0))
        return;
    std::reverse(loop.points.begin(), loop.points.end());
    const qsizetype ns = loop.sources.size();
    QList<SiteSource> sources;
    sources.reserve(ns);
    for (qsizetype i = 0; i < ns; ++i) {
        SiteSource s = loop.sources[((2 * ns - 2 - i) % ns + ns) % ns];
        std::swap(s.t0, s.t1);
        sources.append(s);
    }
    loop.sources = sources;
}

DPoint2 axisClosestOnSite(const SiteSegment &site, const DPoint2 &p, double *tOut = nullptr)
{
    const DPoint2 d = site.b - site.a;
    const double l2 = d.LengthSquared();
    double t = 0.0;
    if (l2 >= MedialZeroMm)
        t = std::clamp((p - site.a).Dot(d) / l2, 0.0, 1.0);
    if (tOut)
        *tOut = t;
    return site.a + d * t;
}

bool axisCancelled(MedialProgressCB *progress, double fraction)
{
    return progress && progress->Update(float(fraction));
}

// Removes edges whose vertices are both -1 and renumbers the vertex lists.
void axisCompactEdges(MedialAxis &axis)
{
    QList<int> newIndex(axis.edges.size(), -1);
    QList<Segment2D> kept;
    kept.reserve(axis.edges.size());
    for (qsizetype e = 0; e < axis.edges.size(); ++e) {
        if (axis.edges[e].vertex0 < 0 && axis.edges[e].vertex1 < 0)
            continue;
        newIndex[e] = int(kept.size());
        kept.append(axis.edges[e]);
    }
    axis.edges = kept;
    for (MedialVertex &v : axis.vertices) {
        QList<int> edges;
        for (int e : std::as_const(v.edges))
            if (e >= 0 && e < newIndex.size() && newIndex[e] >= 0)
                edges.append(newIndex[e]);
        v.edges = edges;
    }
}

void axisFilterSpikes(MedialAxis &axis, double tolerance)
{
    const qsizetype nv = axis.vertices.size();
    QList<bool> vertexGone(nv, false);
    QList<bool> edgeGone(axis.edges.size(), false);
    for (qsizetype i = 0; i < nv; ++i) {
        const MedialVertex &v = axis.vertices[i];
        if (v.edges.size() != 1)
            continue;
        const int e = v.edges[0];
        const Segment2D &edge = axis.edges[e];
        const int o = edge.vertex0 == int(i) ? edge.vertex1 : edge.vertex0;
        if (o < 0 || o >= nv)
            continue;
        const double r = axis.vertices[o].radius;
        if (r <= MedialZeroMm)
            continue;
        const double dist = (v.pos - axis.vertices[o].pos).Length();
        const double threshold = tolerance >= 0.0 ? tolerance * r : -tolerance;
        if (std::fabs(dist - r) <= threshold) {
            vertexGone[i] = true;
            edgeGone[e] = true;
        }
    }
    for (qsizetype i = 0; i < nv; ++i) {
        if (vertexGone[i])
            continue;
        MedialVertex &v = axis.vertices[i];
        QList<int> edges;
        for (int e : std::as_const(v.edges))
            if (!edgeGone[e])
                edges.append(e);
        v.edges = edges;
        if (v.edges.isEmpty())
            vertexGone[i] = true;
    }
    QList<int> newVertex(nv, -1);
    QList<MedialVertex> vertices;
    for (qsizetype i = 0; i < nv; ++i) {
        if (vertexGone[i])
            continue;
        newVertex[i] = int(vertices.size());
        vertices.append(axis.vertices[i]);
    }
    QList<int> newEdge(axis.edges.size(), -1);
    QList<Segment2D> edges;
    for (qsizetype e = 0; e < axis.edges.size(); ++e) {
        if (edgeGone[e])
            continue;
        Segment2D edge = axis.edges[e];
        edge.vertex0 = edge.vertex0 >= 0 ? newVertex[edge.vertex0] : -1;
        edge.vertex1 = edge.vertex1 >= 0 ? newVertex[edge.vertex1] : -1;
        newEdge[e] = int(edges.size());
        edges.append(edge);
    }
    for (MedialVertex &v : vertices)
        for (int &e : v.edges)
            e = newEdge[e];
    axis.vertices = vertices;
    axis.edges = edges;
}

void axisSplitAtMinima(MedialAxis &axis)
{
    struct Split {
        int edge;
        DPoint2 s;
        double r;
        double u;
    };
    QList<Split> splits;
    const qsizetype ne = axis.edges.size();
    for (qsizetype i = 0; i < ne; ++i) {
        const Segment2D &e = axis.edges[i];
        if (e.vertex0 < 0 || e.vertex1 < 0)
            continue;
        const DPoint2 p0 = axis.vertices[e.vertex0].pos;
        const DPoint2 chord = axis.vertices[e.vertex1].pos - p0;
        if (e.kind == 2) {
            const double l2 = chord.LengthSquared();
            if (l2 < MedialZeroMm)
                continue;
            const DPoint2 m = (e.pointA + e.pointB) * 0.5;
            const double t = (m - p0).Dot(chord) / l2;
            if (t > MedialSplitMarginT && t < MedialSplitHighT)
                splits.append(
                    { int(i), p0 + chord * t, (e.pointA - e.pointB).Length() / 2.0, 0.0 });
        } else if (e.kind == 3 && e.directrixSite >= 0) {
            const DPoint2 d = e.pointB - e.pointA;
            const double l2 = d.LengthSquared();
            if (l2 < MedialZeroMm || std::fabs(e.t1 - e.t0) < MedialZeroMm)
                continue;
            const double u = (e.focus - e.pointA).Dot(d) / l2;
            if (u > std::min(e.t0, e.t1) + MedialSplitMarginT
                && u < std::max(e.t0, e.t1) - MedialSplitMarginT) {
                const DPoint2 s = evalParabolicArc(e.focus, e.pointA, e.pointB, e.t0, e.t1,
                                                   (u - e.t0) / (e.t1 - e.t0));
                splits.append({ int(i), s, (s - e.focus).Length(), u });
            }
        }
    }
    if (splits.isEmpty())
        return;
    for (const Split &split : std::as_const(splits)) {
        const Segment2D old = axis.edges[split.edge];
        const int n = int(axis.vertices.size());
        MedialVertex v;
        v.pos = split.s;
        v.radius = split.r;
        v.kind = 2;
        Segment2D a = old;
        a.vertex1 = n;
        Segment2D b = old;
        b.vertex0 = n;
        if (old.kind == 3) {
            a.t1 = split.u;
            b.t0 = split.u;
        }
        const int ia = int(axis.edges.size());
        axis.edges.append(a);
        const int ib = int(axis.edges.size());
        axis.edges.append(b);
        QList<int> &l0 = axis.vertices[old.vertex0].edges;
        l0.removeAll(split.edge);
        l0.append(ia);
        QList<int> &l1 = axis.vertices[old.vertex1].edges;
        l1.removeAll(split.edge);
        l1.append(ib);
        v.edges = { ia, ib };
        axis.vertices.append(v);
        axis.edges[split.edge].vertex0 = -1;
        axis.edges[split.edge].vertex1 = -1;
    }
    axisCompactEdges(axis);
}

void axisComputeContacts(MedialAxis &axis, const QList<AxisLoop> &loops)
{
    const auto loopOf = [&](int site) {
        for (qsizetype k = 0; k < loops.size(); ++k)
            if (site >= loops[k].firstSite && site < loops[k].firstSite + loops[k].siteCount)
                return int(k);
        return -1;
    };
    for (qsizetype vi = 0; vi < axis.vertices.size(); ++vi) {
        QSet<int> handled;
        const QList<int> edges = axis.vertices[vi].edges;
        const DPoint2 pos = axis.vertices[vi].pos;
        const bool leaf = edges.size() == 1;
        for (int e : edges) {
            for (int site : { axis.edges[e].site0, axis.edges[e].site1 }) {
                if (site < 0 || site >= axis.sites.size() || handled.contains(site))
                    continue;
                handled.insert(site);
                const SiteSegment &seg = axis.sites[site];
                const DPoint2 d = seg.b - seg.a;
                const double l2 = d.LengthSquared();
                const double t
                    = l2 > MedialZeroMm ? std::clamp((pos - seg.a).Dot(d) / l2, 0.0, 1.0) : 0.0;
                if (leaf && t == 1.0)
                    continue;
                MedialContact c;
                c.site = site;
                c.t = t;
                c.point = seg.a + d * t;
                if (site < axis.siteSources.size()) {
                    const SiteSource &src = axis.siteSources[site];
                    c.path = src.path;
                    c.prim = src.prim;
                    c.primParam = src.t0 + (src.t1 - src.t0) * t;
                }
                c.loop = loopOf(site);
                c.vertex = int(vi);
                axis.vertices[vi].contacts.append(int(axis.contacts.size()));
                axis.contacts.append(c);
            }
        }
    }
}

void axisLinkContacts(MedialAxis &axis, int loopCount)
{
    QList<QList<int>> groups(loopCount);
    for (qsizetype i = 0; i < axis.contacts.size(); ++i) {
        const int loop = axis.contacts[i].loop;
        if (loop >= 0 && loop < loopCount)
            groups[loop].append(int(i));
    }
    for (QList<int> &group : groups) {
        const qsizetype n = group.size();
        if (n < 2)
            continue;
        std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
            const MedialContact &ca = axis.contacts[a];
            const MedialContact &cb = axis.contacts[b];
            return ca.site != cb.site ? ca.site < cb.site : ca.t < cb.t;
        });
        for (qsizetype i = 0; i < n; ++i) {
            MedialContact &c = axis.contacts[group[i]];
            c.nextOnLoop = group[i];
            c.prevOnLoop = group[i];
            for (qsizetype k = 1; k < n; ++k) {
                const int candidate = group[(i + k) % n];
                if (axis.contacts[candidate].active) {
                    c.nextOnLoop = candidate;
                    break;
                }
            }
            for (qsizetype k = 1; k < n; ++k) {
                const int candidate = group[(i - k + n) % n];
                if (axis.contacts[candidate].active) {
                    c.prevOnLoop = candidate;
                    break;
                }
            }
        }
    }
}

void axisSortJunctions(MedialAxis &axis)
{
    for (MedialVertex &v : axis.vertices) {
        QList<int> &list = v.contacts;
        const DPoint2 pos = v.pos;
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            const DPoint2 pa = axis.contacts[a].point - pos;
            const DPoint2 pb = axis.contacts[b].point - pos;
            return std::atan2(pa.y, pa.x) < std::atan2(pb.y, pb.x);
        });
        const qsizetype n = list.size();
        for (qsizetype i = 0; i < n; ++i) {
            MedialContact &c = axis.contacts[list[i]];
            c.nextAtVertex = list[(i + 1) % n];
            c.prevAtVertex = list[(i - 1 + n) % n];
        }
    }
}

void axisMarkStepCycle(MedialAxis &axis, int s, QList<bool> &visited)
{
    axis.loopStarts.append(s);
    const qsizetype limit = 2 * axis.steps.size();
    int current = s;
    for (qsizetype moves = 0; moves <= limit; ++moves) {
        visited[current] = true;
        current = axis.steps[current].next;
        if (current < 0 || current == s)
            break;
    }
}

void axisGenerateSteps(MedialAxis &axis)
{
    for (qsizetype e = 0; e < axis.edges.size(); ++e) {
        const Segment2D &edge = axis.edges[e];
        // Compacted edges always have both ends; keep the 2e / 2e + 1 numbering.
        Step a;
        a.edge = int(e);
        a.startVertex = edge.vertex0;
        a.endVertex = edge.vertex1;
        Step b;
        b.edge = int(e);
        b.startVertex = edge.vertex1;
        b.endVertex = edge.vertex0;
        const int ia = int(axis.steps.size());
        a.twin = ia + 1;
        b.twin = ia;
        axis.steps.append(a);
        axis.steps.append(b);
    }
    for (qsizetype vi = 0; vi < axis.vertices.size(); ++vi) {
        const MedialVertex &v = axis.vertices[vi];
        if (v.edges.isEmpty())
            continue;
        QList<int> out;
        for (int e : v.edges)
            out.append(axis.edges[e].vertex0 == int(vi) ? 2 * e : 2 * e + 1);
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            const DPoint2 da = axis.vertices[axis.steps[a].endVertex].pos - v.pos;
            const DPoint2 db = axis.vertices[axis.steps[b].endVertex].pos - v.pos;
            return std::atan2(da.y, da.x) < std::atan2(db.y, db.x);
        });
        const qsizetype n = out.size();
        for (qsizetype i = 0; i < n; ++i) {
            const int arriving = axis.steps[out[i]].twin;
            const int leaving = out[(i + 1) % n];
            axis.steps[arriving].next = leaving;
            axis.steps[leaving].prev = arriving;
        }
    }
    QList<bool> visited(axis.steps.size(), false);
    for (qsizetype vi = 0; vi < axis.vertices.size(); ++vi) {
        const MedialVertex &v = axis.vertices[vi];
        if (v.edges.size() != 1)
            continue;
        const int e = v.edges[0];
        const int s = axis.edges[e].vertex0 == int(vi) ? 2 * e : 2 * e + 1;
        if (!visited[s])
            axisMarkStepCycle(axis, s, visited);
    }
    for (qsizetype s = 0; s < axis.steps.size(); ++s)
        if (!visited[s] && axis.steps[s].next >= 0)
            axisMarkStepCycle(axis, int(s), visited);
}

} // namespace

voro::Quantization MedialFixedGrid()
{
    voro::Quantization q;
    q.mode = 0;
    q.cell = 1e-4;
    q.bits = 30;
    q.minCell = 1e-9;
    return q;
}

voro::Quantization MedialFittedGrid()
{
    voro::Quantization q = MedialFixedGrid();
    q.mode = 1;
    return q;
}

MedialAxis computeMedialAxis(const PathShape *outer, const QList<const PathShape *> &holes,
                             voro::Quantization quantization, double tolerance,
                             MedialProgressCB *progress)
{
    MedialAxis axis;
    if (!outer || outer->prims.isEmpty())
        return axis;
    CheckPointTimer timer(false);

    const Matrix2 outerWorld = GetShapeWorldTransform(outer);
    DRect2 box;
    bool first = true;
    for (const VERT &v : outer->verts) {
        const DPoint2 p = axisMap(v, outerWorld);
        if (first)
            box = DRect2(p);
        else
            box.Include(p);
        first = false;
    }
    const double diagonal = std::hypot(box.w, box.h);
    if (!(diagonal >= MedialZeroMm) || !std::isfinite(diagonal))
        return axis;
    const double flattenTolerance = AxisFlattenShareOfDiagonal * diagonal;

    QList<AxisLoop> loops;
    loops.append(AxisLoop());
    axisFlattenPathLoop(outer, 0, flattenTolerance, loops[0]);
    axisOrientLoop(loops[0], false);
    loops[0].index();
    if (progress)
        progress->Update(0.01f);
    for (qsizetype h = 0; h < holes.size(); ++h) {
        AxisLoop loop;
        axisFlattenPathLoop(holes[h], int(h) + 1, flattenTolerance, loop);
        axisOrientLoop(loop, true);
        loop.index();
        loops.append(loop);
    }
    if (loops[0].points.size() <= 2)
        return axis;
    axis.flattenTolerance = flattenTolerance;
    timer.AddTime(QStringLiteral("FlattenSources"));
    if (axisCancelled(progress, 0.02))
        return axis;

    // Sites and diagram.
    QList<voro::InputSegment> input;
    for (AxisLoop &loop : loops) {
        loop.firstSite = int(axis.sites.size());
        const qsizetype n = loop.points.size();
        loop.siteCount = int(n);
        for (qsizetype k = 0; k < n; ++k) {
            const SiteSegment site { loop.points[k], loop.points[(k + 1) % n] };
            input.append({ site.a, site.b, int32_t(axis.sites.size()) });
            axis.sites.append(site);
        }
        axis.siteSources.append(loop.sources);
    }
    const voro::Diagram diagram = voro::compute(input, quantization, progress, 0.02, 0.7);
    timer.AddTime(QStringLiteral("ComputeVoro"));
    if (axisCancelled(progress, 0.7))
        return axis;

    // Medial graph: the diagram's edges inside the region.
    const qsizetype nV = diagram.vertices.size();
    const qsizetype nE = diagram.edges.size();
    const double total = double(nV + nE);
    bool stopped = false;
    for (qsizetype i = 0; i < nV; ++i) {
        MedialVertex v;
        v.pos = DPoint2(diagram.vertices[i].x, diagram.vertices[i].y);
        axis.vertices.append(v);
        if (i % AxisProgressStride == 0
            && axisCancelled(progress, 0.7 + 0.18 * double(i) / total)) {
            stopped = true;
            break;
        }
    }
    const auto insideRegion = [&](const DPoint2 &p) {
        const AxisLoop &outerLoop = loops[0];
        if (!outerLoop.indexed || !outerLoop.bounds.Contains(p) || !outerLoop.contains(p))
            return false;
        for (qsizetype h = 1; h < loops.size(); ++h)
            if (loops[h].indexed && loops[h].bounds.Contains(p) && loops[h].contains(p))
                return false;
        return true;
    };
    const int siteCount = int(axis.sites.size());
    for (qsizetype j = 0; j < nE && !stopped; ++j) {
        const voro::Edge &d = diagram.edges[j];
        if (d.startVertex < 0 || d.endVertex < 0)
            continue;
        if (j % AxisProgressStride == 0
            && axisCancelled(progress, 0.7 + 0.18 * double(nV + j) / total)) {
            stopped = true;
            break;
        }
        if (d.startVertex >= axis.vertices.size() || d.endVertex >= axis.vertices.size())
            continue;
        const DPoint2 p0 = axis.vertices[d.startVertex].pos;
        const DPoint2 p1 = axis.vertices[d.endVertex].pos;
        if (!insideRegion((p0 + p1) * 0.5))
            continue;
        if (d.site0 < 0 || d.site0 >= siteCount || d.site1 < 0 || d.site1 >= siteCount)
            continue;
        Segment2D e;
        e.vertex0 = d.startVertex;
        e.vertex1 = d.endVertex;
        if (d.kind == 3) {
            const bool pointFirst = !d.isSegment0;
            e.kind = 3;
            e.site0 = pointFirst ? d.site0 : d.site1;
            e.site1 = pointFirst ? d.site1 : d.site0;
            e.directrixSite = e.site1;
            e.focus = pointFirst ? d.point0 : d.point1;
            e.pointA = axis.sites[e.site1].a;
            e.pointB = axis.sites[e.site1].b;
            const DPoint2 dir = e.pointB - e.pointA;
            const double l2 = dir.LengthSquared();
            if (l2 >= MedialZeroMm) {
                e.t0 = (p0 - e.pointA).Dot(dir) / l2;
                e.t1 = (p1 - e.pointA).Dot(dir) / l2;
            }
        } else if (d.kind == 2) {
            e.kind = 2;
            e.site0 = d.site0;
            e.site1 = d.site1;
            e.pointA = d.point0;
            e.pointB = d.point1;
        } else if (d.kind == 1) {
            e.kind = 1;
            e.site0 = d.site0;
            e.site1 = d.site1;
        } else {
            continue;
        }
        const int index = int(axis.edges.size());
        axis.edges.append(e);
        axis.vertices[e.vertex0].edges.append(index);
        axis.vertices[e.vertex1].edges.append(index);
    }
    if (!stopped) {
        for (MedialVertex &v : axis.vertices) {
            if (v.edges.isEmpty())
                continue;
            const int site = axis.edges[v.edges[0]].site0;
            const SiteSegment &seg = axis.sites[site];
            if ((seg.b - seg.a).LengthSquared() < MedialZeroMm)
                continue;
            const double r = (v.pos - axisClosestOnSite(seg, v.pos)).Length();
            v.radius = r < MedialZeroMm ? 0.0 : r;
        }
    }
    timer.AddTime(QStringLiteral("ComputeMedial"));
    if (progress)
        progress->Update(0.88f);
    for (AxisLoop &loop : loops)
        loop.release();
    timer.AddTime(QStringLiteral("DiscardIntervals"));

    if (tolerance != 0.0)
        axisFilterSpikes(axis, tolerance);
    timer.AddTime(QStringLiteral("FilterMedial"));
    axisSplitAtMinima(axis);
    timer.AddTime(QStringLiteral("SplitMedial"));
    axisComputeContacts(axis, loops);
    if (progress)
        progress->Update(0.93f);
    timer.AddTime(QStringLiteral("ComputeContacts"));
    axisLinkContacts(axis, int(loops.size()));
    timer.AddTime(QStringLiteral("LinkContacts"));
    axisSortJunctions(axis);
    timer.AddTime(QStringLiteral("SortJunctions"));
    axisGenerateSteps(axis);
    timer.AddTime(QStringLiteral("GenerateSteps"));
    if (progress)
        progress->Update(0.99f);
    for (Step &s : axis.steps) {
        s.startContact = s.RightSideContact(axis, axis.vertices[s.startVertex].pos);
        s.endContact = s.RightSideContact(axis, axis.vertices[s.endVertex].pos);
        s.startContactCached = true;
        s.endContactCached = true;
    }
    timer.AddTime(QStringLiteral("CacheRightSides"));
    timer.Done();
    return axis;
}
