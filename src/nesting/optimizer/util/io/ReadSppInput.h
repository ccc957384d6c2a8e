#pragma once

#include "nesting/collision/probs/spp/io/ExtRepr.h"
#include "nesting/collision/util/Error.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace pellwick::util::io {

// The top level of a solution file: an instance's keys beside "solution".
struct ExtSPOutput {
    quorrin::probs::spp::io::ext_repr::ExtSPInstance instance;
    quorrin::probs::spp::io::ext_repr::ExtSPSolution solution;
};

// What an input file holds: an instance and, for a solution file, the
// solution to warm-start from.
struct SppInput {
    quorrin::probs::spp::io::ext_repr::ExtSPInstance instance;
    std::optional<quorrin::probs::spp::io::ext_repr::ExtSPSolution> solution;
};

// Reads an instance file or a solution file. Failures: "could not read input
// file" (the file, its size above the JSON layer's limit, or text that is not
// UTF-8) and "could not parse instance from input file", each with its cause.
// A "solution" key that is present is always read as a solution, so a broken
// or repeated one is reported rather than dropped.
quorrin::util::Result<SppInput> read_spp_input(const std::filesystem::path &path);

// The same for text already in memory.
quorrin::util::Result<SppInput> read_spp_text(std::string_view text);

} // namespace pellwick::util::io
