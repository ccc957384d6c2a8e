#include "nesting/collision/probs/spp/entities/SPProblem.h"

#include "nesting/collision/util/Clock.h"
#include "nesting/collision/util/FatalError.h"

#include <cmath>

namespace quorrin::probs::spp::entities {

using quorrin::entities::PlacedItem;
using quorrin::entities::layout::PItemKey;

SPProblem::SPProblem(SPInstance instance)
    : m_instance(std::move(instance))
    , m_strip(m_instance.strip())
    , m_layout(m_strip.to_container())
{
    m_remainingDemand.reserve(m_instance.items().size());
    for (const auto &[item, demand] : m_instance.items())
        m_remainingDemand.push_back(demand);
}

PItemKey SPProblem::place_item(const ItemPlacement &placement)
{
    quorrin::util::check_index(placement.item_id, m_remainingDemand.size());
    m_remainingDemand[placement.item_id] -= 1;
    return m_layout.place_item(m_instance.item(placement.item_id), placement.transformation);
}

ItemPlacement SPProblem::remove_item(PItemKey pk)
{
    const PlacedItem removed = m_layout.remove_item(pk);
    quorrin::util::check_index(removed.item_id, m_remainingDemand.size());
    m_remainingDemand[removed.item_id] += 1;
    return { removed.item_id, removed.transformation };
}

void SPProblem::change_strip_width(float width)
{
    m_strip.set_width(width);
    m_layout.swap_container(m_strip.to_container());
}

void SPProblem::fit_strip()
{
    if (m_layout.placed_items().empty())
        quorrin::util::fatal("fit_strip needs at least one placed item");
    float right = -INFINITY;
    m_layout.placed_items().for_each([&](PItemKey, const PlacedItem &placed) {
        const float x = placed.shape->bbox().x_max;
        if (std::isnan(x))
            quorrin::util::fatal("placed item has a NaN bounding box");
        right = std::fmax(right, x);
    });
    const float offset = m_strip.shape_modify_config.offset.value_or(0.0f);
    m_strip.set_width(right * 1.00001f + offset);
    m_layout.swap_container(m_strip.to_container());
}

float SPProblem::density() const
{
    return m_layout.placed_area(m_instance) / m_layout.container().area();
}

SPSolution SPProblem::save() const
{
    return SPSolution { m_layout.save(), m_strip, quorrin::util::clock::now() };
}

void SPProblem::restore(const SPSolution &solution)
{
    if (solution.strip == m_strip) {
        m_layout.restore(solution.layout_snapshot);
    } else {
        m_layout = quorrin::entities::layout::Layout::from_snapshot(solution.layout_snapshot);
        m_strip = solution.strip;
    }
    for (std::size_t i = 0; i < m_remainingDemand.size(); ++i)
        m_remainingDemand[i] = m_instance.items()[i].second;
    m_layout.placed_items().for_each([&](PItemKey, const PlacedItem &placed) {
        quorrin::util::check_index(placed.item_id, m_remainingDemand.size());
        m_remainingDemand[placed.item_id] -= 1;
    });
}

float SPSolution::density(const SPInstance &instance) const
{
    float area = 0.0f;
    layout_snapshot.placed_items.for_each([&](PItemKey, const PlacedItem &placed) {
        area += instance.item(placed.item_id).original_shape->shape.area();
    });
    return area / layout_snapshot.container.area();
}

} // namespace quorrin::probs::spp::entities
