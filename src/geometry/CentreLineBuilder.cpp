#include "geometry/CentreLineBuilder.h"

#include "geometry/CentreLineGraph.h"
#include "geometry/MedialAxis.h"
#include "geometry/MedialWalker.h"
#include "geometry/PathTree.h"

#include "shapes/PathShape.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <numeric>

namespace {

struct CentrePointKey {
    float x;
    float y;
    bool operator==(const CentrePointKey &o) const { return x == o.x && y == o.y; }
};

size_t qHash(const CentrePointKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.x + 0.0f, k.y + 0.0f);
}

} // namespace

CentreLineGraph BuildCentreLineGraph(const QList<MedialWalker::ISLAND> &islands,
                                     const QList<QList<int>> &edgeLists, const Matrix2 *xf)
{
    CentreLineGraph graph;
    graph.path = std::make_unique<PathShape>();
    PathShape &path = *graph.path;
    QHash<CentrePointKey, int> vertexOf;
    QSet<QPair<int, int>> segments;
    for (qsizetype i = 0; i < islands.size(); ++i) {
        const MedialWalker::ISLAND &island = islands[i];
        QList<int> vertices(island.points.size(), -1);
        if (island.points.size() >= 2) {
            int previous = -1;
            for (qsizetype j = 0; j < island.points.size(); ++j) {
                Point2 p(float(island.points[j].x), float(island.points[j].y));
                if (xf)
                    p = xf->Map(p);
                const CentrePointKey key { p.x, p.y };
                int v = vertexOf.value(key, -1);
                if (v < 0) {
                    v = int(path.verts.size());
                    path.verts.append(VERT(p));
                    graph.vertRadius.append(j < island.values.size() ? island.values[j] : 0.0f);
                    vertexOf.insert(key, v);
                }
                vertices[j] = v;
                if (j > 0 && v != previous) {
                    const QPair<int, int> pair(std::min(v, previous), std::max(v, previous));
                    if (!segments.contains(pair)) {
                        segments.insert(pair);
                        path.prims.append(PRIM(PRIM_LINE, previous, v));
                        const QList<int> *edges = i < edgeLists.size() ? &edgeLists[i] : nullptr;
                        graph.primEdge.append(edges && j < edges->size() ? (*edges)[j] : -1);
                    }
                }
                previous = v;
            }
        }
        graph.pointVertex.append(vertices);
    }
    return graph;
}

CentreLineSets::CentreLineSets(qsizetype count)
    : m_parent(count)
{
    std::iota(m_parent.begin(), m_parent.end(), 0);
}

int CentreLineSets::Find(int v)
{
    while (m_parent[v] != v)
        v = m_parent[v] = m_parent[m_parent[v]];
    return v;
}

void CentreLineSets::Unite(int a, int b)
{
    a = Find(a);
    b = Find(b);
    if (a != b)
        m_parent[std::max(a, b)] = std::min(a, b);
}

QList<QList<int>> CentreLineIncidence(const PathShape *graph)
{
    QList<QList<int>> incidence(graph->verts.size());
    for (qsizetype p = 0; p < graph->prims.size(); ++p) {
        const PRIM &prim = graph->prims[p];
        if (prim.p0 >= 0 && prim.p0 < incidence.size())
            incidence[prim.p0].append(int(p));
        if (prim.p1 >= 0 && prim.p1 < incidence.size())
            incidence[prim.p1].append(int(p));
    }
    return incidence;
}

void CenterLineBuilder::PruneShortBranches(PathShape *graph, double maxLength)
{
    if (!graph)
        return;
    const QList<QList<int>> incidence = CentreLineIncidence(graph);
    const auto other = [&](int prim, int v) {
        const PRIM &p = graph->prims[prim];
        return p.p0 == v ? p.p1 : p.p0;
    };
    const auto pos = [&](int v) { return DPoint2(graph->verts[v].Pos()); };
    QSet<int> removed;
    for (qsizetype leaf = 0; leaf < incidence.size(); ++leaf) {
        if (incidence[leaf].size() != 1)
            continue;
        QList<int> walked;
        double sum = 0.0;
        int v = int(leaf);
        int prim = incidence[leaf].first();
        int reached = v;
        while (true) {
            walked.append(prim);
            reached = other(prim, v);
            sum += (pos(reached) - pos(v)).Length();
            if (sum > maxLength || incidence[reached].size() != 2)
                break;
            const QList<int> &at = incidence[reached];
            const int nextPrim = at[0] == prim ? at[1] : at[0];
            if (nextPrim == prim)
                break;
            v = reached;
            prim = nextPrim;
            if (walked.size() > graph->prims.size())
                break;
        }
        if (sum <= maxLength && incidence[reached].size() >= 3)
            for (int p : std::as_const(walked))
                removed.insert(p);
    }
    if (removed.isEmpty())
        return;
    QSVector<PRIM> kept;
    for (qsizetype p = 0; p < graph->prims.size(); ++p)
        if (!removed.contains(int(p)))
            kept.append(graph->prims[p]);
    graph->prims = kept;
}

namespace {

// Groups flattened outlines into regions: an outer path followed by its holes.
QList<QList<PathShape *>> centreLineRegions(const QList<PathShape *> &flat)
{
    QList<Shape *> shapes;
    for (PathShape *p : flat)
        shapes.append(p);
    PathTree tree;
    tree.BuildFrom(shapes, false, false, false, nullptr, 0, 0);
    QList<QList<PathShape *>> regions;
    for (PathTree::INFO *entry : std::as_const(tree.entries)) {
        if (!entry || !entry->path || entry->depth % 2 != 0)
            continue;
        QList<PathShape *> region { entry->path };
        for (PathTree::INFO *child : std::as_const(entry->children))
            if (child && child->path)
                region.append(child->path);
        regions.append(region);
    }
    return regions;
}

// Appends the graph, or one path per connected piece when it has several.
// Junctions make a graph compound in primitive order, so pieces are found
// by connectivity.
void centreLineSplitPieces(std::unique_ptr<PathShape> &graph, QList<PathShape *> &out)
{
    CentreLineSets sets(graph->verts.size());
    const auto find = [&](int v) { return sets.Find(v); };
    for (const PRIM &p : graph->prims)
        sets.Unite(p.p0, p.p1);
    QList<int> roots;
    QSet<int> seen;
    for (const PRIM &p : graph->prims) {
        const int root = find(p.p0);
        if (!seen.contains(root)) {
            seen.insert(root);
            roots.append(root);
        }
    }
    if (roots.size() <= 1) {
        out.append(graph.release());
        return;
    }
    for (int root : std::as_const(roots)) {
        auto *piece = new PathShape();
        QHash<int, int> renumber;
        const auto vertexIn = [&](int v) {
            auto it = renumber.find(v);
            if (it != renumber.end())
                return it.value();
            piece->verts.append(graph->verts[v]);
            const int index = int(piece->verts.size()) - 1;
            renumber.insert(v, index);
            return index;
        };
        for (const PRIM &p : graph->prims)
            if (find(p.p0) == root)
                piece->prims.append(PRIM(p.T, vertexIn(p.p0), vertexIn(p.p1)));
        out.append(piece);
    }
}

void centreLineConvert(const QList<PathShape *> &in, QList<PathShape *> &out, const Matrix2 &xf,
                       double tol, double pruneLength, bool straighten)
{
    QList<PathShape *> flat;
    for (PathShape *shape : in)
        if (shape)
            shape->Flatten(flat, float(tol), xf);
    const Matrix2 inverse = xf.Inverse();
    for (const QList<PathShape *> &region : centreLineRegions(flat)) {
        QList<const PathShape *> holes;
        for (qsizetype i = 1; i < region.size(); ++i)
            holes.append(region[i]);
        MedialAxis axis
            = computeMedialAxis(region.first(), holes, MedialFixedGrid(), -tol, nullptr);
        MedialWalker walker;
        walker.Init(axis);
        QList<MedialWalker::ISLAND> islands;
        QList<QList<int>> edgeLists;
        if (straighten)
            walker.BuildCenterline(double(float(tol)), islands, edgeLists);
        else
            walker.BuildCenterline(double(float(tol)), islands);
        CentreLineGraph graph
            = BuildCentreLineGraph(islands, edgeLists, straighten ? nullptr : &inverse);
        PathShape *path = graph.path.get();
        if (straighten) {
            CenterLineBuilder::StraightenJunctions(path, graph.vertRadius, graph.primEdge, axis,
                                                   tol);
            for (VERT &v : path->verts)
                v.SetPos(inverse.Map(v.Pos()));
        }
        if (pruneLength > 0.0)
            CenterLineBuilder::PruneShortBranches(path, pruneLength);
        if (path->verts.size() < 2 || path->prims.isEmpty())
            continue;
        centreLineSplitPieces(graph.path, out);
    }
    qDeleteAll(flat);
}

} // namespace

void CenterLineBuilder::ConvertStraightJunctions(const QList<PathShape *> &in,
                                                 QList<PathShape *> &out, const Matrix2 &xf,
                                                 double tol, double pruneLength)
{
    centreLineConvert(in, out, xf, tol, pruneLength, true);
}

void CenterLineBuilder::Convert(const QList<PathShape *> &in, QList<PathShape *> &out,
                                const Matrix2 &xf, double tol, double pruneLength)
{
    centreLineConvert(in, out, xf, tol, pruneLength, false);
}
