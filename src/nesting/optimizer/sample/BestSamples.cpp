#include "nesting/optimizer/sample/BestSamples.h"

#include <algorithm>
#include <cmath>

namespace pellwick::sample {

using eval::SampleEval;
using Kind = eval::SampleEval::Kind;
using quorrin::geometry::d_transformation::DTransformation;

BestSamples::BestSamples(std::size_t capacity, float uniquenessThreshold)
    : m_capacity(capacity)
    , m_uniquenessThreshold(uniquenessThreshold)
{
    m_kept.reserve(capacity + 1);
}

bool BestSamples::similar(const DTransformation &a, const DTransformation &b) const
{
    constexpr float TwoPi = 6.2831855f;
    constexpr float OneDegree = 0.017453292f;
    return std::fabs(a.translation().first - b.translation().first) < m_uniquenessThreshold
        && std::fabs(a.translation().second - b.translation().second) < m_uniquenessThreshold
        && std::fabs(std::fmod(a.rotation(), TwoPi) - std::fmod(b.rotation(), TwoPi)) < OneDegree;
}

bool BestSamples::report(const DTransformation &placement, const SampleEval &e)
{
    if (e.kind == Kind::Invalid)
        return false;
    if (full()) {
        if (m_kept.empty())
            return false;
        const SampleEval &w = m_kept.back().second;
        if (w.kind == Kind::Clear && e.kind == Kind::Collision)
            return false;
        if (w.kind == e.kind && !(e < w))
            return false;
    }
    bool anySimilar = false;
    for (const Sample &kept : m_kept) {
        if (!similar(kept.first, placement))
            continue;
        anySimilar = true;
        const SampleEval &k = kept.second;
        if (e.kind == Kind::Clear && k.kind == Kind::Clear && !(k > e))
            return false;
        if (e.kind == Kind::Collision) {
            if (k.kind == Kind::Clear)
                return false;
            if (k.kind == Kind::Collision && !(k > e))
                return false;
        }
    }
    if (anySimilar) {
        std::erase_if(m_kept, [&](const Sample &kept) { return similar(kept.first, placement); });
    } else if (full()) {
        m_kept.pop_back();
    }
    m_kept.emplace_back(placement, e);
    std::stable_sort(m_kept.begin(), m_kept.end(),
                     [](const Sample &a, const Sample &b) { return a.second < b.second; });
    return true;
}

std::optional<Sample> BestSamples::best() const
{
    if (m_kept.empty())
        return std::nullopt;
    return m_kept.front();
}

} // namespace pellwick::sample
