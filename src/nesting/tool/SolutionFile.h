#pragma once

#include "nesting/collision/probs/spp/io/ExtRepr.h"
#include "nesting/collision/util/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pellwick::tool {

// An instance file, as the input reader takes it.
std::string instance_file_text(const quorrin::probs::spp::io::ext_repr::ExtSPInstance &instance);

// A solution file: the instance's keys and "solution" in one object, in the
// form the input reader takes back for a warm start.
std::string solution_file_text(const quorrin::probs::spp::io::ext_repr::ExtSPInstance &instance,
                               const quorrin::probs::spp::io::ext_repr::ExtSPSolution &solution);

// Written to a temporary file first and renamed over the target.
std::optional<quorrin::util::Error>
write_solution_file(const std::filesystem::path &path,
                    const quorrin::probs::spp::io::ext_repr::ExtSPInstance &instance,
                    const quorrin::probs::spp::io::ext_repr::ExtSPSolution &solution);

} // namespace pellwick::tool
