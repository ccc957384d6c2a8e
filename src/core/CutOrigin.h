#pragma once

#include <cstdint>

// Where a job's coordinates start.
enum CUT_ORIGIN : int32_t {
    CUT_ORIGIN_CURRENT = 0, // the current head position
    CUT_ORIGIN_USER = 1, // the user origin
    CUT_ORIGIN_ABSOLUTE = 2, // absolute machine coordinates
};
