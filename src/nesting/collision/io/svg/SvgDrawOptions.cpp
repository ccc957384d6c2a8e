#include "nesting/collision/io/svg/SvgDrawOptions.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace quorrin::io::svg {

Color SvgLayoutTheme::zone_outline_color(std::size_t quality) const
{
    const Color c = zone_colors.at(quality);
    return Color { static_cast<std::uint8_t>(c.red / 2), static_cast<std::uint8_t>(c.green / 2),
                   static_cast<std::uint8_t>(c.blue / 2) };
}

Color SvgLayoutTheme::item_fill_color(std::optional<std::uint64_t> minQuality) const
{
    if (!minQuality || *minQuality >= zone_colors.size())
        return item_color;
    const Color z = zone_colors[*minQuality];
    auto mean = [](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((unsigned(a) + unsigned(b)) / 2);
    };
    return Color { mean(item_color.red, z.red), mean(item_color.green, z.green),
                   mean(item_color.blue, z.blue) };
}

namespace {

// Colours in option files are checked here: a bad one is the file's fault,
// not an internal error.
bool isColorText(const std::string &text)
{
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6)
        return false;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

util::Result<SvgDrawOptions> draw_options_from_json(const std::string &text)
{
    SvgDrawOptions options;
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        if (!json.is_object())
            return util::Error("drawing options must be a JSON object");
        auto readBool = [&](const char *key, bool &target) {
            if (json.contains(key))
                target = json.at(key).get<bool>();
        };
        readBool("draw_quadtree", options.draw_quadtree);
        readBool("draw_surrogates", options.draw_surrogates);
        readBool("draw_collision_lines", options.draw_collision_lines);
        readBool("use_cd_shapes", options.use_cd_shapes);
        readBool("highlight_cd_shapes", options.highlight_cd_shapes);
        if (json.contains("theme")) {
            const nlohmann::json &theme = json.at("theme");
            SvgLayoutTheme &t = options.theme;
            auto readColor = [](const nlohmann::json &value, Color &target) -> bool {
                const std::string colour = value.get<std::string>();
                if (!isColorText(colour))
                    return false;
                target = Color::from_text(colour);
                return true;
            };
            if (theme.contains("line_width_factor"))
                t.line_width_factor = theme.at("line_width_factor").get<float>();
            if (theme.contains("zone_stroke_opacity"))
                t.zone_stroke_opacity = theme.at("zone_stroke_opacity").get<float>();
            for (auto [key, target] : { std::pair { "container_color", &t.container_color },
                                        std::pair { "item_color", &t.item_color },
                                        std::pair { "collision_color", &t.collision_color } }) {
                if (theme.contains(key) && !readColor(theme.at(key), *target))
                    return util::Error(std::string("invalid colour for \"") + key + "\"");
            }
            if (theme.contains("zone_colors")) {
                const nlohmann::json &zones = theme.at("zone_colors");
                if (!zones.is_array() || zones.size() != t.zone_colors.size())
                    return util::Error("\"zone_colors\" must list 10 colours");
                for (std::size_t q = 0; q < t.zone_colors.size(); ++q) {
                    if (!readColor(zones[q], t.zone_colors[q]))
                        return util::Error("invalid colour in \"zone_colors\"");
                }
            }
        }
    } catch (const nlohmann::json::exception &error) {
        return util::Error(error.what()).context("could not read drawing options");
    }
    return options;
}

} // namespace quorrin::io::svg
