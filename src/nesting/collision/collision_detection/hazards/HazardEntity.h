#pragma once

#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/util/SlotMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorrin::entities::layout {
struct PItemKeyTag;
// Key of a placed item in its layout.
using PItemKey = util::SlotKey<PItemKeyTag>;
} // namespace quorrin::entities::layout

namespace quorrin::collision_detection::hazards {

using entities::layout::PItemKey;

enum class HazardKind : std::uint64_t {
    PlacedItem = 0,
    Exterior = 1,
    Hole = 2,
    InferiorQualityZone = 3
};

// The identity of a hazard: what a shape must not collide with.
struct HazardEntity {
    HazardKind kind = HazardKind::Exterior;
    std::uint64_t id = 0; // PlacedItem: the item id
    geometry::d_transformation::DTransformation dt; // PlacedItem
    PItemKey pk; // PlacedItem
    std::uint64_t quality = 0; // InferiorQualityZone
    std::uint64_t idx = 0; // Hole, InferiorQualityZone

    static HazardEntity placed_item(std::uint64_t id,
                                    const geometry::d_transformation::DTransformation &dt,
                                    PItemKey pk);
    static HazardEntity exterior();
    static HazardEntity hole(std::uint64_t idx);
    static HazardEntity inferior_quality_zone(std::uint64_t quality, std::uint64_t idx);

    // Same kind and equal fields of that kind; floats compare by value.
    friend bool operator==(const HazardEntity &a, const HazardEntity &b);
    std::size_t hash() const;
    std::string text() const;
};

struct HazardEntityHash {
    std::size_t operator()(const HazardEntity &entity) const { return entity.hash(); }
};

} // namespace quorrin::collision_detection::hazards
