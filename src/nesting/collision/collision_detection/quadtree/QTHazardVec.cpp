#include "nesting/collision/collision_detection/quadtree/QTHazardVec.h"

#include <algorithm>

namespace quorrin::collision_detection::quadtree {

void QTHazardVec::add(QTHazard record)
{
    m_nActiveEdges += record.n_edges();
    // The first position whose record is weaker than the new one keeps the
    // list strongest first; a record of equal strength goes in front of its peers.
    const auto position = std::find_if(m_hazards.begin(), m_hazards.end(), [&](const QTHazard &h) {
        return h.presence <= record.presence;
    });
    m_hazards.insert(position, std::move(record));
}

std::optional<QTHazard> QTHazardVec::remove(HazKey key)
{
    const auto it = std::find_if(m_hazards.begin(), m_hazards.end(),
                                 [&](const QTHazard &h) { return h.hkey == key; });
    if (it == m_hazards.end())
        return std::nullopt;
    QTHazard removed = std::move(*it);
    m_hazards.erase(it);
    m_nActiveEdges -= removed.n_edges();
    return removed;
}

bool QTHazardVec::no_partial_hazards() const
{
    return std::none_of(m_hazards.begin(), m_hazards.end(),
                        [](const QTHazard &h) { return h.presence == QTHazPresence::Partial; });
}

} // namespace quorrin::collision_detection::quadtree
