#pragma once

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/collision_detection/hazards/HazardCollector.h"
#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/optimizer/quantify/CollisionTracker.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellwick::eval {

// Collects the hazards a candidate placement of one placed item hits and
// keeps their weighted loss up to date incrementally, so a candidate already
// worse than the bound is abandoned after the query that pushed it over.
// The item's own hazard at its current place never counts.
class SpecializedHazardCollector final
    : public quorrin::collision_detection::hazards::collector::HazardCollector {
public:
    // Stops the run when the item has no hazard in the layout's engine.
    SpecializedHazardCollector(const quorrin::entities::layout::Layout &layout,
                               const quantify::CollisionTracker &tracker,
                               quorrin::entities::layout::PItemKey currentPk);

    // Empties the collector for the next candidate; the map keeps its room.
    void reload(float lossBound);

    bool contains_key(quorrin::collision_detection::hazards::HazKey key) const override;
    void insert(quorrin::collision_detection::hazards::HazKey key,
                const quorrin::collision_detection::hazards::HazardEntity &entity) override;
    // An absent key stops the run.
    void remove_by_key(quorrin::collision_detection::hazards::HazKey key) override;

    // Weighted loss of all entries; only entries added since the last call are
    // quantified.
    float loss(const quorrin::geometry::primitives::SPolygon &shape);
    bool early_terminate(const quorrin::geometry::primitives::SPolygon &shape)
    {
        return loss(shape) > m_lossBound;
    }

    std::size_t size() const { return m_used.size(); }
    bool empty() const { return m_used.empty(); }
    // The collected entities, in slot order of their hazard keys.
    std::vector<quorrin::collision_detection::hazards::HazardEntity> entities() const;
    const quorrin::entities::layout::Layout &layout() const { return *m_layout; }
    quorrin::entities::layout::PItemKey current_pk() const { return m_currentPk; }
    std::uint64_t n_detected() const { return m_nDetected; }
    std::uint64_t n_evaluated() const { return m_nEvaluated; }
    float loss_bound() const { return m_lossBound; }

private:
    struct Entry {
        std::uint32_t version = 0; // 0: free
        quorrin::collision_detection::hazards::HazardEntity entity;
        std::uint64_t insertion = 0;
    };
    float entryLoss(const Entry &entry, const quorrin::geometry::primitives::SPolygon &shape) const;

    const quorrin::entities::layout::Layout *m_layout;
    const quantify::CollisionTracker *m_tracker;
    quorrin::entities::layout::PItemKey m_currentPk;
    quorrin::collision_detection::hazards::HazKey m_currentHazKey;
    std::size_t m_currentIndex;
    std::vector<Entry> m_slots; // by hazard slot index
    std::vector<std::uint32_t> m_used; // occupied slot indices
    std::vector<std::uint32_t> m_scratch;
    std::uint64_t m_nDetected = 0;
    std::uint64_t m_nEvaluated = 0;
    float m_cachedLoss = 0.0f;
    float m_lossBound;
};

// The edge visiting order that spreads queries over the outline: the
// bit-reversed counter, indices of n and above skipped.
std::vector<std::size_t> bit_reversed_edge_order(std::size_t n);

// Transforms the reference shape into the working shape at `dt` and collects
// its hazards: surrogate poles until they cover half the area, the edges in
// bit-reversed order, then containment; returns as soon as the collector's
// loss exceeds its bound.
void collect_poly_collisions_in_detector_custom(
    const quorrin::collision_detection::cd_engine::CDEngine &engine,
    const quorrin::geometry::d_transformation::DTransformation &dt,
    quorrin::geometry::primitives::SPolygon &workingShape,
    const quorrin::geometry::primitives::SPolygon &referenceShape,
    SpecializedHazardCollector &collector);

} // namespace pellwick::eval
