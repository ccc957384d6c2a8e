#pragma once

#include "nesting/collision/collision_detection/hazards/HazardEntity.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/SlotMap.h"

#include <memory>

namespace quorrin::collision_detection::hazards {

struct HazKeyTag;
// Key of a hazard in its engine's hazard map.
using HazKey = util::SlotKey<HazKeyTag>;

// A shape the engine guards against, with its identity. The polygon is shared, never copied.
struct Hazard {
    HazardEntity entity;
    std::shared_ptr<const geometry::primitives::SPolygon> shape;
    // Placed items come and go; the container's hazards are static.
    bool dynamic = false;
};

using HazardMap = util::SlotMap<HazKey, Hazard>;

} // namespace quorrin::collision_detection::hazards
