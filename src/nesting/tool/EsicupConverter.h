#pragma once

#include "nesting/collision/probs/spp/io/ExtRepr.h"
#include "nesting/collision/util/Error.h"

#include <string_view>

namespace pellwick::tool {

// Reads a strip-packing instance in the ESICUP nesting XML form: the board's
// vertical extent becomes the strip height, every lot piece an item with its
// quantity, listed orientations and outline (one polygon component). Piece
// ids become 0, 1, 2, ... in file order.
quorrin::util::Result<quorrin::probs::spp::io::ext_repr::ExtSPInstance>
convert_esicup_xml(std::string_view xml);

} // namespace pellwick::tool
