#pragma once

#include "nesting/collision/collision_detection/hazards/Hazard.h"
#include "nesting/collision/collision_detection/hazards/HazardCollector.h"
#include "nesting/collision/collision_detection/hazards/HazardFilter.h"
#include "nesting/collision/collision_detection/quadtree/QTNode.h"
#include "nesting/collision/geometry/Transformation.h"
#include "nesting/collision/geometry/fail_fast/SPSurrogate.h"
#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrin::collision_detection::cd_engine {

using hazards::Hazard;
using hazards::HazardEntity;
using hazards::HazardMap;
using hazards::HazKey;

// The engine's settings; every value comes from the caller.
struct CDEConfig {
    std::uint8_t quadtree_depth = 0;
    std::uint8_t cd_threshold = 0;
    geometry::fail_fast::SPSurrogateConfig item_surrogate_config;

    friend bool operator==(const CDEConfig &, const CDEConfig &) = default;
    std::string text() const;
};

// The engine's dynamic hazards at one moment; their polygons are shared.
struct CDESnapshot {
    std::vector<Hazard> dynamic_hazards;
};

// Collision detection for one container or layout: the hazards in a
// generational map, indexed by a quadtree. Copying deep-copies tree and map
// and shares the polygons. No locks: queries may run concurrently only while
// nobody registers, deregisters or restores.
class CDEngine {
public:
    // Stops the run with "No exterior hazard registered in the CDE" without an Exterior hazard.
    CDEngine(const geometry::primitives::Rect &bbox, std::vector<Hazard> staticHazards,
             const CDEConfig &config);

    HazKey register_hazard(Hazard hazard);
    Hazard deregister_hazard_by_key(HazKey key);
    Hazard deregister_hazard_by_entity(const HazardEntity &entity);
    std::optional<HazKey> haz_key_from_pi_key(hazards::PItemKey pk) const;

    // The deepest node whose box holds the given box.
    const quadtree::QTNode &get_virtual_root(const geometry::primitives::Rect &bbox) const;

    // One polygon wholly inside the other, decided on boxes and one point test;
    // inverted for the Exterior.
    static bool detect_containment_collision(const geometry::primitives::SPolygon &shape,
                                             const geometry::primitives::SPolygon &hazardShape,
                                             const HazardEntity &hazardEntity);

    bool shape_collides(const geometry::primitives::SPolygon &shape,
                        const hazards::filter::HazardFilter &filter) const;
    void collect_shape_collisions(const geometry::primitives::SPolygon &shape,
                                  hazards::collector::HazardCollector &collector) const;
    bool surrogate_collides(const geometry::fail_fast::SPSurrogate &surrogate,
                            const geometry::transformation::Transformation &transformation,
                            const hazards::filter::HazardFilter &filter) const;

    CDESnapshot save() const;
    // Brings the dynamic hazards back to the snapshot's, touching only those that differ.
    void restore(const CDESnapshot &snapshot);

    const quadtree::QTNode &quadtree() const { return m_root; }
    quadtree::QTNode &quadtree_mut() { return m_root; }
    const HazardMap &hazards() const { return m_hazards; }
    const CDEConfig &config() const { return m_config; }
    HazKey exterior_key() const { return m_exteriorKey; }
    const geometry::primitives::Rect &bbox() const { return m_root.bbox(); }

private:
    bool shapeLeavesRoot(const geometry::primitives::Rect &shapeBox) const;

    quadtree::QTNode m_root;
    HazardMap m_hazards;
    HazKey m_exteriorKey;
    CDEConfig m_config;
};

// The query names of the optimizer's interface.
inline bool ShapeCollidesInEngine(const CDEngine &engine,
                                  const geometry::primitives::SPolygon &shape,
                                  const hazards::filter::HazardFilter &filter)
{
    return engine.shape_collides(shape, filter);
}
inline void CollectShapeCollisions(const CDEngine &engine,
                                   const geometry::primitives::SPolygon &shape,
                                   hazards::collector::HazardCollector &collector)
{
    engine.collect_shape_collisions(shape, collector);
}
inline bool
SurrogateCollidesInEngine(const CDEngine &engine, const geometry::fail_fast::SPSurrogate &surrogate,
                          const geometry::transformation::Transformation &transformation,
                          const hazards::filter::HazardFilter &filter)
{
    return engine.surrogate_collides(surrogate, transformation, filter);
}

} // namespace quorrin::collision_detection::cd_engine
