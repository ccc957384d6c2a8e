#include "nesting/collision/collision_detection/quadtree/QTHazard.h"

#include "nesting/collision/util/FatalError.h"

namespace quorrin::collision_detection::quadtree {

using geometry::primitives::Edge;
using geometry::primitives::Rect;
using geometry::primitives::RectRelation;

QTHazPartial QTHazPartial::from_entire_shape(const geometry::primitives::SPolygon &shape)
{
    QTHazPartial partial;
    partial.edges.reserve(shape.n_vertices());
    for (std::size_t i = 0; i < shape.n_vertices(); ++i)
        partial.edges.push_back(shape.edge_unchecked(i));
    partial.bbox = shape.bbox();
    return partial;
}

QTHazard QTHazard::from_root(const Rect &rootBox, const hazards::Hazard &hazard, HazKey hkey)
{
    QTHazard record;
    record.presence = QTHazPresence::Partial;
    record.partial = QTHazPartial::from_entire_shape(*hazard.shape);
    record.entity = hazard.entity;
    record.hkey = hkey;
    record.qt_bbox = rootBox;
    return record;
}

std::array<QTHazard, 4> QTHazard::constrict(const std::array<Rect, 4> &quadrants,
                                            const HazardMap &hazardMap) const
{
    std::array<QTHazard, 4> out;
    auto resolvedAs = [&](int i, QTHazPresence presence) {
        out[i].presence = presence;
        out[i].partial = QTHazPartial {};
        out[i].entity = entity;
        out[i].hkey = hkey;
        out[i].qt_bbox = quadrants[i];
    };
    switch (presence) {
    case QTHazPresence::None:
        util::fatal("internal error: entered unreachable code: Hazard presence cannot be None in a "
                    "QTHazard");
    case QTHazPresence::Entire:
        for (int i = 0; i < 4; ++i)
            out[i] = *this;
        return out;
    case QTHazPresence::Partial:
        break;
    }

    const hazards::Hazard &hazard
        = hazardMap.at(hkey, "hazard of a quadtree record is not registered");
    const Rect shapeBox = hazard.shape->bbox();

    // A hazard that fits inside one quadrant passes down whole, without clipping.
    for (int i = 0; i < 4; ++i) {
        if (shapeBox.relation_to(quadrants[i]) == RectRelation::ContainedBy) {
            for (int j = 0; j < 4; ++j)
                resolvedAs(j, QTHazPresence::None);
            out[i] = *this;
            out[i].qt_bbox = quadrants[i];
            return out;
        }
    }

    bool resolved[4] = { false, false, false, false };
    for (int i = 0; i < 4; ++i) {
        std::vector<Edge> kept;
        for (const Edge &edge : partial.edges) {
            if (quadrants[i].collides_with(edge))
                kept.push_back(edge);
        }
        if (kept.empty())
            continue;
        Rect box = partial.bbox;
        if (kept.size() != partial.edges.size()) {
            float xMin = kept[0].x_min(), yMin = kept[0].y_min(), xMax = kept[0].x_max(),
                  yMax = kept[0].y_max();
            for (const Edge &edge : kept) {
                xMin = geometry::primitives::min_ignoring_nan(xMin, edge.x_min());
                yMin = geometry::primitives::min_ignoring_nan(yMin, edge.y_min());
                xMax = geometry::primitives::max_ignoring_nan(xMax, edge.x_max());
                yMax = geometry::primitives::max_ignoring_nan(yMax, edge.y_max());
            }
            if (xMax > xMin && yMax > yMin)
                box = Rect { xMin, yMin, xMax, yMax };
        }
        out[i].presence = QTHazPresence::Partial;
        out[i].partial = QTHazPartial { std::move(kept), box };
        out[i].entity = entity;
        out[i].hkey = hkey;
        out[i].qt_bbox = quadrants[i];
        resolved[i] = true;
    }

    const int neighbours[4][2] = { { 1, 3 }, { 0, 2 }, { 1, 3 }, { 0, 2 } };
    for (int i = 0; i < 4; ++i) {
        if (resolved[i])
            continue;
        const int a = neighbours[i][0];
        const int b = neighbours[i][1];
        auto is = [&](int q, QTHazPresence p) { return resolved[q] && out[q].presence == p; };
        if (is(a, QTHazPresence::Entire) || is(b, QTHazPresence::Entire)) {
            if (is(a, QTHazPresence::None) || is(b, QTHazPresence::None))
                util::fatal("internal error: entered unreachable code: No unresolved quadrant "
                            "should not have both None "
                            "and Entire neighbors, this indicates a bug in the quadtree "
                            "construction logic.");
            resolvedAs(i, QTHazPresence::Entire);
        } else if (is(a, QTHazPresence::None) || is(b, QTHazPresence::None)) {
            resolvedAs(i, QTHazPresence::None);
        } else {
            bool inside = hazard.shape->collides_with(quadrants[i].centroid());
            if (entity.kind == hazards::HazardKind::Exterior)
                inside = !inside;
            resolvedAs(i, inside ? QTHazPresence::Entire : QTHazPresence::None);
        }
        resolved[i] = true;
    }
    return out;
}

} // namespace quorrin::collision_detection::quadtree
