#include "nesting/optimizer/eval/LBFEvaluator.h"

#include "nesting/collision/collision_detection/hazards/HazardFilter.h"

namespace pellwick::eval {

LBFEvaluator::LBFEvaluator(const quorrin::entities::layout::Layout &layout,
                           const quorrin::entities::Item &item)
    : m_layout(&layout)
    , m_item(&item)
    , m_workingShape(*item.shape)
{
}

SampleEval
LBFEvaluator::evaluate_sample(const quorrin::geometry::d_transformation::DTransformation &dt,
                              std::optional<SampleEval>)
{
    ++m_nEvals;
    const auto transformation = dt.compose();
    const auto &engine = m_layout->cde();
    const quorrin::collision_detection::hazards::filter::NoFilter everything;
    if (engine.surrogate_collides(m_item->shape->surrogate(), transformation, everything))
        return SampleEval::invalid();
    m_workingShape.transform_from(*m_item->shape, transformation);
    if (engine.shape_collides(m_workingShape, everything))
        return SampleEval::invalid();
    const auto &box = m_workingShape.bbox();
    const auto &pole = m_workingShape.poi().center;
    const float xSum = box.x_max + pole.x;
    const float ySum = box.y_max + pole.y;
    return SampleEval::clear(10.0f * xSum + ySum);
}

} // namespace pellwick::eval
