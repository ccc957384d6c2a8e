#pragma once

#include "nesting/collision/collision_detection/hazards/Hazard.h"

#include <cstdint>
#include <unordered_set>

namespace quorrin::collision_detection::hazards::filter {

// Tells the queries which hazards to ignore.
class HazardFilter {
public:
    virtual ~HazardFilter() = default;
    virtual bool is_irrelevant(HazKey key) const = 0;
};

// Declares nothing irrelevant.
class NoFilter final : public HazardFilter {
public:
    bool is_irrelevant(HazKey) const override { return false; }
};

// Ignores exactly one hazard (a placed item's own, in feasibility tests).
class SingleKeyFilter final : public HazardFilter {
public:
    explicit SingleKeyFilter(HazKey key)
        : m_key(key)
    {
    }
    bool is_irrelevant(HazKey key) const override { return key == m_key; }

private:
    HazKey m_key;
};

// Ignores a set of hazards, matched by index and version.
class HazKeyFilter final : public HazardFilter {
public:
    HazKeyFilter() = default;
    void insert(HazKey key) { m_keys.insert(key.as_u64()); }
    bool is_irrelevant(HazKey key) const override { return m_keys.count(key.as_u64()) != 0; }
    std::size_t size() const { return m_keys.size(); }

    // Zones of a quality below the given one are irrelevant; everything else stays.
    static HazKeyFilter from_irrelevant_qzones(std::uint64_t quality, const HazardMap &hazards);

private:
    std::unordered_set<std::uint64_t> m_keys;
};

} // namespace quorrin::collision_detection::hazards::filter
