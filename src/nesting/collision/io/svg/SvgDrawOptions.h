#pragma once

#include "nesting/collision/entities/Item.h"
#include "nesting/collision/io/svg/SvgUtil.h"
#include "nesting/collision/util/Error.h"

#include <array>
#include <string>

namespace quorrin::io::svg {

// Colours and widths of a layout drawing.
struct SvgLayoutTheme {
    // Base line width: 0.001 x the smaller side of the drawn area x this.
    float line_width_factor = 2.0f;
    float zone_stroke_opacity = 0.5f;
    std::array<Color, entities::N_QUALITIES> zone_colors {
        Color { 0x63, 0x63, 0x63 }, Color { 0x44, 0x00, 0x9E }, Color { 0x00, 0x50, 0xB0 },
        Color { 0x00, 0x79, 0x9E }, Color { 0x00, 0x8A, 0x6E }, Color { 0x3A, 0x9A, 0x00 },
        Color { 0x9A, 0xA0, 0x00 }, Color { 0xC8, 0x8A, 0x00 }, Color { 0xD0, 0x5A, 0x00 },
        Color { 0xC8, 0x28, 0x28 }
    };
    Color container_color { 0xCC, 0x82, 0x4A };
    Color item_color { 0xFF, 0xC8, 0x79 };
    Color collision_color { 0xFF, 0x00, 0xFF };

    // Outline of a zone: its colour with every channel halved.
    Color zone_outline_color(std::size_t quality) const;
    // An item with a minimum quality: the average of the item and zone colours.
    Color item_fill_color(std::optional<std::uint64_t> minQuality) const;
};

// What a layout drawing includes.
struct SvgDrawOptions {
    SvgLayoutTheme theme;
    bool draw_quadtree = false;
    bool draw_surrogates = true;
    bool draw_collision_lines = true;
    bool use_cd_shapes = false;
    bool highlight_cd_shapes = true;
};

// Both read from a JSON object; absent keys keep their defaults, colours are
// "#RRGGBB" texts. Unknown keys are ignored.
util::Result<SvgDrawOptions> draw_options_from_json(const std::string &text);

} // namespace quorrin::io::svg
