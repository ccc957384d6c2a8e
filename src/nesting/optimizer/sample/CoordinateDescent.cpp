#include "nesting/optimizer/sample/CoordinateDescent.h"

#include <cmath>

namespace pellwick::sample {

using quorrin::geometry::d_transformation::DTransformation;

float item_min_dimension(const quorrin::entities::Item &item)
{
    const auto &box = item.shape->bbox();
    return std::fmin(box.x_max - box.x_min, box.y_max - box.y_min);
}

CoordDescentConfig prerefine_cd_config(const quorrin::entities::Item &item)
{
    const float m = item_min_dimension(item);
    return { 0.25f * m, 0.02f * m, 0.08726646f, 0.017453292f,
             item.allowed_rotations.kind == quorrin::entities::AllowedRotations::Kind::Continuous };
}

CoordDescentConfig final_refine_cd_config(const quorrin::entities::Item &item)
{
    const float m = item_min_dimension(item);
    return { 0.01f * m, 0.001f * m, 0.008726646f, 0.0008726646f,
             item.allowed_rotations.kind == quorrin::entities::AllowedRotations::Kind::Continuous };
}

CoordinateDescent::CoordinateDescent(const Sample &start, const CoordDescentConfig &config,
                                     util::Rng &rng)
    : m_evaluation(start.second)
    , m_position(start.first)
    , m_xStep(config.translation_step)
    , m_yStep(config.translation_step)
    , m_rotationStep(config.rotation_step)
    , m_translationStepLimit(config.translation_step_limit)
    , m_rotationStepLimit(config.rotation_step_limit)
    , m_rotate(config.rotate)
{
    // Non-positive steps (an item without width or height) would never shrink
    // below their limits: such a descent has nothing to do.
    m_spent = !(config.translation_step > 0.0f) || !(config.translation_step_limit > 0.0f)
        || (m_rotate && (!(config.rotation_step > 0.0f) || !(config.rotation_step_limit > 0.0f)));
    m_axis = randomAxis(rng);
}

StepAxis CoordinateDescent::randomAxis(util::Rng &rng) const
{
    switch (rng.below(m_rotate ? 6 : 4)) {
    case 0:
        return StepAxis::Horizontal;
    case 1:
        return StepAxis::Vertical;
    case 2:
        return StepAxis::ForwardDiagonal;
    case 3:
        return StepAxis::BackwardDiagonal;
    default:
        return StepAxis::Rotation;
    }
}

std::optional<std::array<DTransformation, 2>> CoordinateDescent::ask() const
{
    if (m_spent)
        return std::nullopt;
    if (m_translationStepLimit > m_xStep && m_translationStepLimit > m_yStep
        && (m_rotationStepLimit > m_rotationStep || !m_rotate))
        return std::nullopt;
    const float r = m_position.rotation();
    const auto [x, y] = m_position.translation();
    const float dx = m_xStep, dy = m_yStep, dr = m_rotationStep;
    auto at = [](float rr, float xx, float yy) { return DTransformation::make(rr, { xx, yy }); };
    switch (m_axis) {
    case StepAxis::Horizontal:
        return std::array { at(r, x + dx, y), at(r, x - dx, y) };
    case StepAxis::Vertical:
        return std::array { at(r, x, y + dy), at(r, x, y - dy) };
    case StepAxis::ForwardDiagonal:
        return std::array { at(r, x + dx, y + dy), at(r, x - dx, y - dy) };
    case StepAxis::BackwardDiagonal:
        return std::array { at(r, x - dx, y + dy), at(r, x + dx, y - dy) };
    case StepAxis::Rotation:
        break;
    }
    return std::array { at(r + dr, x, y), at(r - dr, x, y) };
}

void CoordinateDescent::tell(const Sample &chosen, util::Rng &rng)
{
    float factor = 0.5f;
    if (chosen.second < m_evaluation) {
        m_position = chosen.first;
        m_evaluation = chosen.second;
        factor = 1.1f;
    } else if (chosen.second == m_evaluation) {
        m_position = chosen.first;
        m_evaluation = chosen.second;
    }
    switch (m_axis) {
    case StepAxis::Horizontal:
        m_xStep *= factor;
        break;
    case StepAxis::Vertical:
        m_yStep *= factor;
        break;
    case StepAxis::ForwardDiagonal:
    case StepAxis::BackwardDiagonal:
        m_xStep *= std::sqrt(factor);
        m_yStep *= std::sqrt(factor);
        break;
    case StepAxis::Rotation:
        m_rotationStep *= factor;
        break;
    }
    if (factor == 0.5f)
        m_axis = randomAxis(rng);
}

} // namespace pellwick::sample
