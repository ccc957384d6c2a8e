#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/optimizer/eval/SampleEval.h"

#include <cstdint>
#include <optional>

namespace pellwick::eval {

// Left-bottom fill: only collision-free placements count, scored by how far
// left, then how far down, the item lies.
class LBFEvaluator {
public:
    LBFEvaluator(const quorrin::entities::layout::Layout &layout,
                 const quorrin::entities::Item &item);

    // The bound is not used: anything that collides is Invalid.
    SampleEval evaluate_sample(const quorrin::geometry::d_transformation::DTransformation &dt,
                               std::optional<SampleEval> upperBound);
    std::uint64_t n_evals() const { return m_nEvals; }

private:
    const quorrin::entities::layout::Layout *m_layout;
    const quorrin::entities::Item *m_item;
    quorrin::geometry::primitives::SPolygon m_workingShape;
    std::uint64_t m_nEvals = 0;
};

} // namespace pellwick::eval
