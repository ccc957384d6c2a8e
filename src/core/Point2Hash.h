#pragma once

#include "Point2.h"

#include <QHashFunctions>

// Lets Point2 key a QSet or QHash. Hashes as == compares: -0 and +0 are one
// key. Exact values only: for points stored as computed, not for matching
// nearby points.
inline size_t qHash(const Point2 &p, size_t seed = 0)
{
    return qHashMulti(seed, p.x == 0.0f ? 0.0f : p.x, p.y == 0.0f ? 0.0f : p.y);
}
