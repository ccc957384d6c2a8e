#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/optimizer/eval/SampleEval.h"
#include "nesting/optimizer/eval/SpecializedPipeline.h"
#include "nesting/optimizer/quantify/CollisionTracker.h"

#include <cstdint>
#include <optional>

namespace pellwick::eval {

// Scores a candidate placement of an item that is being moved by the
// weighted overlap it would have; a candidate worse than the bound is
// abandoned early and comes back Invalid.
class SeparationEvaluator {
public:
    SeparationEvaluator(const quorrin::entities::layout::Layout &layout,
                        const quorrin::entities::Item &item,
                        quorrin::entities::layout::PItemKey currentPk,
                        const quantify::CollisionTracker &tracker);

    SampleEval evaluate_sample(const quorrin::geometry::d_transformation::DTransformation &dt,
                               std::optional<SampleEval> upperBound);
    std::uint64_t n_evals() const { return m_nEvals; }

    // The collector of the last evaluation.
    const SpecializedHazardCollector &collector() const { return m_collector; }
    const quorrin::geometry::primitives::SPolygon &working_shape() const { return m_workingShape; }

private:
    const quorrin::entities::layout::Layout *m_layout;
    const quorrin::entities::Item *m_item;
    SpecializedHazardCollector m_collector;
    quorrin::geometry::primitives::SPolygon m_workingShape;
    std::uint64_t m_nEvals = 0;
};

} // namespace pellwick::eval
