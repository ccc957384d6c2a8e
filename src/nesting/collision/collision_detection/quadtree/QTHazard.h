#pragma once

#include "nesting/collision/collision_detection/hazards/Hazard.h"
#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/geometry/primitives/Rect.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorrin::collision_detection::quadtree {

using hazards::HazardEntity;
using hazards::HazardMap;
using hazards::HazKey;

// How a hazard is present in a node, weakest first.
enum class QTHazPresence : std::uint8_t { None = 0, Partial = 1, Entire = 2 };

// The hazard's edges that touch a node, in polygon order, and a box around them.
struct QTHazPartial {
    std::vector<geometry::primitives::Edge> edges;
    geometry::primitives::Rect bbox;

    static QTHazPartial from_entire_shape(const geometry::primitives::SPolygon &shape);
};

// One hazard as one node sees it.
struct QTHazard {
    QTHazPresence presence = QTHazPresence::None;
    QTHazPartial partial; // only used when Partial
    HazardEntity entity;
    HazKey hkey;
    geometry::primitives::Rect qt_bbox;

    static QTHazard from_root(const geometry::primitives::Rect &rootBox,
                              const hazards::Hazard &hazard, HazKey hkey);

    std::size_t n_edges() const
    {
        return presence == QTHazPresence::Partial ? partial.edges.size() : 0;
    }

    // Clips the record to the four child boxes (quadrant order); a None
    // result means that child gets no record.
    std::array<QTHazard, 4> constrict(const std::array<geometry::primitives::Rect, 4> &quadrants,
                                      const HazardMap &hazardMap) const;
};

} // namespace quorrin::collision_detection::quadtree
