#pragma once

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/entities/Container.h"
#include "nesting/collision/entities/Item.h"
#include "nesting/collision/entities/PlacedItem.h"
#include "nesting/collision/util/SlotMap.h"

namespace quorrin::entities::layout {

using PlacedItemMap = util::SlotMap<PItemKey, PlacedItem>;

// A saved layout; restoring it copies handles, never geometry.
struct LayoutSnapshot {
    PlacedItemMap placed_items;
    collision_detection::cd_engine::CDESnapshot cde_snapshot;
    Container container;
};

// One container with the items placed in it and its own engine, which holds
// the container's static hazards and one dynamic hazard per placed item.
class Layout {
public:
    explicit Layout(Container container);
    static Layout from_snapshot(const LayoutSnapshot &snapshot);

    PItemKey place_item(const Item &item,
                        const geometry::d_transformation::DTransformation &transformation);
    // A stale or unknown key stops the run with "key is not valid anymore".
    PlacedItem remove_item(PItemKey pk);
    bool is_feasible() const;

    LayoutSnapshot save() const;
    // The snapshot must belong to this layout's container.
    void restore(const LayoutSnapshot &snapshot);
    // Moves the placed items, keys unchanged, into a new container's engine.
    void swap_container(Container container);
    float placed_area(const Instance &instance) const;

    const Container &container() const { return m_container; }
    const PlacedItemMap &placed_items() const { return m_placedItems; }
    const collision_detection::cd_engine::CDEngine &cde() const { return m_cde; }
    collision_detection::cd_engine::CDEngine &cde_mut() { return m_cde; }

private:
    Container m_container;
    PlacedItemMap m_placedItems;
    collision_detection::cd_engine::CDEngine m_cde;
};

} // namespace quorrin::entities::layout
