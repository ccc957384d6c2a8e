#include "RangeManager.h"

#include <algorithm>

void RangeManager::FillRange(float start, float end)
{
    if (m_ranges.isEmpty() || start > m_ranges.last().end) {
        m_ranges.append({ start, end });
        return;
    }
    if (end < m_ranges.first().start) {
        m_ranges.prepend({ start, end });
        return;
    }
    qsizetype current = 0;
    while (current < m_ranges.size() && !(m_ranges[current].start > start))
        ++current;
    m_ranges.insert(current, { start, end });
    if (current > 0 && m_ranges[current - 1].end >= start) {
        m_ranges[current - 1].end = std::max(m_ranges[current - 1].end, end);
        m_ranges.removeAt(current);
        --current;
    }
    while (current + 1 < m_ranges.size() && m_ranges[current].end >= m_ranges[current + 1].start) {
        m_ranges[current].end = std::max(m_ranges[current].end, m_ranges[current + 1].end);
        m_ranges.removeAt(current + 1);
    }
}

void RangeManager::Clip(const RANGE &range, QList<RANGE> &out) const
{
    float a = range.start;
    const float e = range.end;
    if (m_ranges.isEmpty() || a > m_ranges.last().end || m_ranges.first().start > e) {
        out.append(range);
        return;
    }
    for (const RANGE &stored : m_ranges) {
        const float d = stored.start;
        const float c = stored.end;
        if (c <= a)
            continue;
        if (d >= e) {
            if (a < e)
                out.append({ a, e });
            return;
        }
        if (a >= d) {
            if (c >= e)
                return;
            a = c;
        } else {
            out.append({ a, d });
            if (c >= e)
                return;
            a = c;
        }
    }
    if (a < e)
        out.append({ a, e });
}
