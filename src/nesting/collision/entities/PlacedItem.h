#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"

#include <cstdint>
#include <memory>

namespace quorrin::entities {

// An item at a position; its shape is the item's polygon moved there, shared.
struct PlacedItem {
    std::uint64_t item_id = 0;
    geometry::d_transformation::DTransformation transformation;
    std::shared_ptr<const geometry::primitives::SPolygon> shape;

    static PlacedItem make(const Item &item,
                           const geometry::d_transformation::DTransformation &transformation);
};

// What a layout asks of its problem instance.
class Instance {
public:
    virtual ~Instance() = default;
    virtual const Item &item(std::uint64_t id) const = 0;
    virtual const struct Container &container(std::uint64_t id) const = 0;
};

} // namespace quorrin::entities
