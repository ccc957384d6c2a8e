#pragma once

#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/probs/spp/entities/Strip.h"
#include "nesting/collision/util/Clock.h"

namespace quorrin::probs::spp::entities {

class SPInstance;

// A saved state of a strip-packing problem.
struct SPSolution {
    quorrin::entities::layout::LayoutSnapshot layout_snapshot;
    Strip strip;
    quorrin::util::clock::Instant timestamp;

    // Placed item area over the snapshot container's usable area.
    float density(const SPInstance &instance) const;
};

} // namespace quorrin::probs::spp::entities
