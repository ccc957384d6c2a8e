#include "Voro.h"

#include "geometry/MedialProgressCB.h"

#include <boost/polygon/voronoi.hpp>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace voro {

namespace {

using VoroDiagram = boost::polygon::voronoi_diagram<double>;

// Turning around a vertex stops after this many edges.
constexpr int VoroMaxVertexTurn = 65;
// Our conversion loops ask the callback once per this many elements.
constexpr int VoroProgressStride = 4096;
// Share of the caller's range taken by the construction; the conversion
// takes the rest.
constexpr double VoroConstructionShare = 0.85;

// Rounds half away from zero; false when the value does not fit 32 bits.
bool voroQuantise(double value, int32_t &out)
{
    if (!std::isfinite(value))
        return false;
    const double rounded = std::round(value);
    if (std::fabs(rounded) > MaxGridCoordinate)
        return false;
    out = int32_t(rounded);
    return true;
}

struct VoroProgress {
    MedialProgressCB *cb = nullptr;
    double base = 0.0;
    double span = 0.0;
    bool cancelled = false;

    bool Update(double fraction)
    {
        if (!cb || cancelled)
            return cancelled;
        cancelled = cb->Update(float(base + std::clamp(fraction, 0.0, 1.0) * span));
        return cancelled;
    }
};

} // namespace

void GridFor(const QList<InputSegment> &segments, const Quantization &q, DPoint2 &origin,
             double &step)
{
    origin = DPoint2(0.0, 0.0);
    step = q.cell;
    if (q.mode == 1) {
        double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
        for (const InputSegment &s : segments) {
            for (const DPoint2 &p : { s.a, s.b }) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
        const double larger = std::max(maxX - minX, maxY - minY);
        if (larger > 0.0 && std::isfinite(larger)) {
            const int k = std::clamp(int(q.bits), 8, 30);
            origin = DPoint2(0.5 * (minX + maxX), 0.5 * (minY + maxY));
            step = std::max(q.minCell, larger / std::ldexp(1.0, k));
        }
    }
}

Diagram compute(const QList<InputSegment> &segments, Quantization q, MedialProgressCB *cb,
                double from, double to)
{
    Diagram result;
    if (segments.isEmpty())
        return result;

    DPoint2 origin;
    double step = 0.0;
    GridFor(segments, q, origin, step);
    if (!(step > 0.0) || !std::isfinite(step)) {
        result.errorString = QCoreApplication::translate(
            "Voronoi", "The grid step of the centre-line construction is not positive.");
        return result;
    }
    const double r = 1.0 / step;

    // Integer segments, and which input segment each inserted one is.
    struct IntSegment {
        int32_t x0, y0, x1, y1;
    };
    std::vector<IntSegment> quantised;
    std::vector<int32_t> sourceOf;
    quantised.reserve(size_t(segments.size()));
    sourceOf.reserve(size_t(segments.size()));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const InputSegment &s = segments[i];
        IntSegment g {};
        if (!voroQuantise((s.a.x - origin.x) * r, g.x0)
            || !voroQuantise((s.a.y - origin.y) * r, g.y0)
            || !voroQuantise((s.b.x - origin.x) * r, g.x1)
            || !voroQuantise((s.b.y - origin.y) * r, g.y1)) {
            result.errorString = QCoreApplication::translate(
                "Voronoi",
                "The drawing is too large for the centre-line grid, or a coordinate is not a "
                "number.");
            return result;
        }
        // The construction needs segments of positive length.
        if (g.x0 == g.x1 && g.y0 == g.y1)
            continue;
        quantised.push_back(g);
        sourceOf.push_back(int32_t(i));
    }

    VoroProgress progress { cb, from, to - from, false };
    if (progress.Update(0.0))
        return result;

    VoroDiagram diagram;
    {
        boost::polygon::default_voronoi_builder builder;
        for (const IntSegment &g : quantised)
            builder.insert_segment(g.x0, g.y0, g.x1, g.y1);
        builder.construct(&diagram);
    }
    if (progress.Update(VoroConstructionShare))
        return result;

    const double total = double(diagram.num_vertices() + diagram.num_edges()) + 1.0;
    int sinceReport = 0;
    const auto reportEvery = [&](double done) {
        if (++sinceReport < VoroProgressStride)
            return false;
        sinceReport = 0;
        return progress.Update(VoroConstructionShare
                               + (1.0 - VoroConstructionShare) * done / total);
    };

    QHash<const VoroDiagram::vertex_type *, int32_t> vertexIndex;
    vertexIndex.reserve(qsizetype(diagram.num_vertices()));
    result.vertices.reserve(qsizetype(diagram.num_vertices()));
    double done = 0.0;
    for (const VoroDiagram::vertex_type &vertex : diagram.vertices()) {
        Vertex v;
        v.x = vertex.x() / r + origin.x;
        v.y = vertex.y() / r + origin.y;
        const VoroDiagram::edge_type *edge = vertex.incident_edge();
        for (int turn = 0; edge && turn < VoroMaxVertexTurn; ++turn) {
            if (edge->cell() && edge->cell()->contains_point()) {
                v.touchesPoint = true;
                break;
            }
            edge = edge->rot_next();
            if (edge == vertex.incident_edge())
                break;
        }
        vertexIndex.insert(&vertex, int32_t(result.vertices.size()));
        result.vertices.append(v);
        if (reportEvery(++done))
            return result;
    }

    const auto sourceIndex = [&](const VoroDiagram::cell_type *cell) -> int32_t {
        const size_t index = cell->source_index();
        return index < sourceOf.size() ? (sourceOf[index] & 0x7FFFFFFF) : -1;
    };
    const auto pointOf = [&](const VoroDiagram::cell_type *cell, int32_t site) {
        if (site < 0 || site >= segments.size())
            return DPoint2(0.0, 0.0);
        return cell->source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT
            ? segments[site].a
            : segments[site].b;
    };

    QSet<const VoroDiagram::edge_type *> visited;
    visited.reserve(qsizetype(diagram.num_edges()));
    for (const VoroDiagram::edge_type &edge : diagram.edges()) {
        if (reportEvery(++done))
            return result;
        if (visited.contains(&edge))
            continue;
        visited.insert(&edge);
        visited.insert(edge.twin());
        if (edge.is_secondary())
            continue;
        Edge out;
        out.startVertex = edge.vertex0() ? vertexIndex.value(edge.vertex0(), -1) : -1;
        out.endVertex = edge.vertex1() ? vertexIndex.value(edge.vertex1(), -1) : -1;
        const VoroDiagram::cell_type *cell0 = edge.cell();
        const VoroDiagram::cell_type *cell1 = edge.twin() ? edge.twin()->cell() : nullptr;
        if (cell0) {
            out.site0 = sourceIndex(cell0);
            out.isSegment0 = cell0->contains_segment();
            if (!out.isSegment0)
                out.point0 = pointOf(cell0, out.site0);
        }
        if (cell1) {
            out.site1 = sourceIndex(cell1);
            out.isSegment1 = cell1->contains_segment();
            if (!out.isSegment1)
                out.point1 = pointOf(cell1, out.site1);
        }
        if (cell0 && cell1) {
            if (out.isSegment0 && out.isSegment1)
                out.kind = 1;
            else if (!out.isSegment0 && !out.isSegment1)
                out.kind = 2;
            else
                out.kind = 3;
        }
        result.edges.append(out);
    }
    progress.Update(1.0);
    return result;
}

} // namespace voro
