#pragma once

#include <QList>

// A set of covered intervals on a line, kept as sorted disjoint ranges:
// ranges are added with merging (touching ranges merge), and a query range
// can be clipped against the covered set to get its uncovered parts.
class RangeManager {
public:
    struct RANGE {
        float start = 0.0f;
        float end = 0.0f;
    };

    RangeManager() = default;

    void Reset() { m_ranges.clear(); }
    // Adds [start, end] and merges it with every range it reaches.
    void FillRange(float start, float end);
    // Appends the parts of range that no stored range covers, ascending.
    void Clip(const RANGE &range, QList<RANGE> &out) const;

    const QList<RANGE> &Ranges() const { return m_ranges; }

private:
    QList<RANGE> m_ranges; // sorted by start, disjoint
};
