#include "nesting/tool/SolutionFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <variant>

namespace pellwick::tool {

using nlohmann::json;
namespace ext = quorrin::io::ext_repr;

namespace {

json ringJson(const ext::ExtSPolygon &ring)
{
    json points = json::array();
    for (const auto &[x, y] : ring.points)
        points.push_back({ x, y });
    return points;
}

json polygonJson(const ext::ExtPolygon &polygon)
{
    json holes = json::array();
    for (const auto &hole : polygon.inner)
        holes.push_back(ringJson(hole));
    return { { "outer", ringJson(polygon.outer) }, { "inner", holes } };
}

json shapeJson(const ext::ExtShape &shape)
{
    if (const auto *r = std::get_if<ext::ExtRectangle>(&shape))
        return { { "type", "rectangle" },
                 { "data",
                   { { "x_min", r->x_min },
                     { "y_min", r->y_min },
                     { "width", r->width },
                     { "height", r->height } } } };
    if (const auto *ring = std::get_if<ext::ExtSPolygon>(&shape))
        return { { "type", "simple_polygon" }, { "data", ringJson(*ring) } };
    if (const auto *polygon = std::get_if<ext::ExtPolygon>(&shape))
        return { { "type", "polygon" }, { "data", polygonJson(*polygon) } };
    json parts = json::array();
    for (const auto &polygon : std::get<ext::ExtMultiPolygon>(shape))
        parts.push_back(polygonJson(polygon));
    return { { "type", "multi_polygon" }, { "data", parts } };
}

json instanceJson(const quorrin::probs::spp::io::ext_repr::ExtSPInstance &instance)
{
    json items = json::array();
    for (const auto &item : instance.items) {
        json record { { "id", item.base.id },
                      { "demand", item.demand },
                      { "shape", shapeJson(item.base.shape) } };
        record["allowed_orientations"] = item.base.allowed_orientations
            ? json(*item.base.allowed_orientations)
            : json(nullptr);
        record["min_quality"]
            = item.base.min_quality ? json(*item.base.min_quality) : json(nullptr);
        items.push_back(std::move(record));
    }
    return { { "name", instance.name },
             { "items", items },
             { "strip_height", instance.strip_height } };
}

} // namespace

std::string instance_file_text(const quorrin::probs::spp::io::ext_repr::ExtSPInstance &instance)
{
    // Replace, not throw: a name may hold bytes that are not UTF-8.
    return instanceJson(instance).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string solution_file_text(const quorrin::probs::spp::io::ext_repr::ExtSPInstance &instance,
                               const quorrin::probs::spp::io::ext_repr::ExtSPSolution &solution)
{
    json placed = json::array();
    for (const auto &p : solution.layout.placed_items)
        placed.push_back({ { "item_id", p.item_id },
                           { "transformation",
                             { { "rotation", p.transformation.rotation },
                               { "translation",
                                 { p.transformation.translation.first,
                                   p.transformation.translation.second } } } } });
    json document = instanceJson(instance);
    document["solution"] = json { { "strip_width", solution.strip_width },
                                  { "layout",
                                    { { "container_id", solution.layout.container_id },
                                      { "placed_items", placed },
                                      { "density", solution.layout.density } } },
                                  { "density", solution.density },
                                  { "run_time_sec", solution.run_time_sec } };
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<quorrin::util::Error>
write_solution_file(const std::filesystem::path &path,
                    const quorrin::probs::spp::io::ext_repr::ExtSPInstance &instance,
                    const quorrin::probs::spp::io::ext_repr::ExtSPSolution &solution)
{
    const std::string text = solution_file_text(instance, solution);
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out)
            return quorrin::util::Error("could not write solution file " + temporary.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        return quorrin::util::Error("could not write solution file " + path.string() + ": "
                                    + error.message());
    return std::nullopt;
}

} // namespace pellwick::tool
