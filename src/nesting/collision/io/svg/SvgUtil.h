#pragma once

#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/OriginalShape.h"
#include "nesting/collision/geometry/primitives/Circle.h"
#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/io/svg/SvgElement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorrin::io::svg {

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // "#d3d3d3" or "d3d3d3"; characters after the sixth are ignored. An
    // unreadable text stops the run: colours come from our own themes.
    static Color from_text(const std::string &text);
    // "#D3D3D3"
    std::string text() const;
    friend bool operator==(const Color &, const Color &) = default;
};

// One path command: "M" move, "L" line, "z" close.
struct PathCommand {
    char letter = 'z';
    std::vector<float> numbers;
};

// Commands joined with one space, numbers with ",": "M0,0 L4,0 L0,3 z".
struct PathData {
    std::vector<PathCommand> commands;
    PathData &move_to(float x, float y);
    PathData &line_to(float x, float y);
    PathData &close();
    std::string text() const;
};

PathData simple_polygon_data(const geometry::primitives::SPolygon &polygon);
// The original's own polygon (before its pre-transformation), or the
// collision polygon when `useCollision`.
PathData original_shape_data(const geometry::original_shape::OriginalShape &original,
                             const geometry::primitives::SPolygon &polygon, bool useCollision);
PathData edge_data(const geometry::primitives::Edge &edge);

using Attributes = std::vector<std::pair<std::string, std::string>>;

SvgElement data_to_path(const PathData &data, const Attributes &attributes);
SvgElement point(geometry::primitives::Point p, std::optional<std::string> fill = std::nullopt,
                 std::optional<float> radius = std::nullopt);
SvgElement circle(const geometry::primitives::Circle &c, const Attributes &attributes);

// "translate(10 2.5), rotate(90)"
std::string transform_to_svg(const geometry::d_transformation::DTransformation &dt);

} // namespace quorrin::io::svg
