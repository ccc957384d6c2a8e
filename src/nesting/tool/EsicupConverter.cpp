#include "nesting/tool/EsicupConverter.h"

#include <cmath>
#include <cstdint>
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

// Coordinates beyond this (in the file's units) make no strip a float can
// hold; real instances stay below 10^4.
constexpr double kMaxCoordinate = 1e7;
// A demand beyond this is no real order, and would exhaust the memory when
// every copy becomes an item.
constexpr double kMaxQuantity = 1e6;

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
        // The text may end right after the name: nothing follows to look at.
        if (at + open.size() >= xml.size())
            return std::nullopt;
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
    std::string fault; // why the piece cannot be taken; empty when it can
};

// Replaces every byte that does not belong to a well-formed UTF-8 sequence
// with U+FFFD: the instance is written as JSON, which holds only UTF-8.
std::string esicupValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t minimum = 0;
        if (byte < 0x80) {
            length = 1;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            minimum = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            minimum = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            minimum = 0x10000;
        }
        bool valid = length > 0 && i + length <= text.size();
        std::uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= minimum && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

std::vector<EsicupPiece> esicupPieces(std::string_view xml, std::size_t from, std::size_t to)
{
    std::vector<EsicupPiece> pieces;
    std::size_t at = from;
    while (auto piece = esicupElement(xml, "piece", at, to)) {
        const std::string_view text = xml.substr(piece->first, piece->second - piece->first);
        EsicupPiece out;
        // A whole number of copies, from none to the cap; anything else
        // (-1, 1e19, 2.5) is refused rather than converted out of range.
        const double quantity = esicupNumber(text, "quantity").value_or(0);
        if (quantity >= 0 && quantity <= kMaxQuantity && quantity == std::floor(quantity))
            out.quantity = static_cast<std::uint64_t>(quantity);
        else
            out.fault = "a quantity that is not a whole number from 0 to "
                + std::to_string(static_cast<long>(kMaxQuantity));
        std::size_t cursor = 0;
        while (auto angle = esicupElement(text, "enumeration", cursor, text.size())) {
            const double degrees
                = esicupNumber(text.substr(angle->first, angle->second - angle->first), "angle")
                      .value_or(0);
            if (std::fabs(degrees) > 360)
                out.fault = "an angle beyond 360 degrees";
            else
                out.angles.push_back(static_cast<float>(degrees));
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
                                            + esicupValidUtf8(id.value_or("?")));
            if (std::fabs(*x) > kMaxCoordinate || std::fabs(*y) > kMaxCoordinate)
                return quorrin::util::Error("a coordinate beyond 10^7 in polygon "
                                            + esicupValidUtf8(id.value_or("?")));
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
            instance.name = esicupValidUtf8(text.substr(open + 1, close - open - 1));
    }
    instance.strip_height = yMax - yMin;
    if (!std::isfinite(instance.strip_height) || instance.strip_height <= 0)
        return quorrin::util::Error("the board has no height");
    std::uint64_t id = 0;
    for (const EsicupPiece &piece : esicupPieces(xml, lot->first, lot->second)) {
        const auto found = polygons.find(piece.polygon);
        if (found == polygons.end())
            return quorrin::util::Error("piece " + std::to_string(id) + " names no known polygon");
        if (!piece.fault.empty())
            return quorrin::util::Error("piece " + std::to_string(id) + " has " + piece.fault);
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
