#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/optimizer/sample/BestSamples.h"
#include "nesting/optimizer/util/Rng.h"

#include <array>
#include <optional>

namespace pellwick::sample {

struct CoordDescentConfig {
    float translation_step = 0.0f;
    float translation_step_limit = 0.0f;
    float rotation_step = 0.0f; // radians
    float rotation_step_limit = 0.0f;
    bool rotate = false;
};

// The smaller side of the item's box in its own coordinates.
float item_min_dimension(const quorrin::entities::Item &item);
CoordDescentConfig prerefine_cd_config(const quorrin::entities::Item &item);
CoordDescentConfig final_refine_cd_config(const quorrin::entities::Item &item);

enum class StepAxis { Horizontal, Vertical, ForwardDiagonal, BackwardDiagonal, Rotation };

// Local search along one random axis at a time: a step that improves grows,
// one that does not halves and picks a new axis.
class CoordinateDescent {
public:
    CoordinateDescent(const Sample &start, const CoordDescentConfig &config, util::Rng &rng);

    // Two candidates along the current axis, or none when the steps are spent
    // (at once when the configuration's steps are not positive).
    std::optional<std::array<quorrin::geometry::d_transformation::DTransformation, 2>> ask() const;
    void tell(const Sample &chosen, util::Rng &rng);

    const quorrin::geometry::d_transformation::DTransformation &position() const
    {
        return m_position;
    }
    const eval::SampleEval &evaluation() const { return m_evaluation; }
    StepAxis axis() const { return m_axis; }
    float x_step() const { return m_xStep; }
    float y_step() const { return m_yStep; }

private:
    StepAxis randomAxis(util::Rng &rng) const;

    eval::SampleEval m_evaluation;
    quorrin::geometry::d_transformation::DTransformation m_position;
    float m_xStep;
    float m_yStep;
    float m_rotationStep;
    float m_translationStepLimit;
    float m_rotationStepLimit;
    bool m_rotate;
    bool m_spent = false;
    StepAxis m_axis = StepAxis::Horizontal;
};

} // namespace pellwick::sample
