#include "nesting/optimizer/eval/SeparationEvaluator.h"

#include <limits>

namespace pellwick::eval {

SeparationEvaluator::SeparationEvaluator(const quorrin::entities::layout::Layout &layout,
                                         const quorrin::entities::Item &item,
                                         quorrin::entities::layout::PItemKey currentPk,
                                         const quantify::CollisionTracker &tracker)
    : m_layout(&layout)
    , m_item(&item)
    , m_collector(layout, tracker, currentPk)
    , m_workingShape(*item.shape)
{
}

SampleEval
SeparationEvaluator::evaluate_sample(const quorrin::geometry::d_transformation::DTransformation &dt,
                                     std::optional<SampleEval> upperBound)
{
    ++m_nEvals;
    float threshold = std::numeric_limits<float>::infinity();
    if (upperBound) {
        if (upperBound->kind == SampleEval::Kind::Clear)
            threshold = 0.0f;
        else if (upperBound->kind == SampleEval::Kind::Collision)
            threshold = upperBound->loss;
    }
    m_collector.reload(threshold);
    collect_poly_collisions_in_detector_custom(m_layout->cde(), dt, m_workingShape, *m_item->shape,
                                               m_collector);
    const float loss = m_collector.loss(m_workingShape);
    if (loss > threshold)
        return SampleEval::invalid();
    if (!m_collector.empty())
        return SampleEval::collision(loss);
    return SampleEval::clear(0.0f);
}

} // namespace pellwick::eval
