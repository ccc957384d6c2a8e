#pragma once

#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/optimizer/eval/SampleEval.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace pellwick::sample {

using Sample = std::pair<quorrin::geometry::d_transformation::DTransformation, eval::SampleEval>;

// The few best evaluated placements, best first, without near-duplicates.
class BestSamples {
public:
    BestSamples(std::size_t capacity, float uniquenessThreshold);

    // Whether the placement was kept. Invalid is never kept.
    bool report(const quorrin::geometry::d_transformation::DTransformation &placement,
                const eval::SampleEval &evaluation);
    std::optional<Sample> best() const;
    const std::vector<Sample> &samples() const { return m_kept; }
    std::size_t capacity() const { return m_capacity; }
    bool full() const { return m_kept.size() >= m_capacity; }

private:
    bool similar(const quorrin::geometry::d_transformation::DTransformation &a,
                 const quorrin::geometry::d_transformation::DTransformation &b) const;

    std::vector<Sample> m_kept;
    std::size_t m_capacity;
    float m_uniquenessThreshold;
};

} // namespace pellwick::sample
