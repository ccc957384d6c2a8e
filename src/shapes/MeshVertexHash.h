#pragma once

#include "core/Point3.h"

#include <QHashFunctions>

#include <cstdint>
#include <cstring>

// Hash of a mesh vertex for the de-duplication map. Equal points (as floats)
// hash alike: a negative zero is hashed as zero.
inline size_t qHash(const Point3 &p, size_t seed = 0) noexcept
{
    const auto bits = [](float f) {
        f += 0.0f; // -0 becomes +0
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    return qHashMulti(seed, bits(p.x), bits(p.y), bits(p.z));
}
