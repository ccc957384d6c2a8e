#include "nesting/tool/EsicupConverter.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pellwick::tool {

namespace ext = quorrin::io::ext_repr;
namespace spp = quorrin::probs::spp::io::ext_repr;

namespace {

// The text of attribute `name` in the tag starting at `tag`, or none.
std::optional<std::string> esicupAttribute(std::string_view tag, std::string_view name)
{
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = at + key.size();
    const std::size_t end = tag.find('"', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(tag.substr(start, end - start));
}

std::optional<double> esicupNumber(std::string_view tag, std::string_view name)
{
    const auto text = esicupAttribute(tag, name);
    if (!text)
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The element `name` from `from` on: [start of tag, end of element).
std::optional<std::pair<std::size_t, std::size_t>>
esicupElement(std::string_view xml, std::string_view name, std::size_t from, std::size_t limit)
{
    const std::string open = "<" + std::string(name);
    std::size_t at = xml.find(open, from);
    while (at != std::string_view::npos && at < limit) {
        const char next = xml[at + open.size()];
        if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n')
            break;
        at = xml.find(open, at + 1);
    }
    if (at == std::string_view::npos || at >= limit)
        return std::nullopt;
    const std::size_t tagEnd = xml.find('>', at);
    if (tagEnd == std::string_view::npos)
        return std::nullopt;
    if (xml[tagEnd - 1] == '/')
        return std::pair { at, tagEnd + 1 };
    const std::string close = "</" + std::string(name) + ">";
    const std::size_t end = xml.find(close, tagEnd);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::pair { at, end + close.size() };
}

struct EsicupPiece {
    std::string polygon;
    std::uint64_t quantity = 0;
    std::vector<float> angles;
};

std::vector<EsicupPiece> esicupPieces(std::string_view xml, std::size_t from, std::size_t to)
{
    std::vector<EsicupPiece> pieces;
    std::size_t at = from;
    while (auto piece = esicupElement(xml, "piece", at, to)) {
        const std::string_view text = xml.substr(piece->first, piece->second - piece->first);
        EsicupPiece out;
        out.quantity = static_cast<std::uint64_t>(esicupNumber(text, "quantity").value_or(0));
        std::size_t cursor = 0;
        while (auto angle = esicupElement(text, "enumeration", cursor, text.size())) {
            out.angles.push_back(static_cast<float>(
                esicupNumber(text.substr(angle->first, angle->second - angle->first), "angle")
                    .value_or(0)));
            cursor = angle->second;
        }
        if (auto component = esicupElement(text, "component", 0, text.size()))
            out.polygon = esicupAttribute(
                              text.substr(component->first, component->second - component->first),
                              "idPolygon")
                              .value_or("");
        pieces.push_back(std::move(out));
        at = piece->second;
    }
    return pieces;
}

} // namespace

quorrin::util::Result<spp::ExtSPInstance> convert_esicup_xml(std::string_view xml)
{
    std::map<std::string, std::vector<ext::ExtPoint>> polygons;
    std::size_t at = 0;
    while (auto polygon = esicupElement(xml, "polygon", at, xml.size())) {
        const std::string_view text = xml.substr(polygon->first, polygon->second - polygon->first);
        const auto id = esicupAttribute(text, "id");
        std::vector<ext::ExtPoint> points;
        std::size_t cursor = 0;
        while (auto segment = esicupElement(text, "segment", cursor, text.size())) {
            const std::string_view tag
                = text.substr(segment->first, segment->second - segment->first);
            const auto x = esicupNumber(tag, "x0");
            const auto y = esicupNumber(tag, "y0");
            if (!x || !y)
                return quorrin::util::Error("segment without a start point in polygon "
                                            + id.value_or("?"));
            // The files count y downwards from the upper left: mirror it.
            points.emplace_back(static_cast<float>(*x), static_cast<float>(-*y));
            cursor = segment->second;
        }
        if (id)
            polygons[*id] = std::move(points);
        at = polygon->second;
    }
    const auto boards = esicupElement(xml, "boards", 0, xml.size());
    const auto lot = esicupElement(xml, "lot", 0, xml.size());
    if (!boards || !lot)
        return quorrin::util::Error("no boards or no lot in the nesting file");
    const auto boardPieces = esicupPieces(xml, boards->first, boards->second);
    if (boardPieces.empty() || !polygons.count(boardPieces.front().polygon))
        return quorrin::util::Error("the board has no polygon");
    float yMin = INFINITY, yMax = -INFINITY;
    for (const auto &[x, y] : polygons[boardPieces.front().polygon]) {
        yMin = std::fmin(yMin, y);
        yMax = std::fmax(yMax, y);
    }
    spp::ExtSPInstance instance;
    if (auto name = esicupElement(xml, "name", 0, xml.size())) {
        const std::string_view text = xml.substr(name->first, name->second - name->first);
        const std::size_t open = text.find('>');
        const std::size_t close = text.rfind("</");
        if (open != std::string_view::npos && close != std::string_view::npos && close > open)
            instance.name = std::string(text.substr(open + 1, close - open - 1));
    }
    instance.strip_height = yMax - yMin;
    std::uint64_t id = 0;
    for (const EsicupPiece &piece : esicupPieces(xml, lot->first, lot->second)) {
        const auto found = polygons.find(piece.polygon);
        if (found == polygons.end())
            return quorrin::util::Error("piece " + std::to_string(id) + " names no known polygon");
        spp::ExtItem item;
        item.base.id = id++;
        item.demand = piece.quantity;
        item.base.allowed_orientations = piece.angles;
        item.base.shape = ext::ExtSPolygon { found->second };
        instance.items.push_back(std::move(item));
    }
    return instance;
}

} // namespace pellwick::tool
