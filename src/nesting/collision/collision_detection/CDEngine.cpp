#include "nesting/collision/collision_detection/CDEngine.h"

#include "nesting/collision/util/FPA.h"
#include "nesting/collision/util/FatalError.h"

#include <algorithm>

namespace quorrin::collision_detection::cd_engine {

using geometry::primitives::Circle;
using geometry::primitives::Edge;
using geometry::primitives::Rect;
using geometry::primitives::SPolygon;
using quadtree::QTHazard;
using quadtree::QTHazPresence;
using quadtree::QTNode;
using util::FPA;

namespace {
constexpr const char *NotRegistered = "Cannot deregister hazard that is not registered";
}

std::string CDEConfig::text() const
{
    return "CDEConfig { quadtree_depth: " + std::to_string(quadtree_depth)
        + ", cd_threshold: " + std::to_string(cd_threshold)
        + ", item_surrogate_config: " + item_surrogate_config.debug() + " }";
}

CDEngine::CDEngine(const Rect &bbox, std::vector<Hazard> staticHazards, const CDEConfig &config)
    : m_root(config.quadtree_depth, bbox, config.cd_threshold)
    , m_config(config)
{
    for (Hazard &hazard : staticHazards)
        register_hazard(std::move(hazard));
    const auto exterior = m_hazards.find_first(
        [](HazKey, const Hazard &h) { return h.entity.kind == hazards::HazardKind::Exterior; });
    if (!exterior)
        util::fatal("No exterior hazard registered in the CDE");
    m_exteriorKey = *exterior;
}

HazKey CDEngine::register_hazard(Hazard hazard)
{
    const HazKey key = m_hazards.insert(std::move(hazard));
    const Hazard &stored = *m_hazards.get(key);
    m_root.register_hazard(QTHazard::from_root(m_root.bbox(), stored, key), m_hazards);
    return key;
}

Hazard CDEngine::deregister_hazard_by_key(HazKey key)
{
    std::optional<Hazard> removed = m_hazards.remove(key);
    if (!removed)
        util::fatal(NotRegistered);
    m_root.deregister_hazard(key);
    return std::move(*removed);
}

Hazard CDEngine::deregister_hazard_by_entity(const HazardEntity &entity)
{
    const auto key
        = m_hazards.find_first([&](HazKey, const Hazard &h) { return h.entity == entity; });
    if (!key)
        util::fatal(NotRegistered);
    m_root.deregister_hazard(*key);
    return std::move(*m_hazards.remove(*key));
}

std::optional<HazKey> CDEngine::haz_key_from_pi_key(hazards::PItemKey pk) const
{
    return m_hazards.find_first([&](HazKey, const Hazard &h) {
        return h.entity.kind == hazards::HazardKind::PlacedItem && h.entity.pk == pk;
    });
}

const QTNode &CDEngine::get_virtual_root(const Rect &bbox) const
{
    const QTNode *node = &m_root;
    while (node->has_children()) {
        const QTNode *next = nullptr;
        for (const QTNode &child : node->children()) {
            const Rect &c = child.bbox();
            if (c.collides_with(bbox) && c.x_min <= bbox.x_min && c.y_min <= bbox.y_min
                && c.x_max >= bbox.x_max && c.y_max >= bbox.y_max) {
                next = &child;
                break;
            }
        }
        if (!next)
            break;
        node = next;
    }
    return *node;
}

bool CDEngine::detect_containment_collision(const SPolygon &shape, const SPolygon &hazardShape,
                                            const HazardEntity &hazardEntity)
{
    const Rect &a = shape.bbox();
    const Rect &h = hazardShape.bbox();
    auto apart = [](float lo, float hi) { return !FPA::less_equal(lo, hi); };
    bool contained = false;
    if (!apart(std::max(a.x_min, h.x_min), std::min(a.x_max, h.x_max))
        && !apart(std::max(a.y_min, h.y_min), std::min(a.y_max, h.y_max))) {
        auto le = FPA::less_equal;
        if (le(h.x_min, a.x_min) && le(h.y_min, a.y_min) && le(a.x_max, h.x_max)
            && le(a.y_max, h.y_max))
            contained = hazardShape.collides_with(shape.poi().center);
        else if (le(a.x_min, h.x_min) && le(a.y_min, h.y_min) && le(h.x_max, a.x_max)
                 && le(h.y_max, a.y_max))
            contained = shape.collides_with(hazardShape.poi().center);
    }
    return hazardEntity.kind == hazards::HazardKind::Exterior ? !contained : contained;
}

bool CDEngine::shapeLeavesRoot(const Rect &box) const
{
    const Rect &root = m_root.bbox();
    return !(root.collides_with(box) && root.contains_rect(box));
}

bool CDEngine::shape_collides(const SPolygon &shape,
                              const hazards::filter::HazardFilter &filter) const
{
    if (shapeLeavesRoot(shape.bbox()))
        return true;
    const QTNode &virtualRoot = get_virtual_root(shape.bbox());
    for (std::size_t i = 0; i < shape.n_vertices(); ++i) {
        if (virtualRoot.first_collision(shape.edge_unchecked(i), filter))
            return true;
    }
    for (const QTHazard &record : virtualRoot.hazards()) {
        if (record.presence == QTHazPresence::None)
            continue;
        if (record.presence == QTHazPresence::Entire)
            util::fatal("internal error: entered unreachable code: Entire hazards in the virtual "
                        "root should have "
                        "been caught by the edge intersection tests");
        if (filter.is_irrelevant(record.hkey))
            continue;
        const Hazard &hazard
            = m_hazards.at(record.hkey, "hazard of a quadtree record is not registered");
        if (detect_containment_collision(shape, *hazard.shape, record.entity))
            return true;
    }
    return false;
}

void CDEngine::collect_shape_collisions(const SPolygon &shape,
                                        hazards::collector::HazardCollector &collector) const
{
    if (shapeLeavesRoot(shape.bbox()))
        collector.insert(m_exteriorKey, HazardEntity::exterior());
    const QTNode &virtualRoot = get_virtual_root(shape.bbox());
    for (std::size_t i = 0; i < shape.n_vertices(); ++i)
        virtualRoot.collect_collisions(shape.edge_unchecked(i), collector);
    for (const QTHazard &record : virtualRoot.hazards()) {
        if (record.presence != QTHazPresence::Partial || collector.contains_key(record.hkey))
            continue;
        const Hazard &hazard
            = m_hazards.at(record.hkey, "hazard of a quadtree record is not registered");
        if (detect_containment_collision(shape, *hazard.shape, record.entity))
            collector.insert(record.hkey, record.entity);
    }
}

bool CDEngine::surrogate_collides(const geometry::fail_fast::SPSurrogate &surrogate,
                                  const geometry::transformation::Transformation &transformation,
                                  const hazards::filter::HazardFilter &filter) const
{
    for (const Circle &pole : surrogate.ff_poles()) {
        Circle moved = pole;
        moved.transform(transformation);
        if (m_root.first_collision(moved, filter))
            return true;
    }
    for (const Edge &pier : surrogate.piers) {
        Edge moved = pier;
        moved.transform(transformation);
        if (m_root.first_collision(moved, filter))
            return true;
    }
    return false;
}

CDESnapshot CDEngine::save() const
{
    CDESnapshot snapshot;
    m_hazards.for_each([&](HazKey, const Hazard &h) {
        if (h.dynamic)
            snapshot.dynamic_hazards.push_back(h);
    });
    return snapshot;
}

void CDEngine::restore(const CDESnapshot &snapshot)
{
    std::vector<std::pair<HazKey, HazardEntity>> candidates;
    m_hazards.for_each([&](HazKey key, const Hazard &h) {
        if (h.dynamic)
            candidates.emplace_back(key, h.entity);
    });
    std::vector<const Hazard *> toAdd;
    for (const Hazard &hazard : snapshot.dynamic_hazards) {
        const auto it = std::find_if(candidates.begin(), candidates.end(),
                                     [&](const auto &c) { return c.second == hazard.entity; });
        if (it != candidates.end()) {
            *it = candidates.back();
            candidates.pop_back();
        } else {
            toAdd.push_back(&hazard);
        }
    }
    for (const auto &[key, entity] : candidates)
        deregister_hazard_by_key(key);
    for (const Hazard *hazard : toAdd)
        register_hazard(*hazard);
}

} // namespace quorrin::collision_detection::cd_engine
