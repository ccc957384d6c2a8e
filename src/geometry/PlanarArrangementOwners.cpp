// Owners of the arrangement: which input shape covers which faces and edges,
// the faces a closed wall of edges encloses, and the regions of faces that no
// live outline separates.

#include "PlanarArrangement.h"

#include "ArrangementUnionFind.h"

#include <algorithm>

void PlanarArrangement::BuildOwners(const QList<Curve> &curves)
{
    int ownerCount = 0;
    int contourCount = 0;
    for (const Curve &curve : curves) {
        ownerCount = std::max(ownerCount, curve.owner + 1);
        contourCount = std::max(contourCount, curve.contour + 1);
    }
    struct ContourInfo {
        bool used = false;
        int owner = 0;
        bool closed = false;
    };
    QList<ContourInfo> contours(contourCount);
    for (const Curve &curve : curves) {
        if (curve.contour < 0 || curve.owner < 0)
            continue;
        contours[curve.contour] = { true, curve.owner, curve.closed };
    }
    QList<QSet<int>> contourEdges(contourCount);
    for (qsizetype e = 0; e < edges.size(); ++e) {
        for (const int c : std::as_const(edges[e].contours)) {
            if (c >= 0 && c < contourCount)
                contourEdges[c].insert(int(e));
        }
    }

    owners.clear();
    owners.resize(ownerCount);
    QList<QHash<int, int>> faceCounts(ownerCount);
    for (int c = 0; c < contourCount; ++c) {
        if (!contours[c].used)
            continue;
        Owner &owner = owners[contours[c].owner];
        owner.edges.unite(contourEdges[c]);
        if (contours[c].closed) {
            const QSet<int> enclosed = EnclosedFaces(contourEdges[c]);
            for (const int f : enclosed)
                ++faceCounts[contours[c].owner][f];
        } else {
            owner.chainEdges.unite(contourEdges[c]);
        }
    }
    for (int o = 0; o < ownerCount; ++o) {
        for (auto it = faceCounts[o].cbegin(); it != faceCounts[o].cend(); ++it) {
            if (it.value() % 2 == 1)
                owners[o].faces.insert(it.key());
        }
    }
    UpdateEdgeOwners();
    UpdateRegions();
}

QSet<int> PlanarArrangement::EnclosedFaces(const QSet<int> &edgeSet) const
{
    QSet<int> result;
    if (edgeSet.isEmpty())
        return result;

    Rect2 box;
    bool first = true;
    for (const int e : edgeSet) {
        const Cubic &c = edges[e].points;
        for (const DPoint2 &p : c) {
            const Point2 low(float(p.x - ArrangementWeldDistance),
                             float(p.y - ArrangementWeldDistance));
            const Point2 high(float(p.x + ArrangementWeldDistance),
                              float(p.y + ArrangementWeldDistance));
            if (first) {
                box = Rect2(low, high);
                first = false;
            } else {
                box.Include(low);
            }
            box.Include(high);
        }
    }

    QList<int> found;
    faceTree.query(box, found);
    QSet<int> candidates;
    for (const int f : std::as_const(found)) {
        if (box.Contains(faces[f].bounds))
            candidates.insert(f);
    }

    QSet<int> outside;
    QList<int> stack;
    auto reachesOut = [&](int f, auto &&visit) {
        for (const int l : std::as_const(faces[f].loops)) {
            for (const int h : std::as_const(loops[l].halfEdges)) {
                if (edgeSet.contains(h / 2))
                    continue;
                if (!visit(FaceOfHalfEdge(h ^ 1)))
                    return;
            }
        }
    };
    for (const int f : std::as_const(candidates)) {
        reachesOut(f, [&](int other) {
            if (other == -1 || !candidates.contains(other)) {
                outside.insert(f);
                stack.append(f);
                return false;
            }
            return true;
        });
    }
    while (!stack.isEmpty()) {
        reachesOut(stack.takeLast(), [&](int other) {
            if (other != -1 && candidates.contains(other) && !outside.contains(other)) {
                outside.insert(other);
                stack.append(other);
            }
            return true;
        });
    }
    for (const int f : std::as_const(candidates)) {
        if (!outside.contains(f))
            result.insert(f);
    }
    return result;
}

void PlanarArrangement::UpdateEdgeOwners()
{
    for (Edge &edge : edges)
        edge.owners.clear();
    for (qsizetype o = 0; o < owners.size(); ++o) {
        if (!owners[o].alive)
            continue;
        for (const int e : std::as_const(owners[o].edges)) {
            if (e >= 0 && e < edges.size())
                edges[e].owners.append(int(o));
        }
    }
}

void PlanarArrangement::UpdateRegions()
{
    const int outside = int(faces.size());
    ArrangementUnionFind regions(outside + 1);
    for (qsizetype e = 0; e < edges.size(); ++e) {
        if (!edges[e].owners.isEmpty())
            continue;
        const int left = FaceOfHalfEdge(int(2 * e));
        const int right = FaceOfHalfEdge(int(2 * e + 1));
        regions.Unite(left == -1 ? outside : left, right == -1 ? outside : right);
    }
    regionOf.resize(outside);
    m_regionFaces.clear();
    for (int f = 0; f < outside; ++f) {
        regionOf[f] = regions.Find(f);
        m_regionFaces[regionOf[f]].append(f);
    }
    outerRegion = regions.Find(outside);
}
