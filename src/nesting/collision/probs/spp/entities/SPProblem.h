#pragma once

#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/collision/probs/spp/entities/Strip.h"

#include <cstdint>
#include <vector>

namespace quorrin::probs::spp::entities {

// One copy of an item at a position.
struct ItemPlacement {
    std::uint64_t item_id = 0;
    geometry::d_transformation::DTransformation transformation;
};

// The working state of one optimizer run: a layout on the current strip and
// the demand still to place.
class SPProblem {
public:
    explicit SPProblem(SPInstance instance);

    // The caller places an item only while its remaining demand is positive.
    quorrin::entities::layout::PItemKey place_item(const ItemPlacement &placement);
    ItemPlacement remove_item(quorrin::entities::layout::PItemKey pk);
    // Placed items keep their keys and positions.
    void change_strip_width(float width);
    // Sets the width to the placed items' right edge (plus the strip's offset).
    void fit_strip();
    float density() const;
    SPSolution save() const;
    void restore(const SPSolution &solution);

    const SPInstance &instance() const { return m_instance; }
    const quorrin::entities::layout::Layout &layout() const { return m_layout; }
    quorrin::entities::layout::Layout &layout_mut() { return m_layout; }
    const std::vector<std::uint64_t> &remaining_demand() const { return m_remainingDemand; }
    const Strip &strip() const { return m_strip; }

private:
    SPInstance m_instance;
    Strip m_strip;
    quorrin::entities::layout::Layout m_layout;
    std::vector<std::uint64_t> m_remainingDemand;
};

} // namespace quorrin::probs::spp::entities
