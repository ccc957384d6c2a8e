#pragma once

#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/io/svg/SvgDrawOptions.h"
#include "nesting/collision/io/svg/SvgElement.h"
#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/collision/util/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace pellwick::tool {

// The options the exporter always draws with: grey theme, collision marks
// and dashed collision shapes, no surrogates, no quadtree.
quorrin::io::svg::SvgDrawOptions exporter_draw_options();

// The drawing group of a layout and its view box (the container's box grown
// by 1 % of its height on every side).
std::pair<quorrin::io::svg::SvgElement, quorrin::geometry::primitives::Rect>
layout_to_svg(const quorrin::entities::layout::Layout &layout,
              const quorrin::probs::spp::entities::SPInstance &instance,
              const quorrin::io::svg::SvgDrawOptions &options, const std::string &title);

// A whole document, its view box enlarged by 10 % about the centre.
quorrin::io::svg::SvgElement
solution_to_svg(const quorrin::probs::spp::entities::SPSolution &solution,
                const quorrin::probs::spp::entities::SPInstance &instance,
                const quorrin::io::svg::SvgDrawOptions &options, const std::string &title);

enum class SvgWriteLog { Info, Silent };
// Creates missing parent folders and writes the document in one piece; an
// Info write logs the canonical path.
std::optional<quorrin::util::Error> write_svg(const quorrin::io::svg::SvgElement &document,
                                              const std::filesystem::path &path, SvgWriteLog log);

} // namespace pellwick::tool
