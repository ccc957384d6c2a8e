#pragma once

#include <cstdint>

namespace AppBuildVars {

// How mature a build is, least mature first; comparisons rely on the order.
enum BuildType : int32_t {
    Dev = 0,
    Nightly = 1,
    Alpha = 2,
    Beta = 3,
    RC = 4,
    Release = 5,
};

} // namespace AppBuildVars
