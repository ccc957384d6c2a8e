#include "nesting/collision/probs/spp/entities/SPInstance.h"

#include "nesting/collision/util/FatalError.h"

namespace quorrin::probs::spp::entities {

SPInstance::SPInstance(std::vector<ItemDemand> items, Strip strip)
    : m_items(std::move(items))
    , m_strip(std::move(strip))
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first.id != i)
            quorrin::util::fatal("All items should have consecutive IDs starting from 0");
    }
}

std::uint64_t SPInstance::total_item_qty() const
{
    std::uint64_t total = 0;
    for (const auto &[item, demand] : m_items)
        total += demand;
    return total;
}

float SPInstance::item_area() const
{
    float area = -0.0f;
    for (const auto &[item, demand] : m_items)
        area += static_cast<float>(demand) * item.original_shape->shape.area();
    return area;
}

const quorrin::entities::Item &SPInstance::item(std::uint64_t id) const
{
    quorrin::util::check_index(id, m_items.size());
    return m_items[id].first;
}

const quorrin::entities::Container &SPInstance::container(std::uint64_t) const
{
    quorrin::util::fatal("no predefined containers for strip packing instances");
}

} // namespace quorrin::probs::spp::entities
