#include "nesting/collision/io/svg/SvgUtil.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"

#include <cstdio>

namespace quorrin::io::svg {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two characters as an unsigned base-16 number: two digits, or "+" and one.
std::uint8_t colorChannel(const std::string &text, std::size_t at)
{
    const char a = text[at];
    const char b = text[at + 1];
    const int high = hexDigit(a);
    const int low = hexDigit(b);
    if (a == '+' && low >= 0)
        return static_cast<std::uint8_t>(low);
    if (high < 0 || low < 0)
        util::fatal("invalid colour text \"" + text + "\"");
    return static_cast<std::uint8_t>(high * 16 + low);
}

} // namespace

Color Color::from_text(const std::string &text)
{
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() < 6)
        util::fatal("invalid colour text \"" + text + "\": fewer than six characters");
    return Color { colorChannel(hex, 0), colorChannel(hex, 2), colorChannel(hex, 4) };
}

std::string Color::text() const
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red, green, blue);
    return buffer;
}

PathData &PathData::move_to(float x, float y)
{
    commands.push_back({ 'M', { x, y } });
    return *this;
}

PathData &PathData::line_to(float x, float y)
{
    commands.push_back({ 'L', { x, y } });
    return *this;
}

PathData &PathData::close()
{
    commands.push_back({ 'z', {} });
    return *this;
}

std::string PathData::text() const
{
    std::string out;
    for (const PathCommand &command : commands) {
        if (!out.empty())
            out += ' ';
        out += command.letter;
        for (std::size_t i = 0; i < command.numbers.size(); ++i) {
            if (i > 0)
                out += ',';
            out += util::float_text(command.numbers[i]);
        }
    }
    return out;
}

PathData simple_polygon_data(const geometry::primitives::SPolygon &polygon)
{
    PathData data;
    const auto &points = polygon.points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            data.move_to(points[i].x, points[i].y);
        else
            data.line_to(points[i].x, points[i].y);
    }
    return data.close();
}

PathData original_shape_data(const geometry::original_shape::OriginalShape &original,
                             const geometry::primitives::SPolygon &polygon, bool useCollision)
{
    return simple_polygon_data(useCollision ? polygon : original.shape);
}

PathData edge_data(const geometry::primitives::Edge &edge)
{
    PathData data;
    data.move_to(edge.start.x, edge.start.y).line_to(edge.end.x, edge.end.y);
    return data;
}

SvgElement data_to_path(const PathData &data, const Attributes &attributes)
{
    SvgElement path("path");
    for (const auto &[name, value] : attributes)
        path.set(name, value);
    path.set("d", data.text());
    return path;
}

SvgElement point(geometry::primitives::Point p, std::optional<std::string> fill,
                 std::optional<float> radius)
{
    SvgElement element("circle");
    element.set("cx", util::float_text(p.x));
    element.set("cy", util::float_text(p.y));
    element.set("r", util::float_text(radius.value_or(0.5f)));
    element.set("fill", fill.value_or("black"));
    return element;
}

SvgElement circle(const geometry::primitives::Circle &c, const Attributes &attributes)
{
    SvgElement element("circle");
    element.set("cx", util::float_text(c.center.x));
    element.set("cy", util::float_text(c.center.y));
    element.set("r", util::float_text(c.radius));
    for (const auto &[name, value] : attributes)
        element.set(name, value);
    return element;
}

std::string transform_to_svg(const geometry::d_transformation::DTransformation &dt)
{
    const auto [tx, ty] = dt.translation();
    return "translate(" + util::float_text(tx) + " " + util::float_text(ty) + "), rotate("
        + util::float_text(dt.rotation() * geometry::d_transformation::RadiansToDegrees) + ")";
}

} // namespace quorrin::io::svg
