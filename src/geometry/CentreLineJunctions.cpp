// Junction straightening of centre lines: where strokes meet, the medial
// axis bends into the corner points of the outline. Each junction (or a
// cluster of nearby ones) moves to the point its branches' straight runs
// point at, and the branches are joined to it along their own directions.
#include "geometry/CentreLineBuilder.h"

#include "core/GeometryTolerances.h"
#include "geometry/CentreLineGraph.h"
#include "geometry/MedialAxis.h"

#include "shapes/PathShape.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double JunctionPull = 0.001; // pulls the fitted point towards the cluster's centre
constexpr int JunctionMinSegments = 2;
constexpr int JunctionMaxSegments = 32;

struct JunctionBranchFit {
    int representative;
    int runStart;
    DPoint2 direction;
};

} // namespace

void CenterLineBuilder::StraightenJunctions(PathShape *graph, const QList<float> &vertRadius,
                                            const QList<int> &primEdge, const MedialAxis &axis,
                                            double tol)
{
    if (!graph)
        return;
    const int nv = int(graph->verts.size());
    const QList<QList<int>> incidence = CentreLineIncidence(graph);
    const auto degree = [&](int v) { return int(incidence[v].size()); };
    const auto radius = [&](int v) { return v < vertRadius.size() ? double(vertRadius[v]) : 0.0; };
    const auto pos = [&](int v) { return DPoint2(graph->verts[v].Pos()); };
    const auto other = [&](int prim, int v) {
        const PRIM &p = graph->prims[prim];
        return p.p0 == v ? p.p1 : p.p0;
    };
    const auto length = [&](int prim) {
        return (pos(graph->prims[prim].p1) - pos(graph->prims[prim].p0)).Length();
    };
    const auto kind = [&](int prim) {
        const int e = prim < primEdge.size() ? primEdge[prim] : -1;
        return e >= 0 && e < axis.edges.size() ? axis.edges[e].kind : 0;
    };
    // The primitive of a degree-2 vertex that is not `from`.
    const auto onward = [&](int v, int from) {
        const QList<int> &at = incidence[v];
        return at[0] == from ? at[1] : at[0];
    };
    const auto isJunction = [&](int v) { return degree(v) >= 3 && radius(v) > 0.0; };

    CentreLineSets sets(nv);
    const auto find = [&](int v) { return sets.Find(v); };
    const auto unite = [&](int a, int b) { sets.Unite(a, b); };

    // Merge junctions joined by a short chain without a real straight stretch.
    QSet<int> internal;
    for (int i = 0; i < nv; ++i) {
        if (!isJunction(i))
            continue;
        for (int first : incidence[i]) {
            if (internal.contains(first))
                continue;
            QList<int> chain;
            double m = 0.0;
            double run = 0.0;
            double longestRun = 0.0;
            int v = i;
            int prim = first;
            while (chain.size() <= graph->prims.size()) {
                chain.append(prim);
                m += length(prim);
                run = kind(prim) == 1 ? run + length(prim) : 0.0;
                longestRun = std::max(longestRun, run);
                const int h = other(prim, v);
                if (m > radius(i) || h == i)
                    break;
                if (degree(h) != 2) {
                    if (isJunction(h) && longestRun < radius(i) / 2.0) {
                        for (int p : std::as_const(chain))
                            internal.insert(p);
                        unite(i, h);
                    }
                    break;
                }
                v = h;
                prim = onward(h, prim);
            }
        }
    }

    QList<DPoint2> moved(nv);
    QList<bool> hasMove(nv, false);
    QList<int> mapTo(nv);
    std::iota(mapTo.begin(), mapTo.end(), 0);
    QSet<int> removed;
    QList<JunctionBranchFit> fits;

    QHash<int, QList<int>> clusters;
    QList<int> representatives;
    for (int v = 0; v < nv; ++v) {
        if (!isJunction(v))
            continue;
        const int rep = find(v);
        if (!clusters.contains(rep))
            representatives.append(rep);
        clusters[rep].append(v);
    }
    std::sort(representatives.begin(), representatives.end());

    for (int rep : std::as_const(representatives)) {
        const QList<int> &members = clusters[rep];
        DPoint2 M;
        double R = 0.0;
        for (int member : members) {
            M += pos(member);
            R = std::max(R, radius(member));
        }
        M /= double(members.size());
        double A[2][2] = { { 0, 0 }, { 0, 0 } };
        DPoint2 b;
        QList<int> replace;
        QList<JunctionBranchFit> clusterFits;
        bool abandoned = false;
        for (int member : members) {
            for (int branch : incidence[member]) {
                if (abandoned || internal.contains(branch))
                    continue;
                // A short spur ending in a leaf keeps its shape and takes no part.
                {
                    double S = 0.0;
                    int v = member;
                    int prim = branch;
                    int guard = 0;
                    int reached = -1;
                    while (guard++ <= graph->prims.size()) {
                        S += length(prim);
                        reached = other(prim, v);
                        if (degree(reached) != 2 || S > 2.0 * R || reached == member)
                            break;
                        v = reached;
                        prim = onward(reached, prim);
                    }
                    if (reached != member && degree(reached) == 1 && S <= 2.0 * R)
                        continue;
                }
                // Walk to the first straight run long enough to fit.
                double U = 0.0;
                int cur = member;
                int prim = branch;
                bool accepted = false;
                QList<int> noted;
                const auto stepOver = [&](int p) {
                    noted.append(p);
                    const int v = other(p, cur);
                    U += length(p);
                    if (U > 3.0 * R || v == member || degree(v) != 2)
                        return false;
                    cur = v;
                    prim = onward(v, p);
                    return true;
                };
                for (int guard = 0; !accepted && guard <= graph->prims.size(); ++guard) {
                    if (kind(prim) != 1) {
                        if (!stepOver(prim)) {
                            abandoned = true;
                            break;
                        }
                        continue;
                    }
                    QList<DPoint2> points { pos(cur) };
                    double L = 0.0;
                    int rv = cur;
                    int rp = prim;
                    while (kind(rp) == 1 && L < 1.5 * R) {
                        const int nvx = other(rp, rv);
                        L += length(rp);
                        points.append(pos(nvx));
                        if (degree(nvx) != 2 || nvx == member)
                            break;
                        rv = nvx;
                        rp = onward(nvx, rp);
                    }
                    if (L >= 0.5 * R) {
                        DPoint2 c;
                        for (const DPoint2 &p : std::as_const(points))
                            c += p;
                        c /= double(points.size());
                        double sxx = 0, syy = 0, sxy = 0;
                        for (const DPoint2 &p : std::as_const(points)) {
                            const DPoint2 q = p - c;
                            sxx += q.x * q.x;
                            syy += q.y * q.y;
                            sxy += q.x * q.y;
                        }
                        const double theta = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
                        DPoint2 d(std::cos(theta), std::sin(theta));
                        if (d.Dot(points.first() - points.last()) < 0.0)
                            d = -d;
                        const double P[2][2]
                            = { { 1 - d.x * d.x, -d.x * d.y }, { -d.x * d.y, 1 - d.y * d.y } };
                        for (int r = 0; r < 2; ++r)
                            for (int k = 0; k < 2; ++k)
                                A[r][k] += P[r][k];
                        b += DPoint2(P[0][0] * c.x + P[0][1] * c.y, P[1][0] * c.x + P[1][1] * c.y);
                        clusterFits.append({ rep, cur, d });
                        replace.append(noted);
                        accepted = true;
                    } else if (!stepOver(prim)) {
                        abandoned = true;
                        break;
                    }
                }
                if (!accepted)
                    abandoned = true;
            }
        }
        if (abandoned || clusterFits.size() < 2)
            continue;
        const double a00 = A[0][0] + JunctionPull;
        const double a11 = A[1][1] + JunctionPull;
        const double det = a00 * a11 - A[0][1] * A[1][0];
        if (!(det > CentreLineJunctionMinDeterminant))
            continue;
        const DPoint2 rhs = b + M * JunctionPull;
        const DPoint2 p((a11 * rhs.x - A[0][1] * rhs.y) / det,
                        (a00 * rhs.y - A[1][0] * rhs.x) / det);
        if ((p - M).Length() > R)
            continue;
        moved[rep] = p;
        hasMove[rep] = true;
        for (int prim : std::as_const(replace))
            removed.insert(prim);
        for (int member : members) {
            mapTo[member] = rep;
            for (int prim : incidence[member])
                if (internal.contains(prim))
                    removed.insert(prim);
        }
        fits.append(clusterFits);
    }

    QSVector<PRIM> prims;
    for (qsizetype i = 0; i < graph->prims.size(); ++i) {
        if (removed.contains(int(i)))
            continue;
        PRIM prim = graph->prims[i];
        prim.p0 = mapTo[prim.p0];
        prim.p1 = mapTo[prim.p1];
        if (prim.p0 != prim.p1)
            prims.append(prim);
    }
    graph->prims = prims;
    for (int v = 0; v < nv; ++v)
        if (hasMove[v])
            graph->verts[v].SetPos(moved[v].ToPoint2());

    for (const JunctionBranchFit &fit : std::as_const(fits)) {
        const DPoint2 v = DPoint2(graph->verts[fit.runStart].Pos());
        const DPoint2 w = DPoint2(graph->verts[fit.representative].Pos());
        const double O = (w - v).Length();
        const double a = O / 3.0;
        const DPoint2 c1 = v + fit.direction * a;
        const DPoint2 c2 = w - fit.direction * a;
        const double wanted = tol > 0.0 ? std::ceil(2.0 * std::sqrt(O / tol)) : JunctionMaxSegments;
        const int n
            = int(std::clamp(wanted, double(JunctionMinSegments), double(JunctionMaxSegments)));
        int previous = fit.runStart;
        for (int i = 1; i < n; ++i) {
            const double t = double(i) / n;
            const double u = 1.0 - t;
            const DPoint2 q
                = v * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + w * (t * t * t);
            graph->verts.append(VERT(q.ToPoint2()));
            const int index = int(graph->verts.size()) - 1;
            graph->prims.append(PRIM(PRIM_LINE, previous, index));
            previous = index;
        }
        graph->prims.append(PRIM(PRIM_LINE, previous, fit.representative));
    }
}
