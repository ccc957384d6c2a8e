#pragma once

#include "nesting/collision/geometry/Transformation.h"
#include "nesting/collision/geometry/primitives/Circle.h"
#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/util/Error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorrin::geometry::primitives {
class SPolygon;
}

namespace quorrin::geometry::fail_fast {

// How a surrogate is built. No defaults: every value comes from the caller.
struct SPSurrogateConfig {
    // (pole count, coverage): once the poles cover more than the fraction, that many poles suffice.
    std::array<std::pair<std::uint64_t, float>, 3> n_pole_limits {};
    std::uint64_t n_ff_poles = 0;
    std::uint64_t n_ff_piers = 0;

    friend bool operator==(const SPSurrogateConfig &, const SPSurrogateConfig &) = default;
    std::string debug() const;
};

// Simple primitives inside a shape, tested before the exact edge tests: a
// hit of a transformed pole or pier is a certain collision.
class SPSurrogate {
public:
    static util::Result<SPSurrogate> make(const primitives::SPolygon &shape,
                                          const SPSurrogateConfig &config);

    // The first min(n_ff_poles, poles) poles.
    std::span<const primitives::Circle> ff_poles() const
    {
        const std::size_t n = std::min<std::size_t>(config.n_ff_poles, poles.size());
        return { poles.data(), n };
    }

    SPSurrogate &transform(const transformation::Transformation &t);
    // Rewrites positions from a reference of the same shape, without allocating.
    SPSurrogate &transform_from(const SPSurrogate &reference,
                                const transformation::Transformation &t);

    std::vector<std::size_t> convex_hull_indices;
    std::vector<primitives::Circle> poles;
    std::vector<primitives::Edge> piers;
    float convex_hull_area = 0.0f;
    SPSurrogateConfig config;
};

} // namespace quorrin::geometry::fail_fast
