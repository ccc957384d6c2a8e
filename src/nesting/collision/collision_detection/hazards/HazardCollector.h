#pragma once

#include "nesting/collision/collision_detection/hazards/Hazard.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorrin::collision_detection::hazards::collector {

// What the collecting queries fill; a collected key is not tested again.
class HazardCollector {
public:
    virtual ~HazardCollector() = default;
    virtual bool contains_key(HazKey key) const = 0;
    virtual void insert(HazKey key, const HazardEntity &entity) = 0;
    virtual void remove_by_key(HazKey key) = 0;
};

// A map from hazard key to entity, one entry per slot, iterated in slot order.
class BasicHazardCollector final : public HazardCollector {
public:
    BasicHazardCollector() = default;
    explicit BasicHazardCollector(std::size_t capacity) { m_slots.reserve(capacity); }

    bool contains_key(HazKey key) const override;
    // Replaces an entry of the same key or of an older version of the slot;
    // an entry of a newer version is kept.
    void insert(HazKey key, const HazardEntity &entity) override;
    // Only an entry of the same version is removed.
    void remove_by_key(HazKey key) override;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();
    std::vector<std::pair<HazKey, HazardEntity>> entries() const;

    // Removes the first entry (slot order) equal to the entity; none stops the
    // run with "HazardEntity not found in collector".
    void remove_matching_entity(const HazardEntity &entity);
    bool holds_entity(const HazardEntity &entity) const;

private:
    struct Entry {
        std::uint32_t version;
        HazardEntity entity;
    };
    std::vector<std::optional<Entry>> m_slots;
    std::size_t m_size = 0;
};

} // namespace quorrin::collision_detection::hazards::collector
