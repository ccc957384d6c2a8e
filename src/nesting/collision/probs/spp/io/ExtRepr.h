#pragma once

#include "nesting/collision/io/ExtRepr.h"

#include <cstdint>
#include <string>
#include <vector>

// The strip-packing side of the external records.
namespace quorrin::probs::spp::io::ext_repr {

// An item with the number of copies to place.
struct ExtItem {
    quorrin::io::ext_repr::ExtItem base;
    std::uint64_t demand = 0;
    friend bool operator==(const ExtItem &, const ExtItem &) = default;
};

struct ExtSPInstance {
    std::string name;
    std::vector<ExtItem> items;
    float strip_height = 0.0f;
    friend bool operator==(const ExtSPInstance &, const ExtSPInstance &) = default;
};

struct ExtSPSolution {
    float strip_width = 0.0f;
    quorrin::io::ext_repr::ExtLayout layout;
    float density = 0.0f;
    std::uint64_t run_time_sec = 0; // whole seconds from the caller's epoch
    friend bool operator==(const ExtSPSolution &, const ExtSPSolution &) = default;
};

} // namespace quorrin::probs::spp::io::ext_repr
