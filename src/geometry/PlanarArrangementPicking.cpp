// Read-only picking queries of the arrangement, called on every pointer move:
// they touch only what the R-trees return for a small box.

#include "PlanarArrangement.h"

#include "core/LineGeometry.h"

int PlanarArrangement::EdgeAt(const Point2 &point, double maxDistance) const
{
    QList<int> found;
    edgeTree.query(Rect2(Point2(float(point.x - maxDistance), float(point.y - maxDistance)),
                         Point2(float(point.x + maxDistance), float(point.y + maxDistance))),
                   found);
    const DPoint2 p(point);
    double best = maxDistance;
    int result = -1;
    for (const int e : std::as_const(found)) {
        const Edge &edge = edges[e];
        if (edge.owners.isEmpty() || edge.polyline.size() < 2)
            continue;
        for (qsizetype k = 0; k + 1 < edge.polyline.size(); ++k) {
            const double d = DistanceFromSegment(p, edge.polyline[k], edge.polyline[k + 1]);
            if (d <= best) {
                best = d;
                result = e;
            }
        }
    }
    return result;
}

QList<int> PlanarArrangement::Segment(int edge) const
{
    if (edge < 0 || edge >= edges.size())
        return {};
    QList<int> result { edge };
    const QList<int> &reference = edges[edge].owners;
    auto sameOwners = [&](const QList<int> &list) {
        if (list.size() != reference.size())
            return false;
        for (const int o : list) {
            if (!reference.contains(o))
                return false;
        }
        return true;
    };
    for (const int start : { edges[edge].from, edges[edge].to }) {
        int vertex = start;
        int current = edge;
        for (;;) {
            const QList<int> &around = vertices[vertex].outgoing;
            if (around.size() != 2)
                break;
            const int other = around[0] / 2 == current ? around[1] / 2 : around[0] / 2;
            if (result.contains(other) || !sameOwners(edges[other].owners))
                break;
            result.append(other);
            vertex = edges[other].from == vertex ? edges[other].to : edges[other].from;
            current = other;
        }
    }
    return result;
}

int PlanarArrangement::FaceAt(const Point2 &point) const
{
    QList<int> found;
    faceTree.query(Rect2(Point2(float(point.x - ArrangementFaceSearchMargin),
                                float(point.y - ArrangementFaceSearchMargin)),
                         Point2(float(point.x + ArrangementFaceSearchMargin),
                                float(point.y + ArrangementFaceSearchMargin))),
                   found);
    const QPointF p(point.x, point.y);
    int result = -1;
    for (const int f : std::as_const(found)) {
        if (result != -1 && !(faces[f].area < faces[result].area))
            continue;
        if (faces[f].path.contains(p))
            result = f;
    }
    if (result != -1 && result < regionOf.size() && regionOf[result] == outerRegion)
        return -1;
    return result;
}

QList<int> PlanarArrangement::RegionFaces(int face) const
{
    if (face < 0 || face >= regionOf.size())
        return {};
    return m_regionFaces.value(regionOf[face]);
}

int PlanarArrangement::RegionOf(int face) const
{
    if (face < 0 || face >= regionOf.size())
        return -1;
    return regionOf[face] == outerRegion ? -1 : regionOf[face];
}
