#pragma once

#include "nesting/collision/collision_detection/hazards/HazardFilter.h"
#include "nesting/collision/collision_detection/quadtree/QTHazard.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace quorrin::collision_detection::quadtree {

// A node's records, strongest first (Entire, Partial, None), with the number
// of edges of its Partial records kept up to date.
class QTHazardVec {
public:
    void add(QTHazard record);
    std::optional<QTHazard> remove(HazKey key);
    bool no_partial_hazards() const;
    // The first record whose key the filter does not ignore.
    const QTHazard *strongest(const hazards::filter::HazardFilter &filter) const
    {
        for (const QTHazard &record : m_hazards) {
            if (!filter.is_irrelevant(record.hkey))
                return &record;
        }
        return nullptr;
    }

    std::size_t n_active_edges() const { return m_nActiveEdges; }
    std::size_t size() const { return m_hazards.size(); }
    bool empty() const { return m_hazards.empty(); }
    const std::vector<QTHazard> &records() const { return m_hazards; }
    auto begin() const { return m_hazards.begin(); }
    auto end() const { return m_hazards.end(); }

    // Test access for the consistency checks.
    std::vector<QTHazard> &records_mut() { return m_hazards; }
    void set_n_active_edges(std::size_t n) { m_nActiveEdges = n; }

private:
    std::vector<QTHazard> m_hazards;
    std::size_t m_nActiveEdges = 0;
};

} // namespace quorrin::collision_detection::quadtree
