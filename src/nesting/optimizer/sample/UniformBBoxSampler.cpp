#include "nesting/optimizer/sample/UniformBBoxSampler.h"

#include "nesting/collision/geometry/Transformation.h"
#include "nesting/collision/util/FatalError.h"

#include <cmath>

namespace pellwick::sample {

using quorrin::entities::AllowedRotations;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::geometry::primitives::Rect;

namespace {
constexpr float SamplerPi = 3.1415927f;
constexpr float SamplerTwoPi = 6.2831855f;
} // namespace

std::vector<float> rotation_candidates(const AllowedRotations &rotations)
{
    switch (rotations.kind) {
    case AllowedRotations::Kind::NoRotation:
        return { 0.0f };
    case AllowedRotations::Kind::Continuous: {
        std::vector<float> angles;
        for (int k = 0; k < 16; ++k)
            angles.push_back(static_cast<float>(k) * (SamplerPi / 8.0f));
        return angles;
    }
    case AllowedRotations::Kind::Discrete:
        break;
    }
    return rotations.angles;
}

std::optional<UniformBBoxSampler>
UniformBBoxSampler::make(const Rect &s, const quorrin::entities::Item &item, const Rect &c)
{
    UniformBBoxSampler sampler;
    const auto &points = item.shape->points();
    for (float r : rotation_candidates(item.allowed_rotations)) {
        const auto rotation = quorrin::geometry::transformation::Transformation::from_rotation(r);
        float rxMin = INFINITY, ryMin = INFINITY, rxMax = -INFINITY, ryMax = -INFINITY;
        for (const auto &p : points) {
            const auto [x, y] = rotation.apply(p.x, p.y);
            rxMin = std::fmin(rxMin, x);
            ryMin = std::fmin(ryMin, y);
            rxMax = std::fmax(rxMax, x);
            ryMax = std::fmax(ryMax, y);
        }
        Window window { r, std::fmax(s.x_min, c.x_min - rxMin), std::fmin(s.x_max, c.x_max - rxMax),
                        std::fmax(s.y_min, c.y_min - ryMin), std::fmin(s.y_max, c.y_max - ryMax) };
        // An equal pair of bounds is an exact fit: one point, still usable.
        if (window.x_max >= window.x_min && window.y_max >= window.y_min)
            sampler.m_windows.push_back(window);
    }
    if (sampler.m_windows.empty())
        return std::nullopt;
    return sampler;
}

DTransformation UniformBBoxSampler::sample(util::Rng &rng) const
{
    const Window &w = m_windows[rng.below(m_windows.size())];
    const float x = rng.uniform_f32(w.x_min, w.x_max);
    const float y = rng.uniform_f32(w.y_min, w.y_max);
    return DTransformation::make(w.rotation, { x, y });
}

DTransformation convert_sample_to_closest_feasible(const DTransformation &dt,
                                                   const quorrin::entities::Item &item)
{
    const auto &rotations = item.allowed_rotations;
    switch (rotations.kind) {
    case AllowedRotations::Kind::NoRotation:
        return DTransformation::make(0.0f, dt.translation());
    case AllowedRotations::Kind::Continuous:
        return dt;
    case AllowedRotations::Kind::Discrete:
        break;
    }
    if (rotations.angles.empty())
        quorrin::util::fatal("no allowed rotations to snap to");
    float best = rotations.angles[0];
    float bestDistance = INFINITY;
    for (float a : rotations.angles) {
        float d = std::fmod(dt.rotation() - a, SamplerTwoPi);
        if (d < 0)
            d += SamplerTwoPi;
        if (d < bestDistance) {
            bestDistance = d;
            best = a;
        }
    }
    return DTransformation::make(best, dt.translation());
}

} // namespace pellwick::sample
