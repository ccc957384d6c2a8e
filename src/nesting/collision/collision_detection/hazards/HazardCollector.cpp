#include "nesting/collision/collision_detection/hazards/HazardCollector.h"

#include "nesting/collision/util/FatalError.h"

namespace quorrin::collision_detection::hazards::collector {

bool BasicHazardCollector::contains_key(HazKey key) const
{
    return key.idx < m_slots.size() && m_slots[key.idx] && m_slots[key.idx]->version == key.version;
}

void BasicHazardCollector::insert(HazKey key, const HazardEntity &entity)
{
    if (key.idx >= m_slots.size())
        m_slots.resize(key.idx + 1);
    std::optional<Entry> &slot = m_slots[key.idx];
    if (slot && slot->version > key.version)
        return;
    if (!slot)
        ++m_size;
    slot = Entry { key.version, entity };
}

void BasicHazardCollector::remove_by_key(HazKey key)
{
    if (contains_key(key)) {
        m_slots[key.idx].reset();
        --m_size;
    }
}

void BasicHazardCollector::clear()
{
    m_slots.clear();
    m_size = 0;
}

std::vector<std::pair<HazKey, HazardEntity>> BasicHazardCollector::entries() const
{
    std::vector<std::pair<HazKey, HazardEntity>> out;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i])
            out.emplace_back(HazKey { static_cast<std::uint32_t>(i), m_slots[i]->version },
                             m_slots[i]->entity);
    }
    return out;
}

void BasicHazardCollector::remove_matching_entity(const HazardEntity &entity)
{
    for (auto &slot : m_slots) {
        if (slot && slot->entity == entity) {
            slot.reset();
            --m_size;
            return;
        }
    }
    util::fatal("HazardEntity not found in collector");
}

bool BasicHazardCollector::holds_entity(const HazardEntity &entity) const
{
    for (const auto &slot : m_slots) {
        if (slot && slot->entity == entity)
            return true;
    }
    return false;
}

} // namespace quorrin::collision_detection::hazards::collector
