#include "nesting/collision/collision_detection/quadtree/QTNode.h"

namespace quorrin::collision_detection::quadtree {

void QTNode::register_hazard(QTHazard record, const HazardMap &hazardMap)
{
    if (!has_children() && m_level != 0) {
        if (record.presence != QTHazPresence::Partial) {
            m_hazards.add(std::move(record));
            return;
        }
        const auto quadrants = m_bbox.quadrants();
        m_children.reserve(4);
        for (const auto &quadrant : quadrants)
            m_children.emplace_back(static_cast<std::uint8_t>(m_level - 1), quadrant,
                                    m_cdThreshold);
        for (const QTHazard &existing : m_hazards) {
            auto pieces = existing.constrict(quadrants, hazardMap);
            for (int i = 0; i < 4; ++i) {
                if (pieces[i].presence != QTHazPresence::None)
                    m_children[i].register_hazard(std::move(pieces[i]), hazardMap);
            }
        }
    }
    if (has_children()) {
        auto pieces = record.constrict(childBoxes(), hazardMap);
        for (int i = 0; i < 4; ++i) {
            if (pieces[i].presence != QTHazPresence::None)
                m_children[i].register_hazard(std::move(pieces[i]), hazardMap);
        }
    }
    m_hazards.add(std::move(record));
}

void QTNode::deregister_hazard(HazKey key)
{
    if (!m_hazards.remove(key))
        return;
    if (m_hazards.no_partial_hazards()) {
        m_children.clear();
        return;
    }
    for (QTNode &child : m_children)
        child.deregister_hazard(key);
}

} // namespace quorrin::collision_detection::quadtree
