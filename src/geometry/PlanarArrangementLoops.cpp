// Half-edge topology of the arrangement: angular order of the half-edges
// around each vertex, the successor of every half-edge, loops and faces with
// their holes.

#include "PlanarArrangement.h"

#include "ArrangementUnionFind.h"

#include "core/GeometryTolerances.h"

#include <algorithm>
#include <cmath>

namespace {

Rect2 arrangementPolygonBounds(const QPolygonF &polygon)
{
    if (polygon.isEmpty())
        return Rect2();
    double minX = polygon[0].x(), maxX = minX, minY = polygon[0].y(), maxY = minY;
    for (const QPointF &p : polygon) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return Rect2(Point2(float(minX), float(minY)), Point2(float(maxX), float(maxY)));
}

} // namespace

DPoint2 PlanarArrangement::TangentOf(int halfEdge) const
{
    const Cubic &c = edges[halfEdge / 2].points;
    const bool forward = halfEdge % 2 == 0;
    const DPoint2 &origin = forward ? c[0] : c[3];
    const DPoint2 candidates[3]
        = { forward ? c[1] : c[2], forward ? c[2] : c[1], forward ? c[3] : c[0] };
    for (const DPoint2 &q : candidates) {
        const DPoint2 d = q - origin;
        if (d.LengthSquared() > ArrangementTangentMinLengthSquared)
            return d;
    }
    return DPoint2(1.0, 0.0);
}

void PlanarArrangement::SortOutgoing()
{
    const int halfEdgeCount = int(edges.size()) * 2;
    QList<double> angle(halfEdgeCount);
    QList<double> bend(halfEdgeCount);
    for (int h = 0; h < halfEdgeCount; ++h) {
        vertices[OriginOf(h)].outgoing.append(h);
        const DPoint2 tangent = TangentOf(h);
        angle[h] = std::atan2(tangent.y, tangent.x);
        const QList<DPoint2> &line = edges[h / 2].polyline;
        const qsizetype n = line.size();
        if (n < 2) {
            bend[h] = 0.0;
            continue;
        }
        const DPoint2 first = h % 2 == 0 ? line[1] - line[0] : line[n - 2] - line[n - 1];
        bend[h] = std::remainder(std::atan2(first.y, first.x) - angle[h], 2.0 * PI);
    }
    for (Vertex &vertex : vertices) {
        QList<int> &list = vertex.outgoing;
        std::sort(list.begin(), list.end(), [&](int a, int b) { return angle[a] < angle[b]; });
        for (qsizetype i = 1; i < list.size(); ++i) {
            for (qsizetype j = i; j > 0; --j) {
                const int before = list[j - 1];
                const int here = list[j];
                if (std::fabs(angle[before] - angle[here]) < ArrangementSameTangentAngle
                    && bend[before] > bend[here])
                    std::swap(list[j - 1], list[j]);
                else
                    break;
            }
        }
    }
}

void PlanarArrangement::BuildLoops()
{
    const int halfEdgeCount = int(edges.size()) * 2;
    QList<int> position(halfEdgeCount, 0);
    for (const Vertex &vertex : std::as_const(vertices)) {
        for (qsizetype k = 0; k < vertex.outgoing.size(); ++k)
            position[vertex.outgoing[k]] = int(k);
    }
    next.fill(-1, halfEdgeCount);
    for (int h = 0; h < halfEdgeCount; ++h) {
        const QList<int> &around = vertices[DestinationOf(h)].outgoing;
        const qsizetype n = around.size();
        const qsizetype k = position[h ^ 1];
        next[h] = around[(k - 1 + n) % n];
    }

    loopOf.fill(-1, halfEdgeCount);
    loops.clear();
    for (int i = 0; i < halfEdgeCount; ++i) {
        if (loopOf[i] != -1)
            continue;
        const int index = int(loops.size());
        Loop loop;
        int h = i;
        do {
            loopOf[h] = index;
            loop.halfEdges.append(h);
            AppendHalfEdgePoints(h, loop.polygon);
            h = next[h];
        } while (h != i && loop.halfEdges.size() <= halfEdgeCount);
        loop.area = 0.5 * ShoelaceSum(loop.polygon);
        loop.bounds = arrangementPolygonBounds(loop.polygon);
        loops.append(std::move(loop));
    }
}

void PlanarArrangement::BuildFaces()
{
    ArrangementUnionFind components(vertices.size());
    for (const Edge &edge : std::as_const(edges))
        components.Unite(edge.to, edge.from);
    auto componentOf
        = [&](const Loop &loop) { return components.Find(OriginOf(loop.halfEdges.first())); };

    faces.clear();
    for (qsizetype l = 0; l < loops.size(); ++l) {
        Loop &loop = loops[l];
        if (!(loop.area > ArrangementMinFaceArea))
            continue;
        Face face;
        face.loops = { int(l) };
        face.area = loop.area;
        face.bounds = loop.bounds;
        face.component = componentOf(loop);
        loop.face = int(faces.size());
        faces.append(std::move(face));
    }
    QList<Rect2> faceBoxes;
    QList<int> faceIds;
    for (qsizetype f = 0; f < faces.size(); ++f) {
        faceBoxes.append(faces[f].bounds);
        faceIds.append(int(f));
    }
    InsertInSpatialOrder(faceTree, faceBoxes, faceIds);

    QList<int> candidates;
    for (qsizetype l = 0; l < loops.size(); ++l) {
        Loop &loop = loops[l];
        if (loop.area > ArrangementMinFaceArea)
            continue;
        const int component = componentOf(loop);
        const DPoint2 &p = vertices[OriginOf(loop.halfEdges.first())].pos;
        const QPointF point = p.ToQPointF();
        candidates.clear();
        faceTree.query(Rect2(Point2(float(p.x - ArrangementFaceSearchMargin),
                                    float(p.y - ArrangementFaceSearchMargin)),
                             Point2(float(p.x + ArrangementFaceSearchMargin),
                                    float(p.y + ArrangementFaceSearchMargin))),
                       candidates);
        int best = -1;
        for (const int f : std::as_const(candidates)) {
            if (faces[f].component == component)
                continue;
            if (best != -1 && !(faces[f].area < faces[best].area))
                continue;
            if (loops[faces[f].loops.first()].polygon.containsPoint(point, Qt::OddEvenFill))
                best = f;
        }
        if (best != -1) {
            loop.face = best;
            faces[best].loops.append(int(l));
        }
    }

    for (Face &face : faces) {
        face.path = QPainterPath();
        face.path.setFillRule(Qt::OddEvenFill);
        for (const int l : std::as_const(face.loops)) {
            face.path.addPolygon(loops[l].polygon);
            face.path.closeSubpath();
        }
    }
}
