#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/primitives/Rect.h"
#include "nesting/optimizer/util/Rng.h"

#include <optional>
#include <vector>

namespace pellwick::sample {

// Draws placements whose rotated item box stays inside the container box C
// and whose reference point stays inside the sampling box S.
class UniformBBoxSampler {
public:
    struct Window {
        float rotation = 0.0f;
        float x_min = 0.0f;
        float x_max = 0.0f;
        float y_min = 0.0f;
        float y_max = 0.0f;
    };

    // Absent when no rotation leaves a range. A range of a single point (an
    // exact fit) is kept.
    static std::optional<UniformBBoxSampler>
    make(const quorrin::geometry::primitives::Rect &sampleBox, const quorrin::entities::Item &item,
         const quorrin::geometry::primitives::Rect &containerBox);

    // Window, then x, then y, each drawn uniformly.
    quorrin::geometry::d_transformation::DTransformation sample(util::Rng &rng) const;
    const std::vector<Window> &windows() const { return m_windows; }

private:
    std::vector<Window> m_windows;
};

// The rotation candidates of an item: 0; 16 steps of pi/8; or its list.
std::vector<float> rotation_candidates(const quorrin::entities::AllowedRotations &rotations);

// Snaps the rotation to the allowed ones (the nearest allowed angle at or
// below it, modulo a full turn); the translation stays.
quorrin::geometry::d_transformation::DTransformation
convert_sample_to_closest_feasible(const quorrin::geometry::d_transformation::DTransformation &dt,
                                   const quorrin::entities::Item &item);

} // namespace pellwick::sample
