#pragma once

#include <cstddef>
#include <vector>

namespace pellwick::quantify {

// One collision's state: its current overlap measure and adaptive weight.
struct TrackerEntry {
    float loss = 0.0f;
    float weight = 1.0f;
    friend bool operator==(const TrackerEntry &, const TrackerEntry &) = default;
};

// A symmetric matrix of entries stored as its upper triangle (diagonal
// included), row by row, in one flat block.
class PairMatrix {
public:
    PairMatrix() = default;
    explicit PairMatrix(std::size_t dimension)
        : m_dimension(dimension)
        , m_entries(dimension * (dimension + 1) / 2)
    {
    }

    // Position of the unordered pair (i, j); (i, j) and (j, i) share it.
    static std::size_t index(std::size_t i, std::size_t j, std::size_t dimension)
    {
        const std::size_t lo = i < j ? i : j;
        const std::size_t hi = i < j ? j : i;
        return hi + lo * dimension - lo * (lo + 1) / 2;
    }
    TrackerEntry &at(std::size_t i, std::size_t j) { return m_entries[index(i, j, m_dimension)]; }
    const TrackerEntry &at(std::size_t i, std::size_t j) const
    {
        return m_entries[index(i, j, m_dimension)];
    }
    std::size_t dimension() const { return m_dimension; }
    std::vector<TrackerEntry> &entries() { return m_entries; }
    const std::vector<TrackerEntry> &entries() const { return m_entries; }

private:
    std::size_t m_dimension = 0;
    std::vector<TrackerEntry> m_entries;
};

} // namespace pellwick::quantify
