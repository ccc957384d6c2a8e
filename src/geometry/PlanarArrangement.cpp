// Construction of the arrangement: curve splitting at crossings, T-junctions
// and overlaps, vertex welding and edge creation. Topology, owners, picking
// and editing live in the other PlanarArrangement*.cpp files.

#include "PlanarArrangement.h"

#include "core/BezierGeometry.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int ArrangementTreeEntries = 8;

Rect2 arrangementWidenedRect(const PlanarArrangement::Box &box, double margin)
{
    return Rect2(Point2(float(box.minX - margin), float(box.minY - margin)),
                 Point2(float(box.maxX + margin), float(box.maxY + margin)));
}

bool arrangementIsFinite(const PlanarArrangement::Cubic &c)
{
    for (const DPoint2 &p : c) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

void arrangementSetLineThirds(PlanarArrangement::Cubic &c)
{
    const DPoint2 d = c[3] - c[0];
    c[1] = c[0] + d / 3.0;
    c[2] = c[0] + d * (2.0 / 3.0);
}

// floor(32 v) as a 32-bit cell number; far-away points share the outermost
// cells instead of overflowing the conversion.
std::int64_t arrangementCell(double v)
{
    const double cell = std::floor(v / ArrangementWeldDistance);
    constexpr double low = double(std::numeric_limits<std::int32_t>::min());
    constexpr double high = double(std::numeric_limits<std::int32_t>::max());
    return std::int64_t(std::clamp(cell, low, high));
}

std::uint64_t arrangementCellKey(std::int64_t cx, std::int64_t cy)
{
    return (std::uint64_t(std::uint32_t(std::int32_t(cx))) << 32)
        | std::uint64_t(std::uint32_t(std::int32_t(cy)));
}

std::uint64_t arrangementPairKey(int a, int b)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    return (std::uint64_t(std::uint32_t(low)) << 32) | std::uint64_t(std::uint32_t(high));
}

} // namespace

PlanarArrangement::PlanarArrangement()
    : faceTree(ArrangementTreeEntries)
    , edgeTree(ArrangementTreeEntries)
{
}

void PlanarArrangement::Clear()
{
    vertices.clear();
    edges.clear();
    loops.clear();
    faces.clear();
    next.clear();
    loopOf.clear();
    owners.clear();
    regionOf.clear();
    m_regionFaces.clear();
    outerRegion = -1;
    weldGrid.clear();
    edgesByVertices.clear();
    faceTree = PathRTree(ArrangementTreeEntries);
    edgeTree = PathRTree(ArrangementTreeEntries);
}

void PlanarArrangement::Build(QList<Curve> curves)
{
    Clear();
    const qsizetype count = curves.size();

    // Index. A curve with a non-finite coordinate cannot be placed: it takes
    // no part in the geometry, but its contour still counts for the owners.
    QList<Box> boxes(count);
    QList<bool> usable(count, true);
    QList<Rect2> treeBoxes;
    QList<int> treeIds;
    for (qsizetype i = 0; i < count; ++i) {
        Curve &curve = curves[i];
        if (curve.isLine)
            arrangementSetLineThirds(curve.points);
        if (!arrangementIsFinite(curve.points)) {
            usable[i] = false;
            qWarning("PlanarArrangement: curve %lld has a non-finite coordinate and is left out",
                     static_cast<long long>(i));
            continue;
        }
        boxes[i] = ControlBox(curve.points);
        treeBoxes.append(arrangementWidenedRect(boxes[i], ArrangementWeldDistance));
        treeIds.append(int(i));
    }
    PathRTree curveTree(ArrangementTreeEntries);
    InsertInSpatialOrder(curveTree, treeBoxes, treeIds);

    QList<QList<double>> splits(count);
    auto addSplit = [&](qsizetype i, double t) {
        const Cubic &c = curves[i].points;
        const DPoint2 p = Evaluate(c, t);
        if (SamePoint(p, c[0]) || SamePoint(p, c[3]))
            return;
        splits[i].append(t);
    };

    // Crossings.
    QList<int> ids;
    ParameterPairs pairs;
    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i])
            continue;
        const Cubic &ci = curves[i].points;
        ids.clear();
        curveTree.query(arrangementWidenedRect(boxes[i], ArrangementWeldDistance), ids);
        for (const int j : std::as_const(ids)) {
            if (j <= i)
                continue;
            const Cubic &cj = curves[j].points;
            if (IsSubCurve(ci, cj) || IsSubCurve(cj, ci))
                continue;
            pairs.clear();
            IntersectBeziers(ci, cj, 0, pairs);
            for (const auto &[ti, tj] : std::as_const(pairs)) {
                addSplit(i, ti);
                addSplit(j, tj);
            }
        }
        if (!curves[i].isLine) {
            Cubic first, second;
            Split(ci, 0.5, first, second);
            pairs.clear();
            IntersectBeziers(first, second, 0, pairs, 0.0, 0.5, 0.5, 1.0);
            const DPoint2 middle = first[3];
            for (const auto &[ta, tb] : std::as_const(pairs)) {
                if (SamePoint(Evaluate(ci, ta), middle))
                    continue;
                addSplit(i, ta);
                addSplit(i, tb);
            }
        }
    }

    // Endpoints: T-junctions and the ends of overlapping curves.
    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i])
            continue;
        for (const DPoint2 &p : { curves[i].points[0], curves[i].points[3] }) {
            ids.clear();
            const Box pointBox { p.x, p.y, p.x, p.y };
            curveTree.query(arrangementWidenedRect(pointBox, ArrangementWeldDistance), ids);
            for (const int j : std::as_const(ids)) {
                if (j == i)
                    continue;
                const double t = ClosestParameter(curves[j].points, p);
                if (SamePoint(Evaluate(curves[j].points, t), p))
                    addSplit(j, t);
            }
        }
    }

    // Edges.
    QList<int> startVertex(count, -1);
    QList<int> endVertex(count, -1);
    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i])
            continue;
        startVertex[i] = WeldVertex(curves[i].points[0]);
        endVertex[i] = WeldVertex(curves[i].points[3]);
    }
    QList<double> parameters;
    QList<int> pieceVertices;
    for (qsizetype i = 0; i < count; ++i) {
        if (!usable[i])
            continue;
        const Curve &curve = curves[i];
        QList<double> &list = splits[i];
        std::sort(list.begin(), list.end());
        parameters.clear();
        pieceVertices.clear();
        parameters.append(0.0);
        pieceVertices.append(startVertex[i]);
        for (const double t : std::as_const(list)) {
            parameters.append(t);
            pieceVertices.append(WeldVertex(Evaluate(curve.points, t)));
        }
        parameters.append(1.0);
        pieceVertices.append(endVertex[i]);
        for (qsizetype k = 0; k + 1 < parameters.size(); ++k) {
            const double a = parameters[k];
            const double b = parameters[k + 1];
            if (a >= b)
                continue;
            const int va = pieceVertices[k];
            const int vb = pieceVertices[k + 1];
            Cubic piece = SubCurve(curve.points, a, b);
            if (va == vb) {
                if (curve.isLine)
                    continue;
                const Box box = ControlBox(piece);
                if ((box.maxX - box.minX) + (box.maxY - box.minY) <= ArrangementLoopEdgeMinSize)
                    continue;
            }
            piece[0] = vertices[va].pos;
            piece[3] = vertices[vb].pos;
            if (curve.isLine)
                arrangementSetLineThirds(piece);
            AddEdge(piece, curve.isLine, va, vb, curve.contour);
        }
    }
    treeBoxes.clear();
    treeIds.clear();
    for (qsizetype e = 0; e < edges.size(); ++e) {
        treeBoxes.append(
            arrangementWidenedRect(ControlBox(edges[e].points), ArrangementWeldDistance));
        treeIds.append(int(e));
    }
    InsertInSpatialOrder(edgeTree, treeBoxes, treeIds);

    SortOutgoing();
    BuildLoops();
    BuildFaces();
    BuildOwners(curves);
}

int PlanarArrangement::WeldVertex(const DPoint2 &p)
{
    const std::int64_t cx = arrangementCell(p.x);
    const std::int64_t cy = arrangementCell(p.y);
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            const auto cell = weldGrid.constFind(arrangementCellKey(cx + dx, cy + dy));
            if (cell == weldGrid.constEnd())
                continue;
            for (const int v : cell.value()) {
                if (SamePoint(vertices[v].pos, p))
                    return v;
            }
        }
    }
    const int index = int(vertices.size());
    vertices.append(Vertex { p, {} });
    weldGrid[arrangementCellKey(cx, cy)].append(index);
    return index;
}

void PlanarArrangement::AddEdge(const Cubic &points, bool isLine, int from, int to, int contour)
{
    QList<int> &list = edgesByVertices[arrangementPairKey(from, to)];
    const DPoint2 middle = (points[0] + points[1] * 3.0 + points[2] * 3.0 + points[3]) / 8.0;
    for (const int e : std::as_const(list)) {
        const Cubic &other = edges[e].points;
        const DPoint2 otherMiddle = (other[0] + other[1] * 3.0 + other[2] * 3.0 + other[3]) / 8.0;
        if (SamePoint(middle, otherMiddle)) {
            if (!edges[e].contours.contains(contour))
                edges[e].contours.append(contour);
            return;
        }
    }
    Edge edge;
    edge.points = points;
    edge.isLine = isLine;
    edge.from = from;
    edge.to = to;
    edge.contours = { contour };
    if (isLine)
        edge.polyline = { points[0], points[3] };
    else
        SubdivideBezier(points[0], points[1], points[2], points[3], ArrangementFlattenTolerance,
                        edge.polyline);
    list.append(int(edges.size()));
    edges.append(std::move(edge));
}

void PlanarArrangement::AppendHalfEdgePoints(int halfEdge, QPolygonF &polygon) const
{
    const QList<DPoint2> &line = edges[halfEdge / 2].polyline;
    const qsizetype n = line.size();
    if (n < 2)
        return;
    if (halfEdge % 2 == 0) {
        for (qsizetype k = 0; k + 1 < n; ++k)
            polygon.append(line[k].ToQPointF());
    } else {
        for (qsizetype k = n - 1; k >= 1; --k)
            polygon.append(line[k].ToQPointF());
    }
}

int PlanarArrangement::OriginOf(int halfEdge) const
{
    const Edge &edge = edges[halfEdge / 2];
    return halfEdge % 2 == 0 ? edge.from : edge.to;
}

int PlanarArrangement::DestinationOf(int halfEdge) const
{
    const Edge &edge = edges[halfEdge / 2];
    return halfEdge % 2 == 0 ? edge.to : edge.from;
}

int PlanarArrangement::FaceOfHalfEdge(int halfEdge) const { return loops[loopOf[halfEdge]].face; }
