#include "nesting/optimizer/quantify/CollisionTracker.h"

#include "nesting/collision/collision_detection/hazards/HazardCollector.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/optimizer/quantify/Quantify.h"

#include <cmath>

namespace pellwick::quantify {

using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazardKind;
using quorrin::collision_detection::hazards::collector::BasicHazardCollector;
using quorrin::entities::layout::Layout;
using quorrin::entities::layout::PItemKey;

namespace {
constexpr const char *TrackerMissingKey = "key not found in the collision tracker";
constexpr const char *TrackerStaleItem = "key is not valid anymore";
constexpr const char *TrackerLossNotPositive = "loss for a collision should be > 0.0";
} // namespace

void PItemIndexMap::insert(PItemKey key, std::size_t index)
{
    if (key.idx >= m_slots.size())
        m_slots.resize(key.idx + 1);
    m_slots[key.idx] = { key.version, index };
}

std::optional<std::size_t> PItemIndexMap::remove(PItemKey key)
{
    const auto found = find(key);
    if (found)
        m_slots[key.idx] = {};
    return found;
}

CollisionTracker::CollisionTracker(const Layout &layout)
    : m_itemCount(layout.placed_items().size())
    , m_pairs(m_itemCount)
    , m_container(m_itemCount)
{
    std::size_t next = 0;
    std::vector<PItemKey> keys;
    keys.reserve(m_itemCount);
    layout.placed_items().for_each([&](PItemKey key, const auto &) {
        m_index.insert(key, next++);
        keys.push_back(key);
    });
    for (PItemKey key : keys)
        updateItemCollisionLosses(layout, key);
}

void CollisionTracker::restore_but_keep_weights(const CollisionTracker &snapshot, const Layout &)
{
    m_index = snapshot.m_index;
    auto &mine = m_pairs.entries();
    const auto &theirs = snapshot.m_pairs.entries();
    for (std::size_t p = 0; p < std::min(mine.size(), theirs.size()); ++p)
        mine[p].loss = theirs[p].loss;
    for (std::size_t p = 0; p < std::min(m_container.size(), snapshot.m_container.size()); ++p)
        m_container[p].loss = snapshot.m_container[p].loss;
}

void CollisionTracker::register_item_move(const Layout &layout, PItemKey oldKey, PItemKey newKey)
{
    const auto index = m_index.remove(oldKey);
    if (!index)
        quorrin::util::fatal(TrackerMissingKey);
    m_index.insert(newKey, *index);
    updateItemCollisionLosses(layout, newKey);
}

void CollisionTracker::updateItemCollisionLosses(const Layout &layout, PItemKey key)
{
    const std::size_t idx = index_of(key);
    const auto &placed = layout.placed_items().at(key, TrackerStaleItem);
    for (std::size_t j = 0; j < m_itemCount; ++j)
        m_pairs.at(idx, j).loss = 0.0f;
    m_container[idx].loss = 0.0f;

    BasicHazardCollector collected(layout.placed_items().size() + 1);
    layout.cde().collect_shape_collisions(*placed.shape, collected);
    collected.remove_matching_entity(
        HazardEntity::placed_item(placed.item_id, placed.transformation, key));
    for (const auto &[hazKey, entity] : collected.entries()) {
        switch (entity.kind) {
        case HazardKind::PlacedItem: {
            const auto &other = layout.placed_items().at(entity.pk, TrackerStaleItem);
            const std::size_t otherIdx = index_of(entity.pk);
            const float loss = calc_pair_collision_loss(*placed.shape, *other.shape);
            if (!(loss > 0.0f))
                quorrin::util::fatal(TrackerLossNotPositive);
            m_pairs.at(idx, otherIdx).loss = loss;
            break;
        }
        case HazardKind::Exterior: {
            const float loss
                = calc_container_collision_loss(*placed.shape, layout.container().outer->bbox());
            if (!(loss > 0.0f))
                quorrin::util::fatal(TrackerLossNotPositive);
            m_container[idx].loss = loss;
            break;
        }
        default:
            quorrin::util::fatal("not implemented: unsupported hazard entity");
        }
    }
}

void CollisionTracker::update_weights()
{
    float maxLoss = 0.0f;
    for (const TrackerEntry &entry : m_pairs.entries())
        maxLoss = std::fmax(maxLoss, entry.loss);
    for (const TrackerEntry &entry : m_container)
        maxLoss = std::fmax(maxLoss, entry.loss);
    auto update = [maxLoss](TrackerEntry &entry) {
        const float factor
            = entry.loss == 0.0f ? 0.95f : 1.2f + (entry.loss / maxLoss) * 0.79999995f;
        const float product = entry.weight * factor;
        entry.weight = std::isnan(product) ? 1.0f : std::fmax(product, 1.0f);
    };
    for (TrackerEntry &entry : m_pairs.entries())
        update(entry);
    for (TrackerEntry &entry : m_container)
        update(entry);
}

std::size_t CollisionTracker::index_of(PItemKey key) const
{
    const auto found = m_index.find(key);
    if (!found)
        quorrin::util::fatal(TrackerMissingKey);
    return *found;
}

float CollisionTracker::get_pair_loss(PItemKey a, PItemKey b) const
{
    return m_pairs.at(index_of(a), index_of(b)).loss;
}

float CollisionTracker::get_pair_weight(PItemKey a, PItemKey b) const
{
    return m_pairs.at(index_of(a), index_of(b)).weight;
}

float CollisionTracker::get_container_loss(PItemKey key) const
{
    return m_container[index_of(key)].loss;
}

float CollisionTracker::get_container_weight(PItemKey key) const
{
    return m_container[index_of(key)].weight;
}

float CollisionTracker::get_loss(PItemKey key) const
{
    const std::size_t idx = index_of(key);
    float sum = 0.0f;
    for (std::size_t j = 0; j < m_itemCount; ++j)
        sum += m_pairs.at(idx, j).loss;
    return sum + m_container[idx].loss;
}

float CollisionTracker::get_weighted_loss(PItemKey key) const
{
    const std::size_t idx = index_of(key);
    float sum = 0.0f;
    for (std::size_t j = 0; j < m_itemCount; ++j) {
        const TrackerEntry &entry = m_pairs.at(idx, j);
        sum += entry.loss * entry.weight;
    }
    return sum + m_container[idx].loss * m_container[idx].weight;
}

float CollisionTracker::get_total_loss() const
{
    float container = 0.0f;
    for (const TrackerEntry &entry : m_container)
        container += entry.loss;
    float pairs = 0.0f;
    for (const TrackerEntry &entry : m_pairs.entries())
        pairs += entry.loss;
    return container + pairs;
}

float CollisionTracker::get_total_weighted_loss() const
{
    float container = 0.0f;
    for (const TrackerEntry &entry : m_container)
        container += entry.loss * entry.weight;
    float pairs = 0.0f;
    for (const TrackerEntry &entry : m_pairs.entries())
        pairs += entry.loss * entry.weight;
    return container + pairs;
}

} // namespace pellwick::quantify
