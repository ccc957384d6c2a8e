#pragma once

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/entities/Item.h"
#include "nesting/collision/geometry/OriginalShape.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/Error.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorrin::entities {

// All shapes of one quality level in a container.
struct InferiorQualityZone {
    std::uint64_t quality = 0;
    std::vector<std::shared_ptr<const geometry::original_shape::OriginalShape>> original_shapes;
    std::vector<std::shared_ptr<const geometry::primitives::SPolygon>> shapes;

    // A quality of N_QUALITIES or more stops the run.
    static util::Result<InferiorQualityZone>
    make(std::uint64_t quality,
         std::vector<geometry::original_shape::OriginalShape> originalShapes);
    float area() const;
};

// The container items are packed into, with its holes, zones and a ready
// engine of its static hazards that every layout copies.
struct Container {
    std::uint64_t id = 0;
    std::shared_ptr<const geometry::original_shape::OriginalShape> original_outer;
    std::shared_ptr<const geometry::primitives::SPolygon> outer;
    std::array<std::optional<InferiorQualityZone>, N_QUALITIES> quality_zones;
    std::shared_ptr<const collision_detection::cd_engine::CDEngine> base_cde;

    static util::Result<Container> make(std::uint64_t id,
                                        geometry::original_shape::OriginalShape originalOuter,
                                        std::vector<InferiorQualityZone> qualityZones,
                                        const collision_detection::cd_engine::CDEConfig &cdeConfig);
    // The outer area less the holes' original areas.
    float area() const;
};

} // namespace quorrin::entities
