#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The engine's external records: plain values as callers and files give them.
// Shapes lie anywhere in the plane; angles are degrees.
namespace quorrin::io::ext_repr {

using ExtPoint = std::pair<float, float>;

// One closed ring; a final vertex repeating the first is allowed.
struct ExtSPolygon {
    std::vector<ExtPoint> points;
    friend bool operator==(const ExtSPolygon &, const ExtSPolygon &) = default;
};

struct ExtPolygon {
    ExtSPolygon outer;
    std::vector<ExtSPolygon> inner; // holes
    friend bool operator==(const ExtPolygon &, const ExtPolygon &) = default;
};

struct ExtRectangle {
    float x_min = 0.0f;
    float y_min = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const ExtRectangle &, const ExtRectangle &) = default;
};

using ExtMultiPolygon = std::vector<ExtPolygon>;

// The variant order is the shape tags' index order: "rectangle",
// "simple_polygon", "polygon", "multi_polygon".
using ExtShape = std::variant<ExtRectangle, ExtSPolygon, ExtPolygon, ExtMultiPolygon>;

struct ExtItem {
    std::uint64_t id = 0;
    std::optional<std::vector<float>> allowed_orientations; // absent: any rotation
    ExtShape shape;
    std::optional<std::uint64_t> min_quality;
    friend bool operator==(const ExtItem &, const ExtItem &) = default;
};

struct ExtQualityZone {
    std::uint64_t quality = 0;
    ExtShape shape;
};

struct ExtContainer {
    std::uint64_t id = 0;
    ExtShape shape;
    std::vector<ExtQualityZone> zones;
};

// Rotate by `rotation` degrees about the origin, then translate.
struct ExtTransformation {
    float rotation = 0.0f;
    ExtPoint translation { 0.0f, 0.0f };
    friend bool operator==(const ExtTransformation &, const ExtTransformation &) = default;
};

struct ExtPlacedItem {
    std::uint64_t item_id = 0;
    ExtTransformation transformation; // of the item's shape as supplied
    friend bool operator==(const ExtPlacedItem &, const ExtPlacedItem &) = default;
};

struct ExtLayout {
    std::uint64_t container_id = 0;
    std::vector<ExtPlacedItem> placed_items;
    float density = 0.0f;
    friend bool operator==(const ExtLayout &, const ExtLayout &) = default;
};

} // namespace quorrin::io::ext_repr
