#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/entities/PlacedItem.h"
#include "nesting/collision/probs/spp/entities/Strip.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorrin::probs::spp::entities {

// The items with their demands (the item at position i has id i) and the
// strip whose width starts at the width the items would fill at full density.
class SPInstance : public quorrin::entities::Instance {
public:
    using ItemDemand = std::pair<quorrin::entities::Item, std::uint64_t>;

    // Ids other than 0, 1, 2, ... stop the run.
    SPInstance(std::vector<ItemDemand> items, Strip strip);

    const std::vector<ItemDemand> &items() const { return m_items; }
    const Strip &strip() const { return m_strip; }
    std::uint64_t total_item_qty() const;
    // Sum of demand times the area of the shape as supplied, in item order.
    float item_area() const;

    const quorrin::entities::Item &item(std::uint64_t id) const override;
    // Strip packing has no predefined containers: always stops the run.
    const quorrin::entities::Container &container(std::uint64_t id) const override;

private:
    std::vector<ItemDemand> m_items;
    Strip m_strip;
};

} // namespace quorrin::probs::spp::entities
