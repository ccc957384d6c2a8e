#pragma once

#include "nesting/collision/collision_detection/hazards/HazardCollector.h"
#include "nesting/collision/collision_detection/hazards/HazardFilter.h"
#include "nesting/collision/collision_detection/quadtree/QTHazardVec.h"
#include "nesting/collision/geometry/primitives/Circle.h"
#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/util/FatalError.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorrin::collision_detection::quadtree {

// What the quadtree can be asked about: an edge or a circle.
inline bool qt_box_test(const geometry::primitives::Edge &edge,
                        const geometry::primitives::Rect &box)
{
    return box.collides_with(edge);
}
inline bool qt_box_test(const geometry::primitives::Circle &circle,
                        const geometry::primitives::Rect &box)
{
    return circle.collides_with(box);
}
inline bool qt_edge_test(const geometry::primitives::Edge &object,
                         const geometry::primitives::Edge &edge)
{
    return object.collides_with(edge);
}
inline bool qt_edge_test(const geometry::primitives::Circle &object,
                         const geometry::primitives::Edge &edge)
{
    return object.collides_with(edge);
}

// A node of the hazard quadtree. A node splits at its first Partial record
// while its level allows, and collapses when its last Partial record leaves,
// so the tree depends only on the set of registered hazards.
class QTNode {
public:
    QTNode(std::uint8_t level, const geometry::primitives::Rect &bbox, std::uint8_t cdThreshold)
        : m_level(level)
        , m_bbox(bbox)
        , m_cdThreshold(cdThreshold)
    {
    }

    void register_hazard(QTHazard record, const HazardMap &hazardMap);
    void deregister_hazard(HazKey key);

    std::uint8_t level() const { return m_level; }
    const geometry::primitives::Rect &bbox() const { return m_bbox; }
    std::uint8_t cd_threshold() const { return m_cdThreshold; }
    const QTHazardVec &hazards() const { return m_hazards; }
    bool has_children() const { return !m_children.empty(); }
    const std::vector<QTNode> &children() const { return m_children; }
    // For the consistency checks' tests.
    QTHazardVec &hazards_mut() { return m_hazards; }
    std::vector<QTNode> &children_mut() { return m_children; }

    // The entity of a record that collides with the object, or none.
    template<typename Object>
    const HazardEntity *first_collision(const Object &object,
                                        const hazards::filter::HazardFilter &filter) const;

    // Inserts every colliding record the collector does not hold yet.
    template<typename Object>
    void collect_collisions(const Object &object,
                            hazards::collector::HazardCollector &collector) const;

private:
    std::array<geometry::primitives::Rect, 4> childBoxes() const
    {
        return { m_children[0].m_bbox, m_children[1].m_bbox, m_children[2].m_bbox,
                 m_children[3].m_bbox };
    }
    template<typename Object>
    static bool partialRecordCollides(const QTHazard &record, const Object &object)
    {
        if (!qt_box_test(object, record.partial.bbox))
            return false;
        for (const auto &edge : record.partial.edges) {
            if (qt_edge_test(object, edge))
                return true;
        }
        return false;
    }

    std::uint8_t m_level;
    geometry::primitives::Rect m_bbox;
    std::uint8_t m_cdThreshold;
    QTHazardVec m_hazards;
    std::vector<QTNode> m_children; // none or four, in quadrant order
};

// The first-collision queries for an edge and a circle.
inline const HazardEntity *QuadtreeFirstEdgeCollision(const QTNode &node,
                                                      const geometry::primitives::Edge &edge,
                                                      const hazards::filter::HazardFilter &filter)
{
    return node.first_collision(edge, filter);
}
inline const HazardEntity *QuadtreeFirstCircleCollision(const QTNode &node,
                                                        const geometry::primitives::Circle &circle,
                                                        const hazards::filter::HazardFilter &filter)
{
    return node.first_collision(circle, filter);
}
template<typename Object>
void QuadtreeCollectCollisions(const QTNode &node, const Object &object,
                               hazards::collector::HazardCollector &collector)
{
    node.collect_collisions(object, collector);
}

template<typename Object>
const HazardEntity *QTNode::first_collision(const Object &object,
                                            const hazards::filter::HazardFilter &filter) const
{
    if (m_hazards.empty())
        return nullptr;
    const QTHazard *strongest = m_hazards.strongest(filter);
    if (!strongest)
        return nullptr;
    if (strongest->presence == QTHazPresence::Entire)
        return &strongest->entity;
    if (strongest->presence == QTHazPresence::None)
        return nullptr;
    if (has_children()) {
        const auto flags = object.collides_with_quadrants(m_bbox, childBoxes());
        for (int i = 0; i < 4; ++i) {
            if (flags[i]) {
                if (const HazardEntity *hit = m_children[i].first_collision(object, filter))
                    return hit;
            }
        }
        return nullptr;
    }
    for (const QTHazard &record : m_hazards) {
        if (filter.is_irrelevant(record.hkey) || record.presence == QTHazPresence::None)
            continue;
        if (record.presence == QTHazPresence::Entire)
            util::fatal("internal error: entered unreachable code: should have been handled above");
        if (partialRecordCollides(record, object))
            return &record.entity;
    }
    return nullptr;
}

template<typename Object>
void QTNode::collect_collisions(const Object &object,
                                hazards::collector::HazardCollector &collector) const
{
    if (has_children() && m_cdThreshold < m_hazards.n_active_edges()) {
        const auto flags = object.collides_with_quadrants(m_bbox, childBoxes());
        for (int i = 0; i < 4; ++i) {
            if (flags[i])
                m_children[i].collect_collisions(object, collector);
        }
        return;
    }
    for (const QTHazard &record : m_hazards) {
        if (collector.contains_key(record.hkey) || record.presence == QTHazPresence::None)
            continue;
        if (record.presence == QTHazPresence::Entire || partialRecordCollides(record, object))
            collector.insert(record.hkey, record.entity);
    }
}

} // namespace quorrin::collision_detection::quadtree
