#pragma once

#include "core/Point2.h"

#include <vector>

// The values of a straight run of equal raster steps: one step vector and
// one value per step, in the order of the run. Segments are offered one at
// a time; one is taken when it is 1 to 4 whole steps long, or when it cuts
// the step into 2, 3 or 4 equal parts (the held values are then spread so
// every step stays equal). A refused segment leaves the cluster unchanged.
//
//   RasterCluster cluster(16);
//   for (each segment) if (!cluster.update(end, start, power)) { flush; restart; }
class RasterCluster {
public:
    // capacity: most values held (at least 1). Storage is taken here, so
    // update never allocates.
    explicit RasterCluster(int capacity);

    // The segment from second to first with its value; true when taken (or
    // too short to matter).
    bool update(Point2 first, Point2 second, float value);

    int capacity() const { return m_capacity; }
    int count() const { return m_count; }
    Point2 step() const { return m_step; }
    const float *values() const { return m_values.data(); }
    void clear() { m_count = 0; }

private:
    int m_capacity;
    int m_count = 0;
    Point2 m_step;
    std::vector<float> m_values;
};
