#include "nesting/collision/entities/Layout.h"

#include "nesting/collision/util/FatalError.h"

namespace quorrin::entities::layout {

using collision_detection::hazards::Hazard;
using collision_detection::hazards::HazardEntity;
using collision_detection::hazards::HazardKind;
using collision_detection::hazards::HazKey;

namespace {
HazardEntity layoutEntity(PItemKey pk, const PlacedItem &placed)
{
    return HazardEntity::placed_item(placed.item_id, placed.transformation, pk);
}
} // namespace

Layout::Layout(Container container)
    : m_container(std::move(container))
    , m_cde(*m_container.base_cde)
{
}

Layout Layout::from_snapshot(const LayoutSnapshot &snapshot)
{
    Layout layout(snapshot.container);
    layout.restore(snapshot);
    return layout;
}

PItemKey Layout::place_item(const Item &item,
                            const geometry::d_transformation::DTransformation &transformation)
{
    PlacedItem placed = PlacedItem::make(item, transformation);
    std::shared_ptr<const geometry::primitives::SPolygon> shape = placed.shape;
    const PItemKey pk = m_placedItems.insert(std::move(placed));
    m_cde.register_hazard(
        Hazard { HazardEntity::placed_item(item.id, transformation, pk), std::move(shape), true });
    return pk;
}

PlacedItem Layout::remove_item(PItemKey pk)
{
    std::optional<PlacedItem> removed = m_placedItems.remove(pk);
    if (!removed)
        util::fatal("key is not valid anymore");
    m_cde.deregister_hazard_by_entity(layoutEntity(pk, *removed));
    return std::move(*removed);
}

bool Layout::is_feasible() const
{
    bool feasible = true;
    m_placedItems.for_each([&](PItemKey pk, const PlacedItem &placed) {
        if (!feasible)
            return;
        const auto hkey = m_cde.hazards().find_first([&](HazKey, const Hazard &h) {
            return h.entity.kind == HazardKind::PlacedItem && h.entity.pk == pk;
        });
        if (!hkey)
            util::fatal("all placed items should be registered in the CDE");
        const collision_detection::hazards::filter::SingleKeyFilter filter(*hkey);
        if (m_cde.shape_collides(*placed.shape, filter))
            feasible = false;
    });
    return feasible;
}

LayoutSnapshot Layout::save() const
{
    return LayoutSnapshot { m_placedItems, m_cde.save(), m_container };
}

void Layout::restore(const LayoutSnapshot &snapshot)
{
    if (snapshot.container.id != m_container.id)
        util::fatal("assertion `left == right` failed: snapshot container id "
                    + std::to_string(snapshot.container.id) + " != layout container id "
                    + std::to_string(m_container.id));
    m_placedItems = snapshot.placed_items;
    m_cde.restore(snapshot.cde_snapshot);
}

void Layout::swap_container(Container container)
{
    const collision_detection::cd_engine::CDESnapshot dynamic = m_cde.save();
    m_container = std::move(container);
    m_cde = *m_container.base_cde;
    for (const Hazard &hazard : dynamic.dynamic_hazards)
        m_cde.register_hazard(hazard);
}

float Layout::placed_area(const Instance &instance) const
{
    float sum = 0.0f;
    m_placedItems.for_each([&](PItemKey, const PlacedItem &placed) {
        sum += instance.item(placed.item_id).original_shape->shape.area();
    });
    return sum;
}

} // namespace quorrin::entities::layout
