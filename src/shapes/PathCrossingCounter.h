#pragma once

#include "core/Point2.h"

// Where a point lies against a closed outline. Boundary rule: a point within
// CrossingOnEdgeToleranceMm (along x) of a segment, or on a horizontal
// segment, is OnBoundary whatever the crossing parity says.
enum class PathPointLocation { Outside, OnBoundary, Inside };

// The even-odd crossing rule of the path containment tests: counts the
// segments that a ray from the point towards +x crosses, and separately the
// segments that the point lies on. A vertex on the ray counts for each
// segment that reaches it from below, so a ray through a vertex is counted
// once when the outline passes through and zero or two times when it turns
// back.
class PathCrossingCounter {
public:
    explicit PathCrossingCounter(const Point2 &point)
        : m_point(point)
    {
    }

    void AddSegment(const Point2 &a, const Point2 &b);

    int Crossings() const { return m_crossings; }
    int OnEdgeCount() const { return m_onEdge; }
    bool IsOddCrossing() const { return (m_crossings & 1) != 0; }
    bool IsOnEdge() const { return m_onEdge != 0; }
    PathPointLocation Location() const
    {
        if (IsOnEdge())
            return PathPointLocation::OnBoundary;
        return IsOddCrossing() ? PathPointLocation::Inside : PathPointLocation::Outside;
    }
    // Inside or on the outline.
    bool IsCovered() const { return IsOnEdge() || IsOddCrossing(); }

private:
    Point2 m_point;
    int m_crossings = 0;
    int m_onEdge = 0;
};
