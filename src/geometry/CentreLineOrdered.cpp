// Ordered centre lines of one region given as merged outlines: the paths
// start from the branches that end in marked corners, and every vertex
// carries the region's half-width and the boundary positions on either side.
#include "geometry/CentreLineBuilder.h"

#include "core/GeometryTolerances.h"
#include "geometry/CentreLineGraph.h"
#include "geometry/MedialAxis.h"
#include "geometry/MedialWalker.h"

#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr double OrderedFlatCornerCosine = -0.98;

struct OrderedSite {
    bool valid = false;
    int outline = -1;
    int prim = -1;
    int global = -1;
    double t0 = 0.0;
    double t1 = 1.0;
};

struct OrderedContext {
    const MedialAxis *axis = nullptr;
    const QList<PathShape *> *outlines = nullptr;
    QList<int> offsets;
    CentreLineGraph graph;
    QList<QList<int>> incidence;
    QSet<QPair<int, int>> cornerPairs;
    QSet<int> cornerPrims;

    OrderedSite site(int index) const
    {
        OrderedSite s;
        if (index < 0 || index >= axis->sites.size() || index >= axis->siteSources.size())
            return s;
        const SiteSource &src = axis->siteSources[index];
        if (src.path < 0 || src.path >= outlines->size() || src.prim < 0)
            return s;
        s.valid = true;
        s.outline = src.path;
        s.prim = src.prim;
        s.global = offsets[src.path] + src.prim;
        s.t0 = src.t0;
        s.t1 = src.t1;
        return s;
    }

    int degree(int v) const { return int(incidence[v].size()); }
    DPoint2 pos(int v) const { return DPoint2(graph.path->verts[v].Pos()); }
    int other(int prim, int v) const
    {
        const PRIM &p = graph.path->prims[prim];
        return p.p0 == v ? p.p1 : p.p0;
    }
    int edgeOf(int prim) const
    {
        return prim >= 0 && prim < graph.primEdge.size() ? graph.primEdge[prim] : -1;
    }

    // The two global primitives beside an axis edge.
    bool edgeSites(int edge, OrderedSite &a, OrderedSite &b) const
    {
        if (edge < 0 || edge >= axis->edges.size())
            return false;
        a = site(axis->edges[edge].site0);
        b = site(axis->edges[edge].site1);
        return a.valid && b.valid;
    }

    bool isMarkedPair(int edge) const
    {
        OrderedSite a, b;
        if (!edgeSites(edge, a, b))
            return false;
        return cornerPairs.contains(
            qMakePair(std::min(a.global, b.global), std::max(a.global, b.global)));
    }

    bool touchesCorner(int edge) const
    {
        OrderedSite a, b;
        edgeSites(edge, a, b);
        return (a.valid && cornerPrims.contains(a.global))
            || (b.valid && cornerPrims.contains(b.global));
    }

    DPoint2 worldVertex(int outline, int vertex) const
    {
        const PathShape *path = (*outlines)[outline];
        const Point2 p = GetShapeWorldTransform(path).Map(path->verts[vertex].Pos());
        return DPoint2(p);
    }

    // The cosine of the boundary corner the edge's two site primitives make.
    double cornerCosine(int edge) const
    {
        OrderedSite a, b;
        if (!edgeSites(edge, a, b) || a.outline != b.outline)
            return 1.0;
        const PathShape *path = (*outlines)[a.outline];
        if (a.prim >= path->prims.size() || b.prim >= path->prims.size())
            return 1.0;
        const PRIM &pa = path->prims[a.prim];
        const PRIM &pb = path->prims[b.prim];
        int c = -1, d = -1, e = -1;
        if (pa.p0 == pb.p0 || pa.p0 == pb.p1) {
            c = pa.p0;
            d = pa.p1;
            e = pa.p0 == pb.p0 ? pb.p1 : pb.p0;
        } else if (pa.p1 == pb.p0 || pa.p1 == pb.p1) {
            c = pa.p1;
            d = pa.p0;
            e = pa.p1 == pb.p0 ? pb.p1 : pb.p0;
        } else {
            return 1.0;
        }
        const DPoint2 C = worldVertex(a.outline, c);
        const DPoint2 u = worldVertex(a.outline, d) - C;
        const DPoint2 v = worldVertex(a.outline, e) - C;
        const double lu = u.Length();
        const double lv = v.Length();
        if (lu <= CentreLineShortArmMm || lv <= CentreLineShortArmMm)
            return 1.0;
        return u.Dot(v) / (lu * lv);
    }
};

// Appends one output path: vertices (graph indices), the axis edge used for
// each vertex's boundary positions, and the vertices' radii.
struct OrderedOutput {
    QList<PathShape *> &out;
    QList<QList<float>> &outRadius;
    QList<QList<float>> &outLeft;
    QList<QList<float>> &outRight;
    QList<QList<int>> &outJunctions;
    QList<QList<int>> emittedVertices;

    void add(const OrderedContext &ctx, const QList<int> &vertices, const QList<int> &edges)
    {
        auto *path = new PathShape();
        QList<float> radii, left, right;
        QList<int> kept;
        for (qsizetype i = 0; i < vertices.size(); ++i) {
            const DPoint2 p = ctx.pos(vertices[i]);
            if (!kept.isEmpty() && (p - ctx.pos(kept.last())).Length() < CentreLineShortSegmentMm)
                continue;
            kept.append(vertices[i]);
            const int n = int(path->verts.size());
            path->verts.append(VERT(p.ToPoint2()));
            if (n > 0)
                path->prims.append(PRIM(PRIM_LINE, n - 1, n));
        }
        // Boundary positions need the direction, known once the neighbours are.
        QList<int> keptEdges;
        {
            qsizetype k = 0;
            for (qsizetype i = 0; i < vertices.size() && k < kept.size(); ++i)
                if (vertices[i] == kept[k]) {
                    keptEdges.append(edges[i]);
                    ++k;
                }
        }
        if (kept.size() < 2) {
            delete path;
            return;
        }
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const DPoint2 p = ctx.pos(kept[i]);
            const DPoint2 dir
                = i + 1 < kept.size() ? ctx.pos(kept[i + 1]) - p : p - ctx.pos(kept[i - 1]);
            float l = -1.0f, r = -1.0f;
            CenterLineBuilder::BoundaryPositions(*ctx.axis, *ctx.outlines, ctx.offsets, p, dir,
                                                 keptEdges[i], l, r);
            radii.append(kept[i] < ctx.graph.vertRadius.size() ? ctx.graph.vertRadius[kept[i]]
                                                               : 0.0f);
            left.append(l);
            right.append(r);
        }
        out.append(path);
        outRadius.append(radii);
        outLeft.append(left);
        outRight.append(right);
        outJunctions.append(QList<int>());
        emittedVertices.append(kept);
    }
};

} // namespace

void CenterLineBuilder::BoundaryPositions(const MedialAxis &axis,
                                          const QList<PathShape *> &outlines,
                                          const QList<int> &offsets, const DPoint2 &p,
                                          const DPoint2 &dir, int edge, float &left, float &right)
{
    left = -1.0f;
    right = -1.0f;
    if (edge < 0 || edge >= axis.edges.size())
        return;
    OrderedContext ctx;
    ctx.axis = &axis;
    ctx.outlines = &outlines;
    ctx.offsets = offsets;
    const Segment2D &e = axis.edges[edge];
    const OrderedSite first = ctx.site(e.site0);
    const OrderedSite second = ctx.site(e.site1);
    const auto along = [&](int siteIndex, const OrderedSite &s) {
        const SiteSegment &seg = axis.sites[siteIndex];
        const DPoint2 d = seg.b - seg.a;
        const double length = d.Length();
        const double u = length < CentreLineShortSegmentMm
            ? 0.0
            : std::clamp((p - seg.a).Dot(d) / (length * length), 0.0, 1.0);
        return float(double(s.global) + s.t0 + (s.t1 - s.t0) * u);
    };
    float pos0 = -1.0f;
    float pos1 = -1.0f;
    DPoint2 contact = p;
    if (e.kind == 3) {
        if (first.valid) {
            int prim = first.prim;
            const PathShape *path = outlines[first.outline];
            if (prim < path->prims.size()) {
                const PRIM &pr = path->prims[prim];
                const DPoint2 start = ctx.worldVertex(first.outline, pr.p0);
                const DPoint2 end = ctx.worldVertex(first.outline, pr.p1);
                if ((e.focus - end).LengthSquared() < (e.focus - start).LengthSquared())
                    prim = (prim + 1) % int(path->prims.size());
            }
            pos0 = float(offsets[first.outline] + prim);
        }
        contact = e.focus;
        if (second.valid)
            pos1 = along(e.site1, second);
    } else {
        if (first.valid) {
            pos0 = along(e.site0, first);
            const SiteSegment &seg = axis.sites[e.site0];
            const DPoint2 d = seg.b - seg.a;
            const double l2 = d.LengthSquared();
            contact = l2 > 0.0 ? seg.a + d * std::clamp((p - seg.a).Dot(d) / l2, 0.0, 1.0) : seg.a;
        }
        if (second.valid)
            pos1 = along(e.site1, second);
    }
    if (dir.Cross(contact - p) >= 0.0) {
        left = pos0;
        right = pos1;
    } else {
        left = pos1;
        right = pos0;
    }
}

int CenterLineBuilder::ConvertOrderedMergedOutlines(
    const QList<PathShape *> &outlines, const QList<QList<int>> &cornerLists,
    QList<PathShape *> &out, QList<QList<float>> &outRadius, QList<QList<float>> &outLeft,
    QList<QList<float>> &outRight, QList<QList<int>> &outJunctions, const QList<int> &outlineFlags,
    double tol)
{
    if (outlines.isEmpty() || !outlines.first() || outlines.first()->prims.isEmpty())
        return 0;
    OrderedContext ctx;
    ctx.outlines = &outlines;
    int offset = 0;
    for (PathShape *outline : outlines) {
        ctx.offsets.append(offset);
        offset += outline ? int(outline->prims.size()) : 0;
    }
    for (qsizetype k = 0; k < cornerLists.size() && k < outlines.size(); ++k) {
        const int n = outlines[k] ? int(outlines[k]->prims.size()) : 0;
        for (int c : cornerLists[k]) {
            if (c < 0 || c >= n)
                continue;
            const int previous = ctx.offsets[k] + (c - 1 + n) % n;
            const int current = ctx.offsets[k] + c;
            ctx.cornerPairs.insert(
                qMakePair(std::min(previous, current), std::max(previous, current)));
            ctx.cornerPrims.insert(previous);
            ctx.cornerPrims.insert(current);
        }
    }

    QList<const PathShape *> holes;
    for (qsizetype i = 1; i < outlines.size(); ++i)
        holes.append(outlines[i]);
    MedialAxis axis = computeMedialAxis(outlines.first(), holes, MedialFixedGrid(), 0.0, nullptr);
    ctx.axis = &axis;
    MedialWalker walker;
    walker.Init(axis);
    QList<MedialWalker::ISLAND> islands;
    QList<QList<int>> edgeLists;
    walker.BuildCenterline(double(float(tol)), islands, edgeLists);
    ctx.graph = BuildCentreLineGraph(islands, edgeLists, nullptr);
    ctx.incidence = CentreLineIncidence(ctx.graph.path.get());
    const int nv = int(ctx.graph.path->verts.size());

    // Leaves, the marked ones and the start leaf.
    QList<int> leaves;
    QSet<int> markedLeaves;
    int startLeaf = -1;
    const int outerCount = int(outlines.first()->prims.size());
    const QPair<int, int> startPair(0, outerCount - 1);
    for (int v = 0; v < nv; ++v) {
        if (ctx.degree(v) != 1)
            continue;
        leaves.append(v);
        const int edge = ctx.edgeOf(ctx.incidence[v].first());
        if (!ctx.isMarkedPair(edge))
            continue;
        markedLeaves.insert(v);
        OrderedSite a, b;
        ctx.edgeSites(edge, a, b);
        if (startLeaf < 0
            && qMakePair(std::min(a.global, b.global), std::max(a.global, b.global)) == startPair)
            startLeaf = v;
    }

    bool direct = outlineFlags.size() == outlines.size() && !ctx.cornerPairs.isEmpty()
        && std::all_of(outlineFlags.begin(), outlineFlags.end(), [](int f) { return f == 0; });
    for (int leaf : std::as_const(leaves)) {
        if (!direct)
            break;
        if (markedLeaves.contains(leaf))
            continue;
        OrderedSite a, b;
        ctx.edgeSites(ctx.edgeOf(ctx.incidence[leaf].first()), a, b);
        if (!((a.valid && ctx.cornerPrims.contains(a.global))
              || (b.valid && ctx.cornerPrims.contains(b.global))))
            direct = false;
    }

    OrderedOutput output { out, outRadius, outLeft, outRight, outJunctions, {} };
    if (direct) {
        for (qsizetype i = 0; i < islands.size(); ++i) {
            const MedialWalker::ISLAND &island = islands[i];
            if (island.points.size() < 2)
                continue;
            const QList<int> &edges = edgeLists[i];
            const QList<int> &vertexOf = ctx.graph.pointVertex[i];
            QList<DPoint2> points;
            QList<float> radii;
            QList<int> pointEdge; // the edge of the next point (the last: its own)
            QList<int> graphVertex;
            QList<int> junctions;
            for (qsizetype j = 0; j < island.points.size(); ++j) {
                const DPoint2 p = island.points[j];
                const bool junction = ctx.degree(vertexOf[j]) >= 3;
                if (!points.isEmpty()
                    && (p - points.last()).LengthSquared() < CentreLineSameVertexSquaredMm2) {
                    if (junction && (junctions.isEmpty() || junctions.last() != points.size() - 1))
                        junctions.append(int(points.size()) - 1);
                    continue;
                }
                if (junction)
                    junctions.append(int(points.size()));
                points.append(p);
                radii.append(island.values[j]);
                pointEdge.append(j + 1 < edges.size() ? edges[j + 1] : edges[j]);
                graphVertex.append(vertexOf[j]);
            }
            if (points.size() < 2)
                continue;
            // A closed path that runs out to a leaf and back ends after its last leaf.
            qsizetype count = points.size();
            const bool closed
                = (points.first() - points.last()).LengthSquared() < CentreLineSameVertexSquaredMm2;
            const qsizetype considered = closed ? count - 1 : count;
            qsizetype firstLeaf = -1, lastLeaf = -1;
            for (qsizetype j = 0; j < considered; ++j) {
                if (ctx.degree(graphVertex[j]) == 1) {
                    if (firstLeaf < 0)
                        firstLeaf = j;
                    lastLeaf = j;
                }
            }
            if (firstLeaf >= 0 && firstLeaf < lastLeaf && lastLeaf != count - 1)
                count = lastLeaf + 1;
            auto *path = new PathShape();
            QList<float> left, right;
            for (qsizetype j = 0; j < count; ++j) {
                path->verts.append(VERT(points[j].ToPoint2()));
                if (j > 0)
                    path->prims.append(PRIM(PRIM_LINE, int(j) - 1, int(j)));
                const DPoint2 dir
                    = j + 1 < count ? points[j + 1] - points[j] : points[j] - points[j - 1];
                float l = -1.0f, r = -1.0f;
                BoundaryPositions(axis, outlines, ctx.offsets, points[j], dir,
                                  j + 1 < count ? pointEdge[j] : edges.value(j, -1), l, r);
                left.append(l);
                right.append(r);
            }
            radii.resize(count);
            QList<int> keptJunctions;
            for (int jn : std::as_const(junctions))
                if (jn < count)
                    keptJunctions.append(jn);
            out.append(path);
            outRadius.append(radii);
            outLeft.append(left);
            outRight.append(right);
            outJunctions.append(keptJunctions);
        }
        return int(out.size());
    }

    // Ordered mode. Peel the branches that end in no marked corner.
    const int primCount = int(ctx.graph.path->prims.size());
    QList<int> remaining(nv);
    for (int v = 0; v < nv; ++v)
        remaining[v] = ctx.degree(v);
    QList<bool> peeled(primCount, false);
    QList<int> queue;
    for (int leaf : std::as_const(leaves))
        if (!markedLeaves.contains(leaf))
            queue.append(leaf);
    for (qsizetype q = 0; q < queue.size(); ++q) {
        const int v = queue[q];
        if (remaining[v] != 1)
            continue;
        int prim = -1;
        for (int p : ctx.incidence[v])
            if (!peeled[p])
                prim = p;
        if (prim < 0)
            continue;
        peeled[prim] = true;
        remaining[v] = 0;
        const int w = ctx.other(prim, v);
        --remaining[w];
        if (remaining[w] == 1 && !markedLeaves.contains(w))
            queue.append(w);
    }

    // Main traversal over the core.
    QList<bool> visited = peeled;
    struct Entry {
        int vertex;
        int prim;
    };
    QList<Entry> stack;
    if (startLeaf >= 0)
        stack.append({ startLeaf, -1 });
    for (int v = 0; v < nv; ++v)
        if (markedLeaves.contains(v) && v != startLeaf)
            stack.append({ v, -1 });
    if (stack.isEmpty())
        for (int v = 0; v < nv && stack.isEmpty(); ++v)
            if (remaining[v] == 1)
                stack.append({ v, -1 });
    const auto primEdgeList = [&](const QList<int> &prims, qsizetype vertexCount) {
        // Each vertex takes the edge of the primitive leaving it; the last the one arriving.
        QList<int> edges;
        for (qsizetype i = 0; i < vertexCount; ++i)
            edges.append(ctx.edgeOf(prims.isEmpty() ? -1 : prims[std::min(i, prims.size() - 1)]));
        return edges;
    };
    const auto emitSequence = [&](QList<int> vertices, QList<int> prims, const QList<int> &degrees,
                                  bool sideBranch) {
        if (vertices.size() < 2)
            return;
        if (degrees[vertices.last()] > 2) {
            if (degrees[vertices.first()] > 2)
                return;
            std::reverse(vertices.begin(), vertices.end());
            std::reverse(prims.begin(), prims.end());
        }
        if (sideBranch) {
            const int lastEdge = ctx.edgeOf(prims.last());
            if (ctx.touchesCorner(lastEdge) || ctx.cornerCosine(lastEdge) < OrderedFlatCornerCosine)
                return;
            const double span = (ctx.pos(vertices.last()) - ctx.pos(vertices.first())).Length();
            if (span < double(ctx.graph.vertRadius.value(vertices.first(), 0.0f)))
                return;
        }
        output.add(ctx, vertices, primEdgeList(prims, vertices.size()));
    };
    for (int guard = 0; guard <= primCount + nv; ++guard) {
        if (stack.isEmpty()) {
            for (int v = 0; v < nv && stack.isEmpty(); ++v)
                for (int p : ctx.incidence[v])
                    if (!visited[p]) {
                        stack.append({ v, -1 });
                        break;
                    }
            if (stack.isEmpty())
                break;
        }
        const Entry entry = stack.takeLast();
        QList<int> vertices { entry.vertex };
        QList<int> prims;
        int cur = entry.vertex;
        int wanted = entry.prim;
        while (true) {
            int take = -1;
            if (wanted >= 0 && !visited[wanted])
                take = wanted;
            wanted = -1;
            for (int p : ctx.incidence[cur])
                if (take < 0 && !visited[p])
                    take = p;
            if (take < 0)
                break;
            visited[take] = true;
            for (int p : ctx.incidence[cur])
                if (!visited[p])
                    stack.append({ cur, p });
            prims.append(take);
            cur = ctx.other(take, cur);
            vertices.append(cur);
        }
        emitSequence(vertices, prims, remaining, false);
    }
    const int mainPaths = int(out.size());

    // Side branches, sharpest corner first.
    QList<bool> core(primCount, false);
    for (int p = 0; p < primCount; ++p)
        core[p] = !peeled[p];
    QList<int> fullDegree(nv);
    for (int v = 0; v < nv; ++v)
        fullDegree[v] = ctx.degree(v);
    QList<QPair<double, int>> sideLeaves;
    for (int leaf : std::as_const(leaves))
        if (!markedLeaves.contains(leaf))
            sideLeaves.append({ ctx.cornerCosine(ctx.edgeOf(ctx.incidence[leaf].first())), leaf });
    std::stable_sort(sideLeaves.begin(), sideLeaves.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<bool> consumed(primCount, false);
    for (qsizetype i = sideLeaves.size() - 1; i >= 0; --i) {
        const bool flat = sideLeaves[i].first < OrderedFlatCornerCosine;
        int cur = sideLeaves[i].second;
        QList<int> vertices { cur };
        QList<int> prims;
        while (true) {
            int take = -1;
            for (int p : ctx.incidence[cur])
                if (take < 0 && !core[p] && !consumed[p])
                    take = p;
            if (take < 0)
                break;
            consumed[take] = true;
            prims.append(take);
            cur = ctx.other(take, cur);
            vertices.append(cur);
            if (flat && fullDegree[cur] >= 3)
                break;
        }
        if (!flat)
            emitSequence(vertices, prims, fullDegree, true);
    }

    // Junction positions: vertices that occur more than once over all paths.
    QHash<int, int> occurrences;
    for (const QList<int> &kept : std::as_const(output.emittedVertices))
        for (int v : kept)
            ++occurrences[v];
    const qsizetype firstNew = out.size() - output.emittedVertices.size();
    for (qsizetype k = 0; k < output.emittedVertices.size(); ++k) {
        QList<int> &junctions = outJunctions[firstNew + k];
        const QList<int> &kept = output.emittedVertices[k];
        for (qsizetype i = 0; i < kept.size(); ++i)
            if (occurrences.value(kept[i]) > 1)
                junctions.append(int(i));
    }
    return mainPaths;
}
