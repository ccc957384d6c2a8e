#pragma once

#include "nesting/collision/io/ExtRepr.h"
#include "nesting/collision/io/json/StrictJson.h"
#include "nesting/collision/probs/spp/io/ExtRepr.h"
#include "nesting/collision/util/Error.h"

#include <optional>
#include <string>
#include <string_view>

// Strict mapping of JSON documents onto the external records: unknown keys
// are skipped, a known key given twice is an error naming it, a missing
// required key is an error naming the first absent one in field order,
// integers are told apart from floats, and most records may be written as an
// array of their values in field order. Every error names the line and column
// where reading stopped.
namespace quorrin::io::json {

// A strip-packing document: the instance and, for a solution file, the
// solution to warm-start from.
struct SppDocument {
    probs::spp::io::ext_repr::ExtSPInstance instance;
    std::optional<probs::spp::io::ext_repr::ExtSPSolution> solution;
};

// An object holding a "solution" key is read as a solution file (the key's
// errors are reported); anything else as an instance file.
util::Result<SppDocument> read_spp_document(std::string_view text);

util::Result<probs::spp::io::ext_repr::ExtSPInstance> read_ext_sp_instance(std::string_view text);
util::Result<probs::spp::io::ext_repr::ExtSPSolution> read_ext_sp_solution(std::string_view text);
util::Result<ext_repr::ExtItem> read_ext_item(std::string_view text);
util::Result<ext_repr::ExtShape> read_ext_shape(std::string_view text);
util::Result<ext_repr::ExtTransformation> read_ext_transformation(std::string_view text);

// Writes a document that read_spp_document reads back to the same records
// (floats as the shortest text that reads back to the same 32-bit value).
std::string write_spp_document(const SppDocument &document);

} // namespace quorrin::io::json
