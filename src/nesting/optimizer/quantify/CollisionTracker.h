#pragma once

#include "nesting/collision/entities/Layout.h"
#include "nesting/optimizer/quantify/PairMatrix.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pellwick::quantify {

// Dense index of every tracked placed item, keyed like the layout's
// placed-item map (slot index and version).
class PItemIndexMap {
public:
    std::optional<std::size_t> find(quorrin::entities::layout::PItemKey key) const
    {
        if (key.idx >= m_slots.size() || m_slots[key.idx].version != key.version
            || m_slots[key.idx].version == 0)
            return std::nullopt;
        return m_slots[key.idx].index;
    }
    void insert(quorrin::entities::layout::PItemKey key, std::size_t index);
    std::optional<std::size_t> remove(quorrin::entities::layout::PItemKey key);
    friend bool operator==(const PItemIndexMap &, const PItemIndexMap &) = default;

private:
    struct Slot {
        std::uint32_t version = 0; // 0: empty; layout versions start at 1
        std::size_t index = 0;
        friend bool operator==(const Slot &, const Slot &) = default;
    };
    std::vector<Slot> m_slots;
};

// The losses and adaptive weights of every collision of one layout: each pair
// of placed items and each item with the container's exterior. The caller
// moves items in the layout and then tells the tracker which one moved. A
// copy (save) is a complete snapshot.
class CollisionTracker {
public:
    explicit CollisionTracker(const quorrin::entities::layout::Layout &layout);

    CollisionTracker save() const { return *this; }
    // Takes the snapshot's keys and losses, keeps the current weights; the
    // layout must already be back in the snapshot's state.
    void restore_but_keep_weights(const CollisionTracker &snapshot,
                                  const quorrin::entities::layout::Layout &layout);
    // After the caller removed the item and placed it again under newKey: the
    // item keeps its index and its losses are recomputed.
    void register_item_move(const quorrin::entities::layout::Layout &layout,
                            quorrin::entities::layout::PItemKey oldKey,
                            quorrin::entities::layout::PItemKey newKey);
    // Persisting collisions weigh more (the worst x2), resolved ones 5 % less,
    // never below 1.
    void update_weights();

    float get_pair_loss(quorrin::entities::layout::PItemKey a,
                        quorrin::entities::layout::PItemKey b) const;
    float get_pair_weight(quorrin::entities::layout::PItemKey a,
                          quorrin::entities::layout::PItemKey b) const;
    float get_container_loss(quorrin::entities::layout::PItemKey key) const;
    float get_container_weight(quorrin::entities::layout::PItemKey key) const;
    float get_loss(quorrin::entities::layout::PItemKey key) const;
    float get_weighted_loss(quorrin::entities::layout::PItemKey key) const;
    float get_total_loss() const;
    float get_total_weighted_loss() const;

    // A key the tracker does not hold stops the run.
    std::size_t index_of(quorrin::entities::layout::PItemKey key) const;
    bool tracks(quorrin::entities::layout::PItemKey key) const
    {
        return m_index.find(key).has_value();
    }
    std::size_t item_count() const { return m_itemCount; }
    const PairMatrix &pair_matrix() const { return m_pairs; }
    PairMatrix &pair_matrix_mut() { return m_pairs; }
    const std::vector<TrackerEntry> &container_entries() const { return m_container; }
    std::vector<TrackerEntry> &container_entries_mut() { return m_container; }

private:
    void updateItemCollisionLosses(const quorrin::entities::layout::Layout &layout,
                                   quorrin::entities::layout::PItemKey key);

    std::size_t m_itemCount = 0;
    PItemIndexMap m_index;
    PairMatrix m_pairs;
    std::vector<TrackerEntry> m_container;
};

} // namespace pellwick::quantify
