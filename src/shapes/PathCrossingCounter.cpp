#include "PathCrossingCounter.h"

#include "core/GeometryTolerances.h"

#include <cmath>

// Exact float comparisons throughout, except the on-edge test: the parity
// must not depend on rounding of a crossing that lies far from the point.
void PathCrossingCounter::AddSegment(const Point2 &a, const Point2 &b)
{
    const float px = m_point.x;
    const float py = m_point.y;
    if ((py > a.y && py > b.y) || (py < a.y && py < b.y) || (px > a.x && px > b.x))
        return;
    if (a.y == b.y) {
        if ((a.x <= px && px <= b.x) || (b.x <= px && px <= a.x))
            ++m_onEdge;
        return;
    }
    // A segment whose lower end lies on the ray does not count.
    if ((a.y == py && b.y > py) || (b.y == py && a.y > py))
        return;
    if (a.x > px && b.x > px) {
        ++m_crossings;
        return;
    }
    const float xi = (py - a.y) / (b.y - a.y) * (b.x - a.x) + a.x;
    if (std::fabs(xi - px) < CrossingOnEdgeToleranceMm)
        ++m_onEdge;
    else if (xi >= px)
        ++m_crossings;
}
