#pragma once

#include "nesting/collision/geometry/OriginalShape.h"
#include "nesting/collision/geometry/fail_fast/SPSurrogate.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorrin::entities {

// Quality levels 0 to 9; 0 is unusable (a hole).
constexpr std::size_t N_QUALITIES = 10;

// Which rotations an item may take: none, any, or a list of angles in radians.
struct AllowedRotations {
    enum class Kind { NoRotation, Continuous, Discrete };
    Kind kind = Kind::NoRotation;
    std::vector<float> angles; // Discrete only

    static AllowedRotations none() { return { Kind::NoRotation, {} }; }
    static AllowedRotations continuous() { return { Kind::Continuous, {} }; }
    static AllowedRotations discrete(std::vector<float> angles)
    {
        return { Kind::Discrete, std::move(angles) };
    }
    friend bool operator==(const AllowedRotations &, const AllowedRotations &) = default;
};

// One item type: its shape as supplied and the collision polygon with its surrogate.
struct Item {
    std::uint64_t id = 0;
    std::shared_ptr<const geometry::original_shape::OriginalShape> original_shape;
    std::shared_ptr<const geometry::primitives::SPolygon> shape;
    AllowedRotations allowed_rotations;
    std::optional<std::uint64_t> min_quality;
    geometry::fail_fast::SPSurrogateConfig surrogate_config;

    static util::Result<Item> make(std::uint64_t id,
                                   geometry::original_shape::OriginalShape originalShape,
                                   AllowedRotations allowedRotations,
                                   std::optional<std::uint64_t> minQuality,
                                   const geometry::fail_fast::SPSurrogateConfig &surrogateConfig);
};

} // namespace quorrin::entities
