#include "nesting/optimizer/eval/SpecializedPipeline.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/optimizer/quantify/Quantify.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace pellwick::eval {

using quorrin::collision_detection::cd_engine::CDEngine;
using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazardKind;
using quorrin::collision_detection::hazards::HazKey;
using quorrin::collision_detection::quadtree::QTHazard;
using quorrin::collision_detection::quadtree::QTHazPresence;
using quorrin::entities::layout::Layout;
using quorrin::entities::layout::PItemKey;
using quorrin::geometry::primitives::Circle;
using quorrin::geometry::primitives::SPolygon;

namespace {
constexpr float PipelinePi = 3.1415927f;
}

SpecializedHazardCollector::SpecializedHazardCollector(const Layout &layout,
                                                       const quantify::CollisionTracker &tracker,
                                                       PItemKey currentPk)
    : m_layout(&layout)
    , m_tracker(&tracker)
    , m_currentPk(currentPk)
    , m_lossBound(std::numeric_limits<float>::infinity())
{
    const auto hazKey = layout.cde().haz_key_from_pi_key(currentPk);
    if (!hazKey)
        quorrin::util::fatal("placed item should be registered in the CDE");
    m_currentHazKey = *hazKey;
    m_currentIndex = tracker.index_of(currentPk);
    m_used.reserve(layout.placed_items().size() + 1);
}

void SpecializedHazardCollector::reload(float lossBound)
{
    for (std::uint32_t slot : m_used)
        m_slots[slot].version = 0;
    m_used.clear();
    m_nDetected = 0;
    m_nEvaluated = 0;
    m_cachedLoss = 0.0f;
    m_lossBound = lossBound;
}

bool SpecializedHazardCollector::contains_key(HazKey key) const
{
    if (key == m_currentHazKey)
        return true;
    return key.idx < m_slots.size() && m_slots[key.idx].version != 0
        && m_slots[key.idx].version == key.version;
}

void SpecializedHazardCollector::insert(HazKey key, const HazardEntity &entity)
{
    if (key.idx >= m_slots.size())
        m_slots.resize(key.idx + 1);
    Entry &entry = m_slots[key.idx];
    if (entry.version == 0)
        m_used.push_back(key.idx);
    entry.version = key.version;
    entry.entity = entity;
    entry.insertion = m_nDetected++;
}

void SpecializedHazardCollector::remove_by_key(HazKey key)
{
    if (key.idx >= m_slots.size() || m_slots[key.idx].version == 0
        || m_slots[key.idx].version != key.version)
        quorrin::util::fatal("key should be present in the collector");
    Entry &entry = m_slots[key.idx];
    if (entry.insertion < m_nEvaluated) {
        m_nEvaluated = 0;
        m_cachedLoss = 0.0f;
    }
    entry.version = 0;
    m_used.erase(std::find(m_used.begin(), m_used.end(), key.idx));
}

float SpecializedHazardCollector::entryLoss(const Entry &entry, const SPolygon &shape) const
{
    switch (entry.entity.kind) {
    case HazardKind::PlacedItem: {
        const auto &other
            = m_layout->placed_items().at(entry.entity.pk, "key is not valid anymore");
        const float loss = quantify::calc_pair_collision_loss(*other.shape, shape);
        const float weight = m_tracker->pair_matrix()
                                 .at(m_currentIndex, m_tracker->index_of(entry.entity.pk))
                                 .weight;
        return loss * weight;
    }
    case HazardKind::Exterior: {
        const float loss
            = quantify::calc_container_collision_loss(shape, m_layout->container().outer->bbox());
        return loss * m_tracker->container_entries()[m_currentIndex].weight;
    }
    default:
        break;
    }
    quorrin::util::fatal("not implemented: unsupported hazard entity");
}

float SpecializedHazardCollector::loss(const SPolygon &shape)
{
    if (m_nEvaluated >= m_nDetected)
        return m_cachedLoss;
    m_scratch.clear();
    for (std::uint32_t slot : m_used) {
        if (m_slots[slot].insertion >= m_nEvaluated)
            m_scratch.push_back(slot);
    }
    std::sort(m_scratch.begin(), m_scratch.end());
    float partial = 0.0f;
    for (std::uint32_t slot : m_scratch)
        partial += entryLoss(m_slots[slot], shape);
    m_cachedLoss += partial;
    m_nEvaluated = m_nDetected;
    return m_cachedLoss;
}

std::vector<HazardEntity> SpecializedHazardCollector::entities() const
{
    std::vector<std::uint32_t> slots = m_used;
    std::sort(slots.begin(), slots.end());
    std::vector<HazardEntity> out;
    out.reserve(slots.size());
    for (std::uint32_t slot : slots)
        out.push_back(m_slots[slot].entity);
    return out;
}

namespace {

// The bit-reversed counter: yields the next index below n, without allocating.
struct BitReversedCounter {
    explicit BitReversedCounter(std::size_t n)
        : m_n(n)
        , m_bits(n == 0 ? 0 : std::bit_width(n))
        , m_limit(n == 0 ? 0 : std::size_t(1) << m_bits)
    {
    }
    bool next(std::size_t &out)
    {
        while (m_counter < m_limit) {
            const std::size_t c = m_counter++;
            std::size_t reversed = 0;
            for (int b = 0; b < m_bits; ++b) {
                if (c & (std::size_t(1) << b))
                    reversed |= std::size_t(1) << (m_bits - 1 - b);
            }
            if (reversed < m_n) {
                out = reversed;
                return true;
            }
        }
        return false;
    }
    std::size_t m_n;
    int m_bits;
    std::size_t m_limit;
    std::size_t m_counter = 0;
};

} // namespace

std::vector<std::size_t> bit_reversed_edge_order(std::size_t n)
{
    std::vector<std::size_t> order;
    order.reserve(n);
    BitReversedCounter counter(n);
    std::size_t i = 0;
    while (counter.next(i))
        order.push_back(i);
    return order;
}

void collect_poly_collisions_in_detector_custom(
    const CDEngine &engine, const quorrin::geometry::d_transformation::DTransformation &dt,
    SPolygon &workingShape, const SPolygon &referenceShape, SpecializedHazardCollector &collector)
{
    workingShape.transform_from(referenceShape, dt.compose());

    if (workingShape.has_surrogate() && !workingShape.surrogate().poles.empty()) {
        const float threshold = workingShape.area() * 0.5f / PipelinePi;
        float covered = 0.0f;
        for (const Circle &pole : workingShape.surrogate().poles) {
            engine.quadtree().collect_collisions(pole, collector);
            if (collector.early_terminate(workingShape))
                return;
            covered += pole.radius * pole.radius;
            if (covered > threshold)
                break;
        }
    }

    const auto &virtualRoot = engine.get_virtual_root(workingShape.bbox());
    BitReversedCounter edges(workingShape.n_vertices());
    std::size_t i = 0;
    while (edges.next(i)) {
        virtualRoot.collect_collisions(workingShape.edge_unchecked(i), collector);
        if (collector.early_terminate(workingShape))
            return;
    }

    for (const QTHazard &record : virtualRoot.hazards()) {
        if (record.presence != QTHazPresence::Partial || collector.contains_key(record.hkey))
            continue;
        const auto &hazard
            = engine.hazards().at(record.hkey, "hazard of a quadtree record is not registered");
        if (CDEngine::detect_containment_collision(workingShape, *hazard.shape, record.entity)) {
            collector.insert(record.hkey, record.entity);
            if (collector.early_terminate(workingShape))
                return;
        }
    }
}

} // namespace pellwick::eval
